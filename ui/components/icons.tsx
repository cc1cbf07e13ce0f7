// Line icons: simple figures in a 24 × 24 box, stroked in the current text colour.
import type { SVGProps } from 'react';

export type IconProps = { size?: number } & SVGProps<SVGSVGElement>;

/** The base of every icon; further properties pass through to the image. */
export function Icon({ size = 16, children, ...rest }: IconProps) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.6}
      strokeLinecap="square"
      strokeLinejoin="miter"
      aria-hidden="true"
      {...rest}
    >
      {children}
    </svg>
  );
}

/** Two arrows pointing out to opposite corners. */
export function ExpandIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M14 4h6v6M20 4l-7 7M10 20H4v-6M4 20l7-7" />
    </Icon>
  );
}

/** Two arrows pointing in from opposite corners. */
export function CollapseIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M14 5v5h5M20 4l-6 6M10 19v-5H5M4 20l6-6" />
    </Icon>
  );
}

/** Three dots. */
export function MoreIcon(props: IconProps) {
  return (
    <Icon strokeWidth={3} {...props}>
      <path d="M5 12h.01M12 12h.01M19 12h.01" />
    </Icon>
  );
}

/** Two overlapping squares. */
export function CopyIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M9 9h11v11H9zM15 9V4H4v11h5" />
    </Icon>
  );
}

/** A tick. */
export function CheckIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M4.5 12.5l5 5 10-11" />
    </Icon>
  );
}

/** A magnifying glass. */
export function SearchIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <circle cx="10.5" cy="10.5" r="6.5" />
      <path d="M15.5 15.5L20 20" />
    </Icon>
  );
}

/** A cross. */
export function CloseIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M6 6l12 12M18 6L6 18" />
    </Icon>
  );
}

/** An arrow pointing up and right. */
export function ExternalIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M7 17L17 7M9 7h8v8" />
    </Icon>
  );
}

/** A wallet with its flap and clasp. */
export function WalletIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M4 8h16v11H4zM4 8V5h12v3M15 12h5v3.5h-5z" />
    </Icon>
  );
}

/** A padlock. */
export function LockIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M5 11h14v9H5zM8 11V8a4 4 0 0 1 8 0v3M12 14.5v2" />
    </Icon>
  );
}

/** A triangle with an exclamation mark. */
export function WarningIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M12 3.5L21.5 20h-19zM12 10v4M12 17h.01" />
    </Icon>
  );
}

/** Two circular arrows. */
export function RestartIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M4.5 12a7.5 7.5 0 0 1 12.8-5.3M17.5 2.5V7H13M19.5 12a7.5 7.5 0 0 1-12.8 5.3M6.5 21.5V17H11" />
    </Icon>
  );
}

/** An arrow down onto a line. */
export function DownloadIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M12 3.5V15M6.5 9.5L12 15l5.5-5.5M4 20h16" />
    </Icon>
  );
}

/** A gear. */
export function SettingsIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <circle cx="12" cy="12" r="6.5" />
      <circle cx="12" cy="12" r="2.5" />
      <path d="M18.5 12H21M5.5 12H3M12 18.5V21M12 5.5V3" />
      <path d="M16.6 16.6l1.76 1.76M7.4 16.6l-1.76 1.76M7.4 7.4L5.64 5.64M16.6 7.4l1.76-1.76" />
    </Icon>
  );
}

/** A right-pointing triangle. */
export function PlayIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M7 4.5v15L19.5 12z" />
    </Icon>
  );
}

/** Two vertical bars. */
export function PauseIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M8 5v14M16 5v14" />
    </Icon>
  );
}

/** A prompt chevron and an underscore. */
export function TerminalIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M4.5 6.5L10 12l-5.5 5.5M12 18h7.5" />
    </Icon>
  );
}

/** A phone outline. */
export function PhoneIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M6.5 2.5h11v19h-11zM11 18.5h2" />
    </Icon>
  );
}
