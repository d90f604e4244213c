// The key-value store plug-in: named JSON files in the application's data directory.
import { invoke, type JsonValue } from './bridge';

function store<T>(op: string, args: object): Promise<T> {
  return invoke<T>(`plugin:store|${op}`, args);
}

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
    await store<unknown>('load', { path, ...options });
    return new Store(path);
  }

  /** The value under `key`, or undefined when the store has none. */
  async get<T extends JsonValue = JsonValue>(key: string): Promise<T | undefined> {
    const answer = await store<{ value: JsonValue; exists: boolean } | null>('get', {
      path: this.path,
      key,
    });
    return answer?.exists ? (answer.value as T) : undefined;
  }

  set(key: string, value: JsonValue): Promise<void> {
    return store('set', { path: this.path, key, value });
  }

  has(key: string): Promise<boolean> {
    return store('has', { path: this.path, key });
  }

  delete(key: string): Promise<boolean> {
    return store('delete', { path: this.path, key });
  }

  clear(): Promise<void> {
    return store('clear', { path: this.path });
  }

  reset(): Promise<void> {
    return store('reset', { path: this.path });
  }

  reload(): Promise<void> {
    return store('reload', { path: this.path });
  }

  /** Writes the store to disk. */
  save(): Promise<void> {
    return store('save', { path: this.path });
  }

  keys(): Promise<string[]> {
    return store('keys', { path: this.path });
  }

  values(): Promise<JsonValue[]> {
    return store('values', { path: this.path });
  }

  entries(): Promise<Array<[string, JsonValue]>> {
    return store('entries', { path: this.path });
  }

  length(): Promise<number> {
    return store('length', { path: this.path });
  }
}
