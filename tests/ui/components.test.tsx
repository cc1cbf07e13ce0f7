import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import * as icons from '../../ui/components/icons';
import { Beams, IsoMachine, Lattice, PairingCode, WorkWave } from '../../ui/components/decor';
import {
  CaptionRow,
  KindChip,
  LogoMark,
  PageHeader,
  ResourceCells,
  StatusSquare,
  Tag,
} from '../../ui/components/primitives';
import { useWidth } from '../../ui/components/useWidth';
import {
  beamLayout,
  latticePath,
  pairingCells,
  resourceCellStates,
  wavePaths,
  waveStrokes,
  type WaveInput,
} from '../../ui/core/drawing';
import { markPath } from '../../ui/core/mark';
import { beamSway, cubicBezier } from '../../ui/core/motion';
import type { Tone } from '../../ui/core/status';

afterEach(cleanup);

const here = dirname(fileURLToPath(import.meta.url));
const attrs = (element: Element, ...names: string[]) => names.map((name) => element.getAttribute(name));

describe('product mark', () => {
  test('the site icon draws the same outline as the mark, in orange', () => {
    const svg = readFileSync(join(here, '../../ui/public/zu.svg'), 'utf8');
    const doc = new DOMParser().parseFromString(svg, 'image/svg+xml');
    const paths = doc.querySelectorAll('path');
    expect(paths).toHaveLength(1);
    expect(paths[0]!.getAttribute('d')).toBe(markPath);
    expect(paths[0]!.getAttribute('fill')).toBe('#ff6900');
    expect(doc.querySelector('svg')!.getAttribute('viewBox')).toBe('0 0 30.001 32');
  });

  test('LogoMark is labelled, sized to the box and filled with the text colour', () => {
    render(<LogoMark />);
    const mark = screen.getByRole('img', { name: 'ZU' });
    expect(mark.getAttribute('viewBox')).toBe('0 0 30.001 32');
    expect(mark.getAttribute('width')).toBe('22');
    expect(Number(mark.getAttribute('height'))).toBeCloseTo((22 * 32) / 30, 10);
    expect(mark.getAttribute('fill')).toBe('currentColor');
    expect(mark.querySelector('path')!.getAttribute('d')).toBe(markPath);
  });

  test('LogoMark takes a size and a colour', () => {
    render(<LogoMark size={30} color="#ff6900" />);
    const mark = screen.getByRole('img', { name: 'ZU' });
    expect(attrs(mark, 'width', 'height', 'fill')).toEqual(['30', '32', '#ff6900']);
  });
});

describe('status square and tag', () => {
  test.each<[Tone, string | null]>([
    ['live', null],
    ['idle', 'idle'],
    ['still', 'still'],
    ['warn', 'warn'],
    ['bad', 'bad'],
  ])('tone %s is written as data-tone %s', (tone, attr) => {
    const { container } = render(
      <>
        <StatusSquare tone={tone} />
        <Tag tone={tone}>Earning</Tag>
      </>,
    );
    expect(container.querySelector('.sq')!.getAttribute('data-tone')).toBe(attr);
    expect(container.querySelector('.tag')!.getAttribute('data-tone')).toBe(attr);
  });

  test('defaults to the live look, and marks pulsing and centring by attributes', () => {
    const { container, rerender } = render(
      <>
        <StatusSquare />
        <Tag>Syncing</Tag>
      </>,
    );
    const square = () => container.querySelector('.sq')!;
    const tag = () => container.querySelector('.tag')!;
    expect(square().hasAttribute('data-tone')).toBe(false);
    expect(square().hasAttribute('data-pulse')).toBe(false);
    expect(tag().hasAttribute('data-center')).toBe(false);
    expect(tag().textContent).toBe('Syncing');
    rerender(
      <>
        <StatusSquare pulse />
        <Tag center>Syncing</Tag>
      </>,
    );
    expect(square().hasAttribute('data-pulse')).toBe(true);
    expect(tag().hasAttribute('data-center')).toBe(true);
  });
});

