// Read-only file access through the host. Only the application's own directories and the files
// and folders the user picked in a dialog (in this run or an earlier one) may be read; anything
// else is refused with an error that names the path. Paths must be absolute.
import { invoke, invokeBulk } from './bridge';

// The host reads the file off its UI thread and hands the bytes over as they are.
const readBytes = (path: string): Promise<ArrayBuffer> => invokeBulk<ArrayBuffer>('plugin:fs|read_file', { path });

export async function readFile(path: string): Promise<Uint8Array> {
  return new Uint8Array(await readBytes(path));
}

/**
 * The file as a base64 data URL (for pictures), built by the browser outside the page's script:
 * a large picture never blocks the page while it is encoded.
 */
export async function readFileDataUrl(path: string, mediaType = 'application/octet-stream'): Promise<string> {
  const blob = new Blob([await readBytes(path)], { type: mediaType });
  return new Promise<string>((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as string);
    reader.onerror = () => reject(reader.error?.message ?? `cannot read ${path}`);
    reader.readAsDataURL(blob);
  });
}

/**
 * The open project's file as stored, wherever it lies. The host reads only the file the page last
 * opened or saved through it, and refuses any other path.
 */
export async function readProjectFile(path: string): Promise<Uint8Array<ArrayBuffer>> {
  return new Uint8Array(await invokeBulk<ArrayBuffer>('read_project_file', { path }));
}


/** The file's lines, without their line ends, read from the host one at a time. */
export async function* readTextFileLines(path: string): AsyncGenerator<string, void, undefined> {
  const { id } = await invoke('plugin:fs|read_text_file_lines', { path });
  for (;;) {
    const next = await invoke('plugin:fs|read_text_file_lines_next', { id });
    if (next.done || next.line === null) return;
    yield next.line;
  }
}
