// The page's side of the host's file server, from which locators download firmware images.
import { invoke } from './bridge';

/** One local IPv4 address, as numbers: 192.168.1.23 is 3232235799, prefix 24 is 4294967040. */
export interface LocalAddr {
  ip: number;
  subnet_mask: number;
}

export interface HttpInfo {
  port: number;
  local_addrs: LocalAddr[];
}

/** Registers the file at `path` to be served as "/" + `filename`; rejects with "Error reading file". */
export async function addFile(filename: string, path: string): Promise<void> {
  await invoke('add_file', { filename, path });
}

/** The file server's port and the host's IPv4 addresses. */
export function getHttpInfo(): Promise<HttpInfo> {
  return invoke<HttpInfo>('get_http_info');
}