describe('icons', () => {
  const family = Object.entries(icons).filter(([name]) => name !== 'Icon');

  test('the family is complete', () => {
    expect(family.map(([name]) => name).sort()).toEqual(
      [
        'ExpandIcon',
        'CollapseIcon',
        'MoreIcon',
        'CopyIcon',
        'CheckIcon',
        'SearchIcon',
        'CloseIcon',
        'ExternalIcon',
        'WalletIcon',
        'LockIcon',
        'WarningIcon',
        'RestartIcon',
        'DownloadIcon',
        'SettingsIcon',
        'PlayIcon',
        'PauseIcon',
        'TerminalIcon',
        'PhoneIcon',
      ].sort(),
    );
  });

  test.each(family)('%s is a hidden line figure in the 24 box', (_, Figure) => {
    const { container } = render(<Figure />);
    const svg = container.querySelector('svg')!;
    expect(svg.getAttribute('viewBox')).toBe('0 0 24 24');
    expect(attrs(svg, 'width', 'height')).toEqual(['16', '16']);
    expect(svg.getAttribute('fill')).toBe('none');
    expect(svg.getAttribute('stroke')).toBe('currentColor');
    expect(svg.getAttribute('stroke-linecap')).toBe('square');
    expect(svg.getAttribute('stroke-linejoin')).toBe('miter');
    expect(svg.getAttribute('aria-hidden')).toBe('true');
    expect(svg.querySelectorAll('path, circle').length).toBeGreaterThan(0);
  });

  test('the dots are heavier than the lines', () => {
    const { container } = render(
      <>
        <icons.MoreIcon />
        <icons.CheckIcon />
      </>,
    );
    const [more, check] = container.querySelectorAll('svg');
    expect(more!.getAttribute('stroke-width')).toBe('3');
    expect(check!.getAttribute('stroke-width')).toBe('1.6');
  });

  test('size and further properties pass through', () => {
    const { container } = render(<icons.CopyIcon size={13} className="x" data-kind="copy" />);
    const svg = container.querySelector('svg')!;
    expect(attrs(svg, 'width', 'class', 'data-kind')).toEqual(['13', 'x', 'copy']);
  });
});

test('what moves asks the system about motion through one query list, however often it renders', () => {
  // WebKit keeps every list matchMedia makes: one a render was memory that never came back
  const lists: string[] = [];
  vi.stubGlobal('matchMedia', (query: string) => {
    lists.push(query);
    return { matches: false, addEventListener() {}, removeEventListener() {} };
  });
  const { rerender } = render(
    <>
      <Beams lit now={0} count={13} seed={5} />
      <StatusSquare pulse />
    </>,
  );
  for (let tick = 1; tick <= 50; tick++) {
    rerender(
      <>
        <Beams lit now={tick * 200} count={13} seed={5} />
        <StatusSquare pulse />
      </>,
    );
  }
  expect(lists).toEqual(['(prefers-reduced-motion: reduce)']);
  cleanup();
  vi.unstubAllGlobals();
});

