// The one web view ("main"): its place and size in the window, in device pixels.
import { invoke } from './bridge';
import type { WebviewInfo } from './commands';

export type { WebviewInfo } from './commands';

export const getAllWebviews = (): Promise<WebviewInfo[]> => invoke('plugin:webview|get_all_webviews');
export const position = (): Promise<{ x: number; y: number }> => invoke('plugin:webview|webview_position');
export const size = (): Promise<{ width: number; height: number }> => invoke('plugin:webview|webview_size');

/** Testing builds only; other builds answer with an error. */
export async function toggleDevtools(): Promise<void> {
  await invoke('plugin:webview|internal_toggle_devtools');
}
