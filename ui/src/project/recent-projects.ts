// The recent-projects list: project file paths, most recent first, without duplicates, kept under
// "recentProjects" in the store "store.json". The store is loaded once per list. A store that
// cannot be read, or holds something other than a list of paths, reads as an empty list.

import { Store } from '../host/store';

const STORE_PATH = 'store.json';
const KEY = 'recentProjects';

function asPathList(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((p): p is string => typeof p === 'string') : [];
}

function removeFirst(list: string[], path: string): void {
  const at = list.indexOf(path);
  if (at >= 0) list.splice(at, 1);
}

export class RecentProjects {
  private loading: Promise<Store> | undefined;

  /** `onWritten` is called after every write of the list (the title bar rebuilds its submenu). */
  constructor(private readonly onWritten: () => void = () => undefined) {}

  private loadStore(): Promise<Store> {
    this.loading ??= Store.load(STORE_PATH, { defaults: { [KEY]: [] }, autoSave: false }).catch((e: unknown) => {
      // Let a later call try again: the failure may have been passing.
      this.loading = undefined;
      throw e;
    });
    return this.loading;
  }

  /** The list, most recent first; empty when the store has none or cannot be read. */
  async read(): Promise<string[]> {
    try {
      const store = await this.loadStore();
      return asPathList(await store.get(KEY));
    } catch (e) {
      console.error('recent projects could not be read', e);
      return [];
    }
  }

  /**
   * Puts `path` first, removing its earlier place and the path `drop` (a file saved under a new
   * name), writes the store and announces the change.
   */
  async add(path: string, drop = ''): Promise<void> {
    const store = await this.loadStore();
    const list = asPathList(await store.get(KEY));
    if (drop) removeFirst(list, drop);
    removeFirst(list, path);
    await store.set(KEY, [path, ...list]);
    await store.save();
    this.onWritten();
  }
}
