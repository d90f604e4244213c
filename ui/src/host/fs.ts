// Read-only file access through the host. Only the application's own directories and the files
// and folders the user picked in a dialog (in this run or an earlier one) may be read; anything
// else is refused with an error that names the path. Paths must be absolute.
import { invoke } from './bridge';
import type { DirEntry } from './commands';

export type { DirEntry } from './commands';

export const exists = (path: string): Promise<boolean> => invoke('plugin:fs|exists', { path });

/** Creates a directory at the top of one of the application's own directories. */
export async function mkdir(path: string, options: { recursive?: boolean } = {}): Promise<void> {
  await invoke('plugin:fs|mkdir', { path, recursive: options.recursive ?? false });
}

/** The entries of a directory, sorted by name; links are reported, not followed. */
export const readDir = (path: string): Promise<DirEntry[]> => invoke('plugin:fs|read_dir', { path });

/** The file's bytes as base64 text, ready for a data URL without decoding. */
export const readFileBase64 = (path: string): Promise<string> => invoke('plugin:fs|read_file', { path });

export async function readFile(path: string): Promise<Uint8Array> {
  return decodeBase64(await readFileBase64(path));
}

export const readTextFile = (path: string): Promise<string> => invoke('plugin:fs|read_text_file', { path });

/** The file's lines, without their line ends, read from the host one at a time. */
export async function* readTextFileLines(path: string): AsyncGenerator<string, void, undefined> {
  const { id } = await invoke('plugin:fs|read_text_file_lines', { path });
  for (;;) {
    const next = await invoke('plugin:fs|read_text_file_lines_next', { id });
    if (next.done || next.line === null) return;
    yield next.line;
  }
}

export function decodeBase64(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