describe('beams', () => {
  test('the first beam of seed 3 follows the drawn sequence', () => {
    // s = (s × 9301 + 49297) mod 233280 from 3: 77200, 50657, 217734, 89551, 153548
    const [first] = beamLayout(9, 3);
    expect(first!.left).toBeCloseTo((0.5 / 9) * 100 + (77200 / 233280 - 0.5) * 6, 12);
    expect(first!.height).toBeCloseTo(35 + (50657 / 233280) * 55, 12);
    expect(first!.width).toBe(2); // 217734 / 233280 ≈ 0.933
    expect(first!.opacity).toBeCloseTo(0.45 + (89551 / 233280) * 0.55, 12);
    expect(first!.delay).toBeCloseTo((153548 / 233280) * 3, 12);
  });

  test('every beam stays near its slot and within its ranges', () => {
    const beams = beamLayout(13, 5);
    expect(beams).toHaveLength(13);
    beams.forEach((beam, n) => {
      expect(Math.abs(beam.left - ((n + 0.5) / 13) * 100)).toBeLessThanOrEqual(3);
      expect(beam.height).toBeGreaterThanOrEqual(35);
      expect(beam.height).toBeLessThan(90);
      expect([1, 2]).toContain(beam.width);
      expect(beam.opacity).toBeGreaterThanOrEqual(0.45);
      expect(beam.delay).toBeLessThan(3);
    });
  });

  test('a layout is computed once per count and seed', () => {
    expect(beamLayout(11, 4)).toBe(beamLayout(11, 4));
    expect(beamLayout(11, 5)).not.toBe(beamLayout(11, 4));
    expect(beamLayout(11, 4)[0]).not.toEqual(beamLayout(11, 5)[0]);
  });

  test('renders a hidden block with the glow and one placed element per beam', () => {
    const { container, rerender } = render(<Beams />);
    const block = container.firstElementChild as HTMLElement;
    expect(block.getAttribute('class')).toBe('beams');
    expect(block.getAttribute('aria-hidden')).toBe('true');
    expect(block.hasAttribute('data-lit')).toBe(false);
    expect(block.firstElementChild!.getAttribute('class')).toBe('beams-glow');
    const beams = block.querySelectorAll<HTMLElement>('.beam');
    expect(beams).toHaveLength(9);
    const first = beamLayout(9, 3)[0]!;
    expect(parseFloat(beams[0]!.style.left)).toBeCloseTo(first.left, 6);
    expect(parseFloat(beams[0]!.style.height)).toBeCloseTo(first.height, 6);
    expect(beams[0]!.style.width).toBe('2px');
    expect(parseFloat(beams[0]!.style.opacity)).toBeCloseTo(first.opacity, 6);
    expect(beams[0]!.style.transform).toBe('');

    rerender(<Beams lit count={11} seed={4} className="cx-glow-beams" />);
    expect(block.getAttribute('class')).toBe('beams cx-glow-beams');
    expect(block.hasAttribute('data-lit')).toBe(true);
    expect(block.querySelectorAll('.beam')).toHaveLength(11);
    // lit without a clock: standing still
    expect(block.hasAttribute('data-sway')).toBe(false);

    const delay = beamLayout(11, 4)[0]!.delay;
    rerender(<Beams lit now={delay * 1000 + 1200} count={11} seed={4} />);
    expect(block.hasAttribute('data-sway')).toBe(true);
    expect(block.querySelector<HTMLElement>('.beam')!.style.transform).toBe(`scaleY(${beamSway(delay * 1000 + 1200, delay).toFixed(4)})`);
    rerender(<Beams now={5000} count={11} seed={4} />);
    expect(block.hasAttribute('data-sway')).toBe(false);
    expect(block.querySelector<HTMLElement>('.beam')!.style.transform).toBe('');
  });

  test('a lit beam sways from full height to 82 % and back every 4.8 s, eased, from its delay', () => {
    const delay = 0.5;
    const at = (ms: number) => beamSway(delay * 1000 + ms, delay);
    expect(at(0)).toBeCloseTo(1, 6);
    expect(at(2400)).toBeCloseTo(0.82, 6);
    expect(at(4800)).toBeCloseTo(1, 6);
    expect(at(1200) + at(3600)).toBeCloseTo(1.82, 9); // each half runs the curve forward, as keyframes do
    expect(at(1200)).toBeLessThan(0.95);
    expect(at(300)).toBeGreaterThan(0.99); // eased: slow to leave the top
    expect(at(-600)).toBeCloseTo(at(4200), 9); // before the delay the cycle runs backwards in time
    for (let ms = 0; ms < 4800; ms += 150) {
      expect(at(ms)).toBeGreaterThanOrEqual(0.82 - 1e-9);
      expect(at(ms)).toBeLessThanOrEqual(1 + 1e-9);
    }
  });

  test.each([
    [0.25, 0.25, 0.75, 0.75, 0.3, 0.3],
    [0.42, 0, 0.58, 1, 0.5, 0.5],
    [0.42, 0, 1, 1, 0, 0],
    [0.42, 0, 1, 1, 1, 1],
  ])('cubicBezier(%s, %s, %s, %s) at %s is %s', (x1, y1, x2, y2, t, y) => {
    expect(cubicBezier(x1, y1, x2, y2)(t)).toBeCloseTo(y, 4);
  });

  test('the ease-in curve starts slowly and ends fast', () => {
    const easeIn = cubicBezier(0.42, 0, 1, 1);
    expect(easeIn(0.25)).toBeLessThan(0.1);
    expect(easeIn(0.75)).toBeGreaterThan(0.55);
  });
});

