// The main window's pages live in the location hash: "#/{page}" or "#/{page}/{arg}".

export const pageList = [
  { id: 'overview', label: 'Overview' },
  { id: 'jobs', label: 'Jobs' },
  { id: 'earnings', label: 'Earnings' },
  { id: 'explorer', label: 'Explorer' },
  { id: 'playground', label: 'Playground' },
  { id: 'agents', label: 'Agents' },
  { id: 'logs', label: 'Logs' },
  { id: 'settings', label: 'Settings' },
] as const;

export type PageId = (typeof pageList)[number]['id'];
export type RoutePage = PageId | 'setup';

export interface Route {
  page: RoutePage;
  arg: string | null;
}

const routePages = new Set<string>([...pageList.map((p) => p.id), 'setup']);

function decode(piece: string): string {
  try {
    return decodeURIComponent(piece);
  } catch {
    return piece;
  }
}

/** The route a hash names; anything unknown is the overview, pieces past the argument are ignored. */
export function readRoute(hash: string = window.location.hash): Route {
  const pieces = hash.replace(/^#\/?/, '').split('/');
  const first = decode(pieces[0] ?? '');
  const arg = pieces[1] ? decode(pieces[1]) : null;
  return { page: routePages.has(first) ? (first as RoutePage) : 'overview', arg };
}

/** Moves to a page; the hash change does the rest. */
export function navigate(page: RoutePage | string, arg?: string | null): void {
  window.location.hash = `/${page}${arg ? `/${arg}` : ''}`;
}

/** Asks the main window to open the send dialog. */
export function openSendDialog(): void {
  window.dispatchEvent(new Event('zu-node:send'));
}

/** Which layout a page path asks for. */
export type Layout = 'compact' | 'demo' | 'expanded';

export function layoutOf(path: string): Layout {
  const trimmed = path.replace(/\/+$/, '');
  return trimmed === '/compact' ? 'compact' : trimmed === '/demo' ? 'demo' : 'expanded';
}
