// The palette with more contrast: on when the desktop asks for it (inside the shell) or the
// browser does (`prefers-contrast: more`). The page's root carries `data-contrast="more"`,
// under which ui/styles/tokens.css sets the variant tokens.
import type { DesktopSource } from '../core/desktop';

export const moreContrastQuery = '(prefers-contrast: more)';

/** The media query the palette follows, where the page has one. */
export interface MediaSource {
  readonly matches: boolean;
  addEventListener(type: 'change', listener: () => void): void;
}

/** Keeps `root`'s `data-contrast` in step with the desktop and the media query from now on. */
export function followContrast(root: HTMLElement, desktop: DesktopSource, media: MediaSource | null): void {
  const apply = () => {
    if (desktop.get().highContrast || media?.matches) root.dataset.contrast = 'more';
    else delete root.dataset.contrast;
  };
  apply();
  desktop.subscribe(apply);
  media?.addEventListener('change', apply);
}
