// The browser demo's imitation of the shell's windows: where the tray icon, the popover
// and the main window sit on an imitation desktop, and how the one floating frame is
// posed at each moment of a transition. Pure functions only; the view lives in Demo.tsx.

export type DemoOs = 'mac' | 'windows';
/** What the frame shows when no transition runs. */
export type DemoMode = 'popover' | 'window' | 'closed';
export type TransitionKind = 'open' | 'expand' | 'collapse';

export interface Transition {
  kind: TransitionKind;
  /** linear progress, 0 to 1 */
  t: number;
}

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export const popoverWidth = 360;
export const defaultPopoverHeight = 545;
export const durations: Readonly<Record<TransitionKind, number>> = { open: 200, expand: 420, collapse: 320 };
export const reducedDuration = 120;
export const barHeights: Readonly<Record<DemoOs, number>> = { mac: 26, windows: 44 };

export const clamp01 = (x: number): number => Math.max(0, Math.min(1, x));
export const lerp = (a: number, b: number, t: number): number => a + (b - a) * t;
export const cubicInOut = (t: number): number => (t < 0.5 ? 4 * t ** 3 : 1 - (-2 * t + 2) ** 3 / 2);
export const cubicOut = (t: number): number => 1 - (1 - t) ** 3;

export function lerpRect(a: Rect, b: Rect, t: number): Rect {
  return {
    left: lerp(a.left, b.left, t),
    top: lerp(a.top, b.top, t),
    width: lerp(a.width, b.width, t),
    height: lerp(a.height, b.height, t),
  };
}

/** How long a transition lasts. */
export function transitionMs(kind: TransitionKind, reducedMotion: boolean): number {
  return reducedMotion ? reducedDuration : durations[kind];
}

export interface DemoGeometry {
  tray: Rect;
  popover: Rect;
  window: Rect;
}

/** The places on a viewport of `width` by `height` CSS pixels. */
export function demoGeometry(os: DemoOs, width: number, height: number, popoverHeight: number): DemoGeometry {
  const bar = barHeights[os];
  const mac = os === 'mac';
  const trayX = mac ? width - 236 : width - 190;
  const trayY = mac ? 13 : height - 22;
  const tray = { left: trayX - 12, top: trayY - 8, width: 24, height: 16 };
  const popover = {
    left: mac ? Math.min(width - 368, Math.max(8, trayX - popoverWidth / 2)) : width - 372,
    top: mac ? 32 : height - 44 - popoverHeight - 12,
    width: popoverWidth,
    height: popoverHeight,
  };
  // a viewport too small for any window leaves it empty rather than inside out
  const w = Math.max(0, Math.min(1280, width - 120));
  const h = Math.max(0, Math.min(800, height - bar - 64));
  const window = { left: (width - w) / 2, top: (height - bar - h) / 2 + (mac ? 26 : 0), width: w, height: h };
  return { tray, popover, window };
}

export interface FramePose {
  rect: Rect;
  frameOpacity: number;
  compactOpacity: number;
  windowOpacity: number;
  scale: number;
}

/** The frame's pose for a mode and, while one runs, a transition. */
export function framePose(
  geometry: DemoGeometry,
  mode: DemoMode,
  transition: Transition | null,
  reducedMotion: boolean,
): FramePose {
  const rest: FramePose = {
    rect: mode === 'window' ? geometry.window : geometry.popover,
    frameOpacity: mode === 'closed' ? 0 : 1,
    compactOpacity: mode === 'popover' ? 1 : 0,
    windowOpacity: mode === 'window' ? 1 : 0,
    scale: 1,
  };
  if (!transition) return rest;
  const { kind, t } = transition;

  if (reducedMotion) {
    switch (kind) {
      case 'open':
        return { ...rest, rect: geometry.popover, frameOpacity: t, compactOpacity: 1, scale: 1 };
      case 'expand':
        return { rect: geometry.window, frameOpacity: 1, compactOpacity: 0, windowOpacity: t, scale: 1 };
      case 'collapse':
        return { ...rest, rect: geometry.window, frameOpacity: 1 - t, windowOpacity: 1, scale: 1 };
    }
  }

  switch (kind) {
    case 'open': {
      const eased = cubicOut(t);
      return { ...rest, rect: geometry.popover, frameOpacity: eased, compactOpacity: 1, scale: lerp(0.96, 1, eased) };
    }
    case 'expand':
      return {
        rect: lerpRect(geometry.popover, geometry.window, cubicInOut(t)),
        frameOpacity: 1,
        compactOpacity: 1 - clamp01(t / 0.4),
        windowOpacity: clamp01((t - 0.4) / 0.6),
        scale: 1,
      };
    case 'collapse':
      return {
        ...rest,
        rect: lerpRect(geometry.window, geometry.tray, cubicInOut(t)),
        frameOpacity: 1 - clamp01((t - 0.45) / 0.55),
        windowOpacity: 1,
        scale: 1,
      };
  }
}

/** The scale of the window document, always laid out at the full window size. */
export function windowScale(pose: FramePose, geometry: DemoGeometry): number {
  return geometry.window.width > 0 ? pose.rect.width / geometry.window.width : 1;
}