describe('lattice', () => {
  test('two slanted lines from every point of the top edge, overhanging both sides', () => {
    const { viewBox, d } = latticePath(2, 1, 10);
    expect(viewBox).toBe('0 0 20 5.8');
    expect(d).toBe(
      'M-10 0L-20 5.8M-10 0L0 5.8' +
        'M0 0L-10 5.8M0 0L10 5.8' +
        'M10 0L0 5.8M10 0L20 5.8' +
        'M20 0L10 5.8M20 0L30 5.8' +
        'M30 0L20 5.8M30 0L40 5.8',
    );
  });

  test('the playground grid', () => {
    const { container } = render(<Lattice className="pg-lattice" cols={14} rows={8} cell={60} />);
    const svg = container.querySelector('svg')!;
    expect(svg.getAttribute('class')).toBe('pg-lattice');
    expect(svg.getAttribute('viewBox')).toBe('0 0 840 278.4');
    expect(svg.getAttribute('preserveAspectRatio')).toBe('xMidYMid slice');
    expect(svg.getAttribute('aria-hidden')).toBe('true');
    const path = svg.querySelector('path')!;
    expect(path.getAttribute('stroke')).toBe('rgb(255 255 255 / 0.07)');
    expect(path.getAttribute('stroke-dasharray')).toBe('3 5');
    expect(path.getAttribute('fill')).toBe('none');
    // e from −8 to 22: 31 starting points, two lines each
    expect(path.getAttribute('d')!.match(/M/g)).toHaveLength(62);
  });
});

describe('isometric machine', () => {
  test('live: glowing, orange edges, gradient top', () => {
    const { container } = render(<IsoMachine />);
    const svg = container.querySelector('svg.iso')!;
    expect(attrs(svg, 'width', 'height', 'viewBox')).toEqual(['180', String(180 * 0.82), '0 0 200 164']);
    expect(svg.querySelector('ellipse')!.getAttribute('fill')).toBe('url(#iso-glow)');
    expect(svg.querySelector('#iso-top')).not.toBeNull();
    const faces = [...svg.querySelectorAll('g polygon')];
    expect(faces.map((face) => face.getAttribute('fill'))).toEqual(['#7a3200', '#a54300', 'url(#iso-top)']);
    expect(svg.querySelector('g')!.getAttribute('stroke')).toBe('#ff7a1a');
  });

  test.each([
    ['bad', '#ff5a4f'],
    ['idle', 'rgb(255 255 255 / 0.55)'],
  ] as const)('%s: dark faces, no glow, edge %s', (state, edge) => {
    const { container } = render(<IsoMachine state={state} />);
    const svg = container.querySelector('svg')!;
    expect(svg.querySelector('ellipse')).toBeNull();
    const fills = [...svg.querySelectorAll('g polygon')].map((face) => face.getAttribute('fill'));
    expect(fills).toEqual(['#101010', '#161616', '#141414']);
    expect(svg.querySelector('g')!.getAttribute('stroke')).toBe(edge);
  });

  test('stacked slabs rise by 22 and only the top one has vents', () => {
    const { container } = render(<IsoMachine stacks={3} />);
    const slabs = container.querySelectorAll('g:has(polygon)');
    expect(slabs).toHaveLength(3);
    const tops = [...slabs].map((slab) => slab.querySelectorAll('polygon')[2]!.getAttribute('points'));
    expect(tops).toEqual(['100,62 160,92 100,122 40,92', '100,40 160,70 100,100 40,70', '100,18 160,48 100,78 40,48']);
    const vents = [...container.querySelectorAll('line')];
    expect(vents).toHaveLength(5);
    expect(attrs(vents[0]!, 'x1', 'y1', 'y2')).toEqual(['54', '60', '68']);
  });
});

