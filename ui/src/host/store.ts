// The key-value store plug-in: named JSON files in the application's data directory.
import { invoke } from './bridge';
import type { JsonValue } from './json';

export interface LoadOptions {
  /** Values answered for keys the file does not hold. */
  defaults?: Record<string, JsonValue>;
  /** Write to disk after every change; off means only `save` writes. */
  autoSave?: boolean;
}

/** One store file, e.g. "store.json". */
export class Store {
  constructor(readonly path: string) {}

  /** Opens the file (or starts it empty) with the given options. */
  static async load(path: string, options: LoadOptions = {}): Promise<Store> {
    await invoke('plugin:store|load', { path, ...options });
    return new Store(path);
  }

  /** The value under `key`, or undefined when the store has none. */
  async get<T extends JsonValue = JsonValue>(key: string): Promise<T | undefined> {
    const answer = await invoke('plugin:store|get', { path: this.path, key });
    return answer?.exists ? (answer.value as T) : undefined;
  }

  async set(key: string, value: JsonValue): Promise<void> {
    await invoke('plugin:store|set', { path: this.path, key, value });
  }

  has(key: string): Promise<boolean> {
    return invoke('plugin:store|has', { path: this.path, key });
  }

  delete(key: string): Promise<boolean> {
    return invoke('plugin:store|delete', { path: this.path, key });
  }

  async clear(): Promise<void> {
    await invoke('plugin:store|clear', { path: this.path });
  }

  async reset(): Promise<void> {
    await invoke('plugin:store|reset', { path: this.path });
  }

  async reload(): Promise<void> {
    await invoke('plugin:store|reload', { path: this.path });
  }

  /** Writes the store to disk. */
  async save(): Promise<void> {
    await invoke('plugin:store|save', { path: this.path });
  }

  keys(): Promise<string[]> {
    return invoke('plugin:store|keys', { path: this.path });
  }

  values(): Promise<JsonValue[]> {
    return invoke('plugin:store|values', { path: this.path });
  }

  entries(): Promise<Array<[string, JsonValue]>> {
    return invoke('plugin:store|entries', { path: this.path });
  }

  length(): Promise<number> {
    return invoke('plugin:store|length', { path: this.path });
  }
}
