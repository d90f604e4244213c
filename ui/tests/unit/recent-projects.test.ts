// The recent list against an in-memory store plug-in behind a mocked bridge.
import { beforeEach, describe, expect, it, vi } from 'vitest';

const store = vi.hoisted(() => ({
  file: undefined as Record<string, unknown> | undefined,
  data: {} as Record<string, unknown>,
  loads: 0,
  saves: 0,
  loadError: undefined as string | undefined,
}));

vi.mock('../../src/host/bridge', () => ({
  invoke: async (name: string, args: { key?: string; value?: unknown; defaults?: Record<string, unknown> }) => {
    switch (name) {
      case 'plugin:store|load':
        store.loads += 1;
        if (store.loadError) throw store.loadError;
        store.data = { ...args.defaults, ...store.file };
        return null;
      case 'plugin:store|get':
        return args.key! in store.data
          ? { value: store.data[args.key!], exists: true }
          : { value: null, exists: false };
      case 'plugin:store|set':
        store.data[args.key!] = args.value;
        return null;
      case 'plugin:store|save':
        store.saves += 1;
        store.file = structuredClone(store.data);
        return null;
      default:
        throw `unknown command ${name}`;
    }
  },
  listen: () => () => undefined,
}));

async function load() {
  const { RecentProjects } = await import('../../src/project/recent-projects');
  const refreshes = vi.fn();
  const list = new RecentProjects(refreshes);
  return {
    readRecentProjects: () => list.read(),
    addRecentProject: (path: string, drop?: string) => list.add(path, drop),
    refreshes,
  };
}

beforeEach(() => {
  store.file = undefined;
  store.data = {};
  store.loads = 0;
  store.saves = 0;
  store.loadError = undefined;
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

describe('recent projects', () => {
  it('reads an empty list from a store without one', async () => {
    const { readRecentProjects } = await load();
    expect(await readRecentProjects()).toEqual([]);
  });

  it.each<[string, unknown, string[]]>([
    ['a text', 'a.vt', []],
    ['an object', { 0: 'a.vt' }, []],
    ['a list with other values', ['a.vt', 3, null, 'b.vt'], ['a.vt', 'b.vt']],
  ])('reads only the paths of a list from a store holding %s', async (_, value, paths) => {
    store.file = { recentProjects: value };
    const { readRecentProjects } = await load();
    expect(await readRecentProjects()).toEqual(paths);
  });

  it('reads an empty list when the store cannot be loaded, and loads again later', async () => {
    store.loadError = 'store.json is not valid JSON';
    const { readRecentProjects } = await load();
    expect(await readRecentProjects()).toEqual([]);
    store.loadError = undefined;
    store.file = { recentProjects: ['a.vt'] };
    expect(await readRecentProjects()).toEqual(['a.vt']);
  });

  it('puts a path first without duplicates, saves the store and announces the change', async () => {
    store.file = { recentProjects: ['a.vt', 'b.vt', 'c.vt'] };
    const { addRecentProject, readRecentProjects, refreshes } = await load();
    await addRecentProject('c.vt');
    expect(await readRecentProjects()).toEqual(['c.vt', 'a.vt', 'b.vt']);
    expect(store.file).toEqual({ recentProjects: ['c.vt', 'a.vt', 'b.vt'] });
    expect(refreshes).toHaveBeenCalledTimes(1);
  });

  it('drops the old path of a project saved under a new name', async () => {
    store.file = { recentProjects: ['a.vt', 'c.vt'] };
    const { addRecentProject, readRecentProjects } = await load();
    await addRecentProject('b.vt', 'a.vt');
    expect(await readRecentProjects()).toEqual(['b.vt', 'c.vt']);
  });

  it('loads the store once per list', async () => {
    const { addRecentProject, readRecentProjects } = await load();
    await readRecentProjects();
    await addRecentProject('a.vt');
    await addRecentProject('b.vt');
    expect(await readRecentProjects()).toEqual(['b.vt', 'a.vt']);
    expect(store.loads).toBe(1);
    expect(store.saves).toBe(2);
  });
});