describe('work wave', () => {
  const input: WaveInput = { width: 300, height: 54, segments: 120, offset: 0, state: 'live', ticks: true };
  const points = (d: string) =>
    d
      .slice(1)
      .split('L')
      .map((pair) => pair.split(' ').map(Number) as [number, number]);

  test('is one continuous trace with one-decimal coordinates', () => {
    const { paths } = wavePaths({ ...input, offset: 17 });
    expect(paths.length).toBeGreaterThan(2);
    for (const path of paths) expect(path.d).toMatch(/^M-?\d+\.\d -?\d+\.\d(L-?\d+\.\d -?\d+\.\d)+$/);
    for (let n = 1; n < paths.length; n++) {
      expect(paths[n]!.busy).not.toBe(paths[n - 1]!.busy);
      expect(points(paths[n]!.d)[0]).toEqual(points(paths[n - 1]!.d).at(-1));
    }
    expect(points(paths[0]!.d)[0]![0]).toBe(0);
    expect(points(paths.at(-1)!.d).at(-1)![0]).toBe(300);
    // every point once, plus the shared joints
    expect(paths.reduce((sum, path) => sum + points(path.d).length, 0)).toBe(120 + paths.length - 1);
  });

  test('busy points sit high, idle points near the baseline', () => {
    // points 0–29 are busy, 30–40 idle
    const { paths } = wavePaths(input);
    const [busy, idle] = paths;
    expect(busy!.busy).toBe(true);
    expect(points(busy!.d)).toHaveLength(30);
    for (const [, y] of points(busy!.d)) expect(Math.abs(y - (42 * 0.22 + 2))).toBeLessThanOrEqual(2.5);
    for (const [, y] of points(idle!.d).slice(1)) expect(y).toBeGreaterThanOrEqual(39 - 1.5 * 0.8 - 0.05);
    expect(busy!.stroke).toBe('#ff6900');
    expect(idle!.stroke).toBe('rgb(255 255 255 / 0.32)');
  });

  test('the pattern moves on by one point per offset', () => {
    const a = wavePaths({ ...input, offset: 4 });
    const b = wavePaths({ ...input, offset: 5 });
    const ys = (shape: typeof a) => {
      const all = shape.paths.flatMap((path, n) => points(path.d).slice(n === 0 ? 0 : 1));
      return all.map(([, y]) => y);
    };
    expect(ys(b).slice(0, -1)).toEqual(ys(a).slice(1));
  });

  test('in "bad" nothing is busy in the last 30 percent and there is no present marker', () => {
    // with offset 0 the last stretch (points 84–119) holds busy points in the live trace
    const live = wavePaths(input);
    const bad = wavePaths({ ...input, state: 'bad' });
    const lastBusyX = (shape: typeof live) =>
      Math.max(...shape.paths.filter((path) => path.busy).flatMap((path) => points(path.d).map(([x]) => x)));
    expect(lastBusyX(live)).toBeGreaterThan(300 * 0.7);
    expect(lastBusyX(bad)).toBeLessThanOrEqual((Math.floor(120 * 0.7) * 300) / 119 + 0.05);
    expect(bad.paths.every((path) => path.stroke === 'rgb(255 255 255 / 0.32)')).toBe(true);
    expect(bad.ticks.every((tick) => tick.stroke === 'rgb(255 255 255 / 0.18)')).toBe(true);
    expect(bad.marker).toBeNull();

    const { container } = render(<WorkWave width={300} height={54} state="bad" />);
    expect(container.querySelector('svg.wave')).not.toBeNull();
    expect(container.querySelector('rect')).toBeNull();
  });

  test('the present marker is a white square at the right end, centred on the last point', () => {
    const { container } = render(<WorkWave width={300} height={54} offset={3} />);
    const rect = container.querySelector('rect')!;
    const lastY = points(wavePaths({ ...input, offset: 3 }).paths.at(-1)!.d).at(-1)![1];
    expect(attrs(rect, 'x', 'width', 'height', 'fill')).toEqual(['296.0', '4', '4', '#ffffff']);
    expect(Number(rect.getAttribute('y')) + 2).toBeCloseTo(lastY, 1);
  });

  test.each<[Tone, boolean]>([
    ['idle', true],
    ['warn', true],
    ['live', false],
  ])('ticks in %s: every third point, all lit: %s', (state, allLit) => {
    const shape = wavePaths({ ...input, state });
    expect(shape.ticks).toHaveLength(40);
    expect(shape.ticks.slice(0, 2).map((tick) => tick.x)).toEqual(['0.0', (300 / 119 * 3).toFixed(1)]);
    expect(shape.ticks[0]).toMatchObject({ y1: '46.0', y2: '53.0' });
    const color = state === 'live' ? '#ff6900' : '#e2e2e2';
    expect(shape.ticks.every((tick) => tick.stroke === color)).toBe(allLit);
    // live: point 33 (tick 11) is idle, point 30 (tick 10) too; point 27 (tick 9) is busy
    const faint = 'rgb(255 255 255 / 0.18)';
    if (!allLit) expect(shape.ticks.slice(9, 12).map((tick) => tick.stroke)).toEqual([color, faint, faint]);
  });

  test('is drawn with one path per stroke, out of flow in a box of its height', () => {
    for (const [state, strokes] of [
      ['live', ['#ff6900', 'rgb(255 255 255 / 0.32)']],
      ['idle', ['#e2e2e2', 'rgb(255 255 255 / 0.32)']],
      ['bad', ['rgb(255 255 255 / 0.32)']],
    ] as const) {
      const { paths } = wavePaths({ ...input, offset: 17, state });
      const joined = waveStrokes(paths);
      expect(joined.map((path) => path.stroke)).toEqual(strokes);
      // each stroke's runs, in order, each a subpath of its own
      for (const { stroke, d } of joined) {
        const runs = paths.filter((path) => path.stroke === stroke);
        expect(d).toBe(runs.map((path) => path.d).join(''));
        expect(d.split('M')).toHaveLength(runs.length + 1);
      }
      const { container, unmount } = render(<WorkWave width={300} height={54} offset={17} state={state} />);
      const box = container.firstElementChild as HTMLElement;
      expect(box.getAttribute('class')).toBe('wave-box');
      expect(box.style.height).toBe('54px');
      expect([...box.querySelectorAll('svg.wave > path')].map((path) => [path.getAttribute('stroke'), path.getAttribute('d')])).toEqual(
        joined.map((path) => [path.stroke, path.d]),
      );
      unmount();
    }
  });

  test('without ticks the trace uses the full height', () => {
    const shape = wavePaths({ ...input, ticks: false });
    expect(shape.ticks).toHaveLength(0);
    const idle = shape.paths[1]!;
    for (const [, y] of points(idle.d).slice(1)) expect(y).toBeGreaterThan(54 - 3 - 1.5);
  });
});

