// The recent-projects list: project file paths, most recent first, without duplicates, kept under
// "recentProjects" in the store "store.json". The store is loaded once per run. A store that cannot
// be read, or holds something other than a list of paths, reads as an empty list.

import { Store } from '../host/store';
import { bus } from '../shell/event-bus';

const STORE_PATH = 'store.json';
const KEY = 'recentProjects';

let loading: Promise<Store> | undefined;

function loadStore(): Promise<Store> {
  loading ??= Store.load(STORE_PATH, { defaults: { [KEY]: [] }, autoSave: false }).catch(
    (e: unknown) => {
      // Let a later call try again: the failure may have been passing.
      loading = undefined;
      throw e;
    },
  );
  return loading;
}

function asPathList(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((p): p is string => typeof p === 'string') : [];
}

/** The list, most recent first; empty when the store has none or cannot be read. */
export async function readRecentProjects(): Promise<string[]> {
  try {
    const store = await loadStore();
    return asPathList(await store.get(KEY));
  } catch (e) {
    console.error('recent projects could not be read', e);
    return [];
  }
}

/**
 * Puts `path` first, removing its earlier place and the path `drop` (a file saved under a new
 * name), writes the store and tells the title bar.
 */
export async function addRecentProject(path: string, drop = ''): Promise<void> {
  const store = await loadStore();
  const list = asPathList(await store.get(KEY));
  if (drop) removeFirst(list, drop);
  removeFirst(list, path);
  await store.set(KEY, [path, ...list]);
  await store.save();
  bus.emit('TITLEBAR_REFRESH_RECENT_PROJECTS');
}

function removeFirst(list: string[], path: string): void {
  const at = list.indexOf(path);
  if (at >= 0) list.splice(at, 1);
}

