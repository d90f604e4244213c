// The dialog plug-in: the system's file dialogs and message boxes.
import { invoke } from './bridge';
import type { AskOptions, MessageOptions, OpenDialogOptions, SaveDialogOptions } from './commands';

export type { AskOptions, FileFilter, MessageOptions, OpenDialogOptions, SaveDialogOptions } from './commands';

/** The chosen path (paths with `multiple`), or null when cancelled. */
export function openDialog(options: OpenDialogOptions & { multiple: true }): Promise<string[] | null>;
export function openDialog(options?: OpenDialogOptions): Promise<string | null>;
export function openDialog(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke('plugin:dialog|open', options);
}

/** The chosen path, or null when cancelled. */
export function saveDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke('plugin:dialog|save', options);
}

export async function messageDialog(message: string, options: MessageOptions = {}): Promise<void> {
  await invoke('plugin:dialog|message', { message, ...options });
}

/** True for the yes answer. */
export function askDialog(message: string, options: AskOptions = {}): Promise<boolean> {
  return invoke('plugin:dialog|ask', { message, ...options });
}

/** True for the ok answer. */
export function confirmDialog(message: string, options: AskOptions = {}): Promise<boolean> {
  return invoke('plugin:dialog|confirm', { message, ...options });
}