describe('pairing code', () => {
  test('is labelled and draws three finder marks in the corners', () => {
    render(<PairingCode />);
    const code = screen.getByRole('img', { name: 'Pairing code (sample)' });
    expect(attrs(code, 'width', 'height')).toEqual(['132', '132']);
    const corners = (size: string, fill: string) =>
      [...code.querySelectorAll(`rect[width="${size}"][fill="${fill}"]`)].map((rect) =>
        attrs(rect, 'x', 'y').join(','),
      );
    expect(corners('7', '#0a0a0a')).toEqual(['0,0', '18,0', '0,18']);
    expect(corners('5', '#ffffff')).toEqual(['1,1', '19,1', '1,19']);
    expect(corners('3', '#ff6900')).toEqual(['2,2', '20,2', '2,20']);
  });

  test('draws from the double-precision sequence, keeping the corner zones clear', () => {
    const { dark } = pairingCells(11);
    const row = (r: number) => dark.filter(([, y]) => y === r).map(([x]) => x);
    // computed independently in double precision; exact integer arithmetic differs from the second draw on
    expect(row(12)).toEqual([1, 2, 3, 4, 6, 7, 9, 11, 13, 14, 17, 18, 19, 20, 22, 23]);
    expect(row(0)).toEqual([7, 9, 10, 12, 14, 15, 17]);
    expect(row(3)).toEqual([7, 9, 11, 12, 13, 15, 16]);
    const inCorner = ([x, y]: readonly [number, number]) => (y < 7 && (x < 7 || x >= 18)) || (y >= 18 && x < 7);
    expect(dark.some(inCorner)).toBe(false);
  });

  test('is the same code for the same seed, another for another', () => {
    expect(pairingCells(11)).toBe(pairingCells(11));
    const first = render(<PairingCode seed={11} />).container.innerHTML;
    cleanup();
    expect(render(<PairingCode seed={11} />).container.innerHTML).toBe(first);
    cleanup();
    expect(render(<PairingCode seed={12} />).container.innerHTML).not.toBe(first);
  });
});

describe('resource cells', () => {
  test.each([
    [8, 8, 12, 12, 8, 0],
    [182, 250, 1000, 24, 4, 2],
    [250, 182, 1000, 24, 6, 0],
    [0, 500, 1000, 24, 0, 12],
    [3, 6, 0, 24, 0, 0],
  ])('used %s, share %s of %s over %s cells: %s on, %s shared', (used, share, total, cells, on, shared) => {
    const { container } = render(<ResourceCells used={used} share={share} total={total} cells={cells} />);
    const row = container.querySelector('.cells')!;
    expect(row.getAttribute('aria-hidden')).toBe('true');
    const all = [...row.children];
    expect(all).toHaveLength(cells);
    const onCells = all.filter((cell) => cell.hasAttribute('data-on'));
    const shareCells = all.filter((cell) => cell.hasAttribute('data-share'));
    expect(onCells).toHaveLength(on);
    expect(shareCells).toHaveLength(shared);
    // used first, then lent
    expect(onCells).toEqual(all.slice(0, on));
    expect(shareCells).toEqual(all.slice(on, on + shared));
  });

  test('cells default to 24', () => {
    expect(resourceCellStates(1, 2, 4, 24)).toHaveLength(24);
    const { container } = render(<ResourceCells used={1} share={2} total={4} />);
    expect(container.querySelector('.cells')!.children).toHaveLength(24);
  });
});

