// The interface's modules point one way: no module reaches itself through its imports,
// type-only imports included. Read from the sources, the way a reader follows them.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { describe, expect, test } from 'vitest';

// the suite runs from the repository's root
const root = join(process.cwd(), 'ui');

function sources(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return sources(path);
    return /\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

/** The modules of the interface a source imports or re-exports from, as paths. */
function importsOf(path: string, text: string, known: ReadonlySet<string>): string[] {
  const specifiers = [...text.matchAll(/^\s*(?:import|export)\b[^'"]*?\bfrom\s+['"](\.[^'"]+)['"]/gm)].map((m) => m[1]!);
  return specifiers.flatMap((specifier) => {
    const base = resolve(dirname(path), specifier);
    const found = [base, `${base}.ts`, `${base}.tsx`].find((candidate) => known.has(candidate));
    return found ? [found] : [];
  });
}

/** Every circle of imports, each once, as the modules along it from the first found. */
function circles(graph: ReadonlyMap<string, readonly string[]>): string[][] {
  const found: string[][] = [];
  const seen = new Set<string>();
  const state = new Map<string, 'open' | 'done'>();
  const path: string[] = [];
  const visit = (node: string) => {
    state.set(node, 'open');
    path.push(node);
    for (const next of graph.get(node) ?? []) {
      if (state.get(next) === 'open') {
        const circle = path.slice(path.indexOf(next));
        const key = [...circle].sort().join('|');
        if (!seen.has(key)) {
          seen.add(key);
          found.push(circle);
        }
      } else if (!state.has(next)) visit(next);
    }
    path.pop();
    state.set(node, 'done');
  };
  for (const node of graph.keys()) if (!state.has(node)) visit(node);
  return found;
}

describe('the import graph', () => {
  test('finds a circle when there is one, and only then', () => {
    const graph = new Map([
      ['a', ['b']],
      ['b', ['c']],
      ['c', ['a', 'd']],
      ['d', []],
    ]);
    expect(circles(graph)).toEqual([['a', 'b', 'c']]);
    graph.set('c', ['d']);
    expect(circles(graph)).toEqual([]);
  });

  test('reads type-only imports and re-exports too', () => {
    const known = new Set(['/x/a.ts', '/x/b.tsx', '/x/c.ts']);
    const text = "import type { A } from './a';\nimport {\n  B,\n} from './b';\nexport { C } from './c';\nimport x from 'react';";
    expect(importsOf('/x/main.ts', text, known)).toEqual(['/x/a.ts', '/x/b.tsx', '/x/c.ts']);
  });

  test('the interface has no circle of imports', () => {
    const files = sources(root);
    const known = new Set(files);
    const graph = new Map(files.map((file) => [file, importsOf(file, readFileSync(file, 'utf8'), known)]));
    expect(graph.size).toBeGreaterThan(50);
    const named = circles(graph).map((circle) => circle.map((file) => relative(root, file)));
    expect(named).toEqual([]);
  });
});
