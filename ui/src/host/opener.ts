// Hands things to the desktop: web, mail and phone addresses (http:, https:, mailto:, tel:) open
// in the default application; a file can be shown in its folder. Other addresses are refused.
import { invoke } from './bridge';

export async function openUrl(url: string): Promise<void> {
  await invoke('plugin:opener|open_url', { url });
}

export async function revealItemInDir(path: string): Promise<void> {
  await invoke('plugin:opener|reveal_item_in_dir', { path });
}
