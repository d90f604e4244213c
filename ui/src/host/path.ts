// Joining paths (POSIX rules, as in Node's path.posix) and the well-known directories.
import { invoke } from './bridge';
import type { WellKnownDirectory } from './commands';

export type { WellKnownDirectory } from './commands';

/** The directory's path, with `path` joined to it when given. */
export function resolveDirectory(directory: WellKnownDirectory, path?: string): Promise<string> {
  return invoke('plugin:path|resolve_directory', path === undefined ? { directory } : { directory, path });
}

/** The user's documents folder (the home folder when the desktop names none). */
export const documentDir = (): Promise<string> => resolveDirectory('document');

export const join = (...paths: string[]): Promise<string> => invoke('plugin:path|join', { paths });
