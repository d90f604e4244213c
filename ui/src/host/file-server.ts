// The page's side of the host's file server, from which locators download firmware images.
import { invoke } from './bridge';
import type { HttpInfo } from './commands';

export type { HttpInfo, LocalAddr } from './commands';

/** Registers the file at `path` to be served as "/" + `filename`; rejects with "Error reading file". */
export async function addFile(filename: string, path: string): Promise<void> {
  await invoke('add_file', { filename, path });
}

/** The file server's port and the host's IPv4 addresses. */
export function getHttpInfo(): Promise<HttpInfo> {
  return invoke('get_http_info');
}
