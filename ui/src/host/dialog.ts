// The dialog plug-in: the system's file dialogs and message boxes.
import { invoke } from './bridge';

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  multiple?: boolean;
  directory?: boolean;
  filters?: FileFilter[];
  defaultPath?: string;
  title?: string;
}

export interface SaveDialogOptions {
  filters?: FileFilter[];
  defaultPath?: string;
  title?: string;
}

export interface MessageOptions {
  title?: string;
  kind?: 'info' | 'warning' | 'error';
}

export interface AskOptions {
  title?: string;
  okLabel?: string;
  cancelLabel?: string;
}

/** The chosen path (paths with `multiple`), or null when cancelled. */
export function openDialog(options: OpenDialogOptions & { multiple: true }): Promise<string[] | null>;
export function openDialog(options?: OpenDialogOptions): Promise<string | null>;
export function openDialog(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>('plugin:dialog|open', options);
}

/** The chosen path, or null when cancelled. */
export function saveDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>('plugin:dialog|save', options);
}

export function messageDialog(message: string, options: MessageOptions = {}): Promise<void> {
  return invoke<void>('plugin:dialog|message', { message, ...options });
}

/** True for the yes answer. */
export function askDialog(message: string, options: AskOptions = {}): Promise<boolean> {
  return invoke<boolean>('plugin:dialog|ask', { message, ...options });
}

/** True for the ok answer. */
export function confirmDialog(message: string, options: AskOptions = {}): Promise<boolean> {
  return invoke<boolean>('plugin:dialog|confirm', { message, ...options });
}
