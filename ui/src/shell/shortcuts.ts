// Shortcut keys as the command table writes them ("Ctrl+Shift+S": words joined by "+"), matched
// against key presses and turned into labels. "Ctrl" is the primary modifier, Command on macOS and
// Control elsewhere; "Delete" is the delete key, Backspace on macOS and Delete elsewhere.

import { isMacPlatform } from './platform';

export type ShortcutEvent =
  | 'SHORTCUT_UNDO'
  | 'SHORTCUT_REDO'
  | 'SHORTCUT_NEW'
  | 'SHORTCUT_OPEN'
  | 'SHORTCUT_SAVE'
  | 'SHORTCUT_SAVE_AS'
  | 'SHORTCUT_DELETE'
  | 'SHORTCUT_ZOOM_IN'
  | 'SHORTCUT_ZOOM_OUT';

/** The parts of a key press that the shortcuts look at. */
export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

interface ParsedKeys {
  /** A letter (either case matches), the delete key, or a key value compared as is. */
  key: string;
  /** Primary modifier held; false means neither Control nor Command. */
  primary: boolean;
  shift: boolean;
  alt: boolean;
}

const DELETE_KEY = '\u0000delete';

function parseKeys(keys: string): ParsedKeys {
  const parsed: ParsedKeys = { key: '', primary: false, shift: false, alt: false };
  for (const word of keys.split('+').map((w) => w.trim())) {
    const lower = word.toLowerCase();
    if (lower === 'ctrl' || lower === 'cmd') parsed.primary = true;
    else if (lower === 'shift') parsed.shift = true;
    else if (lower === 'alt') parsed.alt = true;
    else if (lower === 'delete') parsed.key = DELETE_KEY;
    else parsed.key = /^[a-z]$/i.test(word) ? lower : word;
  }
  // "Ctrl++" splits into empty words: the key is "+" itself.
  if (parsed.key === '' && keys.trim().endsWith('+')) parsed.key = '+';
  return parsed;
}

/**
 * True when `press` on `platform` is the shortcut `keys`: the primary modifier held as written
 * (Command without Control on macOS, Control without Command elsewhere; neither when the shortcut
 * has none), Shift and Alt exactly as written, and the key.
 */
export function matchesShortcut(keys: string, press: KeyPress, platform: string): boolean {
  const mac = isMacPlatform(platform);
  const wanted = parseKeys(keys);
  const primaryHeld = mac ? press.metaKey && !press.ctrlKey : press.ctrlKey && !press.metaKey;
  const noModifier = !press.ctrlKey && !press.metaKey;
  if (wanted.primary ? !primaryHeld : !noModifier) return false;
  if (press.shiftKey !== wanted.shift || press.altKey !== wanted.alt) return false;
  if (wanted.key === DELETE_KEY) return press.key === (mac ? 'Backspace' : 'Delete');
  if (/^[a-z]$/.test(wanted.key)) return press.key.toLowerCase() === wanted.key;
  return press.key === wanted.key;
}

/**
 * A shortcut label: "Ctrl+Shift+S" reads "⇧ ⌘ S" on macOS and "SHIFT + CTRL + S" elsewhere when
 * Control stands for the primary modifier (`ctrlIsPrimary`).
 */
export function formatShortcut(platform: string, shortcut: string, ctrlIsPrimary: boolean): string {
  let control = false;
  let command = false;
  let shift = false;
  let alt = false;
  let key = '';
  for (const word of shortcut.split('+').map((w) => w.trim())) {
    switch (word.toLowerCase()) {
      case 'cmd':
        command = true;
        break;
      case 'ctrl':
        if (ctrlIsPrimary) command = true;
        else control = true;
        break;
      case 'shift':
        shift = true;
        break;
      case 'alt':
        alt = true;
        break;
      default:
        key += word;
    }
  }
  if (isMacPlatform(platform)) {
    const symbols = [control && '⌃', shift && '⇧', alt && '⌥', command && '⌘'].filter(Boolean);
    return [...symbols, key].join(' ');
  }
  const words = [shift && 'SHIFT', alt && 'ALT', (control || command) && 'CTRL'].filter(Boolean);
  return [...words, key].join(' + ');
}
