// Path text operations (POSIX rules, as in Node's path.posix) and the well-known directories.
import { invoke } from './bridge';

export type WellKnownDirectory =
  | 'home'
  | 'desktop'
  | 'document'
  | 'download'
  | 'audio'
  | 'picture'
  | 'public'
  | 'template'
  | 'video'
  | 'config'
  | 'data'
  | 'localData'
  | 'cache'
  | 'runtime'
  | 'temp'
  | 'appConfig'
  | 'appData'
  | 'appLocalData'
  | 'appCache'
  | 'appLog';

/** The directory's path, with `path` joined to it when given. */
export function resolveDirectory(directory: WellKnownDirectory, path?: string): Promise<string> {
  return invoke<string>('plugin:path|resolve_directory', path === undefined ? { directory } : { directory, path });
}

/** The user's documents folder (the home folder when the desktop names none). */
export const documentDir = (): Promise<string> => resolveDirectory('document');

export const join = (...paths: string[]): Promise<string> => invoke<string>('plugin:path|join', { paths });
export const resolve = (...paths: string[]): Promise<string> => invoke<string>('plugin:path|resolve', { paths });
export const normalize = (path: string): Promise<string> => invoke<string>('plugin:path|normalize', { path });
export const dirname = (path: string): Promise<string> => invoke<string>('plugin:path|dirname', { path });
export const extname = (path: string): Promise<string> => invoke<string>('plugin:path|extname', { path });
export const isAbsolute = (path: string): Promise<boolean> => invoke<boolean>('plugin:path|is_absolute', { path });
export function basename(path: string, ext?: string): Promise<string> {
  return invoke<string>('plugin:path|basename', ext === undefined ? { path } : { path, ext });
}
