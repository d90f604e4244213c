// The import graph of the page's source: no file imports itself back through others (type-only
// imports included), and each folder keeps to what it may import.

import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

const SRC = resolve(import.meta.dirname, '../../src');

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return entry.name.endsWith('.ts') ? [path] : [];
  });
}

/** The source files a file imports or re-exports from, as paths relative to `src/`. */
function importsOf(file: string, text: string): string[] {
  const specifiers = [...text.matchAll(/^\s*(?:import|export)\b[^'"`;]*?from\s*['"]([^'"]+)['"]/gm)]
    .concat([...text.matchAll(/^\s*import\s*['"]([^'"]+)['"]/gm)])
    .map((m) => m[1]!)
    .filter((s) => s.startsWith('.') && !s.endsWith('.css'));
  return specifiers.map((s) => relative(SRC, resolve(dirname(file), s)) + '.ts');
}

/** Every cycle of the graph, each as the files along it (found by a depth-first walk). */
function findCycles(graph: ReadonlyMap<string, readonly string[]>): string[][] {
  const cycles: string[][] = [];
  const state = new Map<string, 'open' | 'done'>();
  const path: string[] = [];
  const visit = (node: string): void => {
    state.set(node, 'open');
    path.push(node);
    for (const next of graph.get(node) ?? []) {
      if (state.get(next) === 'open') cycles.push([...path.slice(path.indexOf(next)), next]);
      else if (!state.has(next)) visit(next);
    }
    path.pop();
    state.set(node, 'done');
  };
  for (const node of graph.keys()) if (!state.has(node)) visit(node);
  return cycles;
}

const graph = new Map(
  sourceFiles(SRC).map((file) => [relative(SRC, file), importsOf(file, readFileSync(file, 'utf8'))]),
);

describe('the import graph', () => {
  it('finds a cycle through a type-only import, and none in a tree', () => {
    const text = "import type { A } from './b';\nexport { c } from '../c';\nimport './side-effect';";
    expect(importsOf(join(SRC, 'x/a.ts'), text)).toEqual(['x/b.ts', 'c.ts', 'x/side-effect.ts']);
    expect(findCycles(new Map([['a', ['b']], ['b', ['c']], ['c', ['a']]]))).toEqual([['a', 'b', 'c', 'a']]);
    expect(findCycles(new Map([['a', ['b', 'c']], ['b', ['c']], ['c', []]]))).toEqual([]);
  });

  it('has no cycle between the files of src/', () => {
    expect(graph.size).toBeGreaterThan(50);
    expect(findCycles(graph)).toEqual([]);
  });

  it.each([
    ['host', ['host']],
    ['project', ['project', 'host']],
    ['components', ['components']],
    ['i18n', ['i18n', 'components']],
    ['shell', ['shell', 'host', 'project', 'components', 'i18n']],
    ['devices', ['devices', 'host', 'project', 'components', 'i18n', 'shell']],
    ['editor', ['editor', 'host', 'project', 'components', 'i18n', 'shell']],
    ['deploy', ['deploy', 'host', 'project', 'components', 'i18n', 'shell']],
    ['report', ['report', 'host', 'project', 'components', 'i18n', 'shell', 'editor']],
  ])('lets %s/ import only from %j', (folder, allowed) => {
    const outside = [...graph]
      .filter(([file]) => file.startsWith(`${folder}/`))
      .flatMap(([file, imports]) => imports.filter((i) => !allowed.includes(i.split('/')[0]!)).map((i) => `${file} -> ${i}`));
    expect(outside).toEqual([]);
  });
});
