// A small right chevron that ends the popover's rows and its call to action.
import { Icon, type IconProps } from '../components/icons';

export function ChevronIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M9 5l7 7-7 7" />
    </Icon>
  );
}