describe('small parts', () => {
  test('a kind chip carries its label and no tone', () => {
    const { container } = render(<KindChip kind="rental" />);
    const chip = container.querySelector('.chip')!;
    expect(chip.textContent).toBe('Rental');
    expect(chip.hasAttribute('data-tone')).toBe(false);
  });

  test('a caption row holds one or two captions', () => {
    const { container, rerender } = render(<CaptionRow>Seconds of work</CaptionRow>);
    const captions = () => [...container.querySelectorAll('.cap-row > .caption')].map((caption) => caption.textContent);
    expect(captions()).toEqual(['Seconds of work']);
    rerender(<CaptionRow right="now">Seconds of work</CaptionRow>);
    expect(captions()).toEqual(['Seconds of work', 'now']);
  });

  test('a page header holds the tag, the title, the text and the actions', () => {
    const { container } = render(
      <PageHeader tag="Jobs" tone="idle" title="Work on this computer" actions={<button>Export</button>}>
        Offers your policy accepted.
      </PageHeader>,
    );
    const tag = container.querySelector('.ph > .ph-text > .tag')!;
    expect(tag.textContent).toBe('Jobs');
    expect(tag.getAttribute('data-tone')).toBe('idle');
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Work on this computer');
    expect(container.querySelector('.ph-text > p')!.textContent).toBe('Offers your policy accepted.');
    expect(container.querySelector('.ph > .ph-actions')!.textContent).toBe('Export');
  });

  test('a bare page header has no paragraph and no actions', () => {
    const { container } = render(<PageHeader tag="Logs" title="Logs" />);
    expect(container.querySelector('.ph-text .tag')!.hasAttribute('data-tone')).toBe(false);
    expect(container.querySelector('p')).toBeNull();
    expect(container.querySelector('.ph-actions')).toBeNull();
  });
});

describe('useWidth', () => {
  type Entry = { contentRect: { width: number } };
  const observers: { callback: (entries: Entry[]) => void; targets: Element[]; disconnected: boolean }[] = [];
  function stubObserver() {
    observers.length = 0;
    vi.stubGlobal(
      'ResizeObserver',
      class {
        record: (typeof observers)[number];
        constructor(callback: (entries: Entry[]) => void) {
          this.record = { callback, targets: [], disconnected: false };
          observers.push(this.record);
        }
        observe(target: Element) {
          this.record.targets.push(target);
        }
        disconnect() {
          this.record.disconnected = true;
        }
      },
    );
  }
  afterEach(() => vi.unstubAllGlobals());

  function Probe({ show = true }: { show?: boolean }) {
    const [ref, width] = useWidth();
    return (
      <>
        <output>{width}</output>
        {show && <div ref={ref} />}
      </>
    );
  }

  test('is 0 until measured, then the content width rounded down; stops with the view', () => {
    stubObserver();
    const { container, unmount } = render(<Probe />);
    expect(container.querySelector('output')!.textContent).toBe('0');
    expect(observers).toHaveLength(1);
    expect(observers[0]!.targets).toEqual([container.querySelector('div')]);
    act(() => observers[0]!.callback([{ contentRect: { width: 412.9 } }]));
    expect(container.querySelector('output')!.textContent).toBe('412');
    act(() => observers[0]!.callback([{ contentRect: { width: 300 } }]));
    expect(container.querySelector('output')!.textContent).toBe('300');
    unmount();
    expect(observers.every((observer) => observer.disconnected)).toBe(true);
  });

  test('follows an element that appears after the first render', () => {
    stubObserver();
    const { container, rerender } = render(<Probe show={false} />);
    expect(observers).toHaveLength(0);
    rerender(<Probe show />);
    expect(observers).toHaveLength(1);
    act(() => observers[0]!.callback([{ contentRect: { width: 88.4 } }]));
    expect(container.querySelector('output')!.textContent).toBe('88');
  });
});
