// The page's side of the host's file server, from which locators download firmware images.
import { invoke } from './bridge';
import type { AddedFile, HttpInfo } from './commands';

export type { AddedFile, HttpInfo, LocalAddr } from './commands';

/**
 * Registers the file at `path` to be served as "/" + `filename` and answers its size and SHA-256;
 * rejects with "Error reading file".
 */
export function addFile(filename: string, path: string): Promise<AddedFile> {
  return invoke('add_file', { filename, path });
}

/** The file server's port and the host's IPv4 addresses. */
export function getHttpInfo(): Promise<HttpInfo> {
  return invoke('get_http_info');
}
