// The dialog plug-in: the system's file dialogs.
import { invoke } from './bridge';
import type { OpenDialogOptions, SaveDialogOptions } from './commands';

export type { FileFilter, OpenDialogOptions, SaveDialogOptions } from './commands';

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
