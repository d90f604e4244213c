// The one web view ("main"): its place and size in the window, in device pixels.
import { invoke } from './bridge';

export interface WebviewInfo {
  label: string;
  windowLabel: string;
}

export const getAllWebviews = (): Promise<WebviewInfo[]> => invoke<WebviewInfo[]>('plugin:webview|get_all_webviews');
export const position = (): Promise<{ x: number; y: number }> => invoke('plugin:webview|webview_position');
export const size = (): Promise<{ width: number; height: number }> => invoke('plugin:webview|webview_size');

/** Testing builds only; other builds answer with an error. */
export async function toggleDevtools(): Promise<void> {
  await invoke('plugin:webview|internal_toggle_devtools');
}
