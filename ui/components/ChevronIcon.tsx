// A small right chevron: the end of a row that opens something.
import { Icon, type IconProps } from './icons';

export function ChevronIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M9 5l7 7-7 7" />
    </Icon>
  );
}
