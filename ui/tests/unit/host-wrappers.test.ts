// The wrappers that do more than pass arguments on: base64 file bytes, line-by-line reading and
// event listeners that the host checks. The bridge is replaced by a recording fake.
import { beforeEach, describe, expect, it, vi } from 'vitest';

class Refusal {
  constructor(readonly text: string) {}
}

const host = vi.hoisted(() => ({
  calls: [] as Array<[string, unknown]>,
  paths: [] as string[],
  answers: new Map<string, unknown[]>(),
  local: new Map<string, Set<(e: { event: string; payload: unknown }) => void>>(),
}));

async function answer(path: string, name: string, args: unknown): Promise<unknown> {
  host.calls.push([name, args]);
  host.paths.push(path);
  const queue = host.answers.get(name) ?? [];
  const next = queue.length > 1 ? queue.shift() : queue[0];
  if (next instanceof Refusal) throw next.text;
  return next;
}

// Each call is recorded with the path it took: "message" or "bulk".
vi.mock('../../src/host/bridge', () => ({
  invoke: (name: string, args: unknown) => answer('message', name, args),
  invokeBulk: (name: string, args: unknown) => answer('bulk', name, args),
  listen: (event: string, fn: (e: { event: string; payload: unknown }) => void) => {
    const set = host.local.get(event) ?? new Set();
    host.local.set(event, set.add(fn));
    return () => set.delete(fn);
  },
}));

const { readFile, readTextFileLines } = await import('../../src/host/fs');
const { listen, once } = await import('../../src/host/event');
const { onCloseRequested } = await import('../../src/host/window');

function deliver(event: string, payload: unknown): void {
  for (const fn of [...(host.local.get(event) ?? [])]) fn({ event, payload });
}

beforeEach(() => {
  host.calls = [];
  host.paths = [];
  host.answers.clear();
  host.local.clear();
});

describe('fs', () => {
  it('reads the exact bytes through the bulk path, never as base64 text', async () => {
    host.answers.set('plugin:fs|read_file', [Uint8Array.of(0x00, 0xff, 0x10, 0x80).buffer]);
    expect([...(await readFile('/p/a.bin'))]).toEqual([0x00, 0xff, 0x10, 0x80]);
    expect(host.calls).toEqual([['plugin:fs|read_file', { path: '/p/a.bin' }]]);
    expect(host.paths).toEqual(['bulk']);
  });

  it('reads lines until the host says done', async () => {
    host.answers.set('plugin:fs|read_text_file_lines', [{ id: 7 }]);
    host.answers.set('plugin:fs|read_text_file_lines_next', [
      { line: 'one', done: false },
      { line: '', done: false },
      { line: null, done: true },
    ]);
    const lines: string[] = [];
    for await (const line of readTextFileLines('/p/a.txt')) lines.push(line);
    expect(lines).toEqual(['one', '']);
    expect(host.calls.filter(([name]) => name.endsWith('_next')).map(([, args]) => args)).toEqual([
      { id: 7 },
      { id: 7 },
      { id: 7 },
    ]);
  });
});

describe('event', () => {
  it('listens only after the host allowed it, and unlistens on both sides', async () => {
    host.answers.set('plugin:event|listen', [41]);
    const seen: unknown[] = [];
    const unlisten = await listen<number>('count', (e) => seen.push(e.payload));
    deliver('count', 1);
    unlisten();
    deliver('count', 2);
    expect(seen).toEqual([1]);
    expect(host.calls).toEqual([
      ['plugin:event|listen', { event: 'count' }],
      ['plugin:event|unlisten', { event: 'count', id: 41 }],
    ]);
  });

  it('does not listen when the host refuses', async () => {
    host.answers.set('plugin:event|listen', [new Refusal('event|listen: bad name')]);
    await expect(listen('bad name', () => undefined)).rejects.toBe('event|listen: bad name');
    expect(host.local.get('bad name')).toBeUndefined();
  });

  it('once hears one event', async () => {
    host.answers.set('plugin:event|listen', [1]);
    const seen: unknown[] = [];
    await once('ping', (e) => seen.push(e.payload));
    deliver('ping', 'a');
    deliver('ping', 'b');
    expect(seen).toEqual(['a']);
  });
});

describe('window', () => {
  it('acknowledges each close request before the handler may ask the user anything', async () => {
    const seen: string[] = [];
    const stop = onCloseRequested(() => seen.push(`handler after ${host.calls.map(([name]) => name).join(', ')}`));
    deliver('window-close-requested', { id: 4 });
    deliver('window-close-requested', { id: 5 });
    expect(seen).toEqual([
      'handler after plugin:window|acknowledge_close',
      'handler after plugin:window|acknowledge_close, plugin:window|acknowledge_close',
    ]);
    expect(host.calls.map(([, args]) => args)).toEqual([{ id: 4 }, { id: 5 }]);
    stop();
  });
});
