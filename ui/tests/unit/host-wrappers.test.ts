// The wrappers that do more than pass arguments on: base64 file bytes, line-by-line reading and
// event listeners that the host checks. The bridge is replaced by a recording fake.
import { beforeEach, describe, expect, it, vi } from 'vitest';

class Refusal {
  constructor(readonly text: string) {}
}

const host = vi.hoisted(() => ({
  calls: [] as Array<[string, unknown]>,
  answers: new Map<string, unknown[]>(),
  local: new Map<string, Set<(e: { event: string; payload: unknown }) => void>>(),
}));

vi.mock('../../src/host/bridge', () => ({
  invoke: async (name: string, args: unknown) => {
    host.calls.push([name, args]);
    const queue = host.answers.get(name) ?? [];
    const answer = queue.length > 1 ? queue.shift() : queue[0];
    if (answer instanceof Refusal) throw answer.text;
    return answer;
  },
  listen: (event: string, fn: (e: { event: string; payload: unknown }) => void) => {
    const set = host.local.get(event) ?? new Set();
    host.local.set(event, set.add(fn));
    return () => set.delete(fn);
  },
}));

const { decodeBase64, readFile, readTextFileLines } = await import('../../src/host/fs');
const { listen, once } = await import('../../src/host/event');

function deliver(event: string, payload: unknown): void {
  for (const fn of [...(host.local.get(event) ?? [])]) fn({ event, payload });
}

beforeEach(() => {
  host.calls = [];
  host.answers.clear();
  host.local.clear();
});

describe('fs', () => {
  it('decodes the base64 answer into the exact bytes', async () => {
    host.answers.set('plugin:fs|read_file', ['AP8QgA==']);
    expect([...(await readFile('/p/a.bin'))]).toEqual([0x00, 0xff, 0x10, 0x80]);
    expect(decodeBase64('')).toEqual(new Uint8Array());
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
