// While the shell animates a window's frame, the page lays itself out at the morph's
// target size and is scaled to whatever width the window has at each moment.

export interface MorphPayload {
  window: string;
  kind: 'open' | 'expand' | 'collapse';
  width: number;
  height: number;
  ms: number;
}

export interface MorphHost {
  root: HTMLElement;
  doc: HTMLElement;
  win: Pick<Window, 'innerWidth' | 'addEventListener'>;
  listen(event: string, handler: (payload: unknown) => void): void;
}

const isMorph = (value: unknown): value is MorphPayload => {
  const m = value as MorphPayload;
  return (
    typeof m === 'object' &&
    m !== null &&
    typeof m.window === 'string' &&
    typeof m.kind === 'string' &&
    Number.isFinite(m.width) &&
    m.width > 0 &&
    Number.isFinite(m.height) &&
    Number.isFinite(m.ms)
  );
};

export function attachMorph(label: 'tray' | 'main', host: MorphHost): void {
  let current: MorphPayload | null = null;
  const { root, doc, win } = host;

  const scale = () => {
    if (current) root.style.transform = `scale(${win.innerWidth / current.width})`;
  };

  win.addEventListener('resize', scale);

  host.listen('zu-node:morph', (payload) => {
    if (!isMorph(payload) || payload.window !== label) return;
    current = payload;
    root.style.width = `${payload.width}px`;
    root.style.height = `${payload.height}px`;
    root.style.setProperty('--morph-ms', `${payload.ms}ms`);
    doc.dataset.morph = payload.kind;
    scale();
  });

  host.listen('zu-node:morph-end', (payload) => {
    if (payload !== label) return;
    current = null;
    root.removeAttribute('style');
    delete doc.dataset.morph;
  });
}
