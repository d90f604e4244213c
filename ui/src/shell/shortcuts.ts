// Keyboard shortcuts: one document-wide key listener turns key combinations into the shortcut
// events of the bus, and `formatShortcut` writes the labels of the application menu. The primary
// modifier is Command on macOS and Control elsewhere; the delete key is Backspace on macOS and
// Delete elsewhere.

import { bus } from './event-bus';
import { currentPlatform, isMacPlatform } from './platform';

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

interface Shortcut {
  /** The key: a letter (either case) or a key value. */
  key: string;
  /** Primary modifier held; false means neither Control nor Command. */
  primary: boolean;
  shift: boolean;
  event: ShortcutEvent;
}

const DELETE_KEY = '\u0000delete';

// Tried in order; the first match wins.
const SHORTCUTS: readonly Shortcut[] = [
  { key: 'z', primary: true, shift: false, event: 'SHORTCUT_UNDO' },
  { key: 'z', primary: true, shift: true, event: 'SHORTCUT_REDO' },
  { key: 'n', primary: true, shift: false, event: 'SHORTCUT_NEW' },
  { key: 'o', primary: true, shift: false, event: 'SHORTCUT_OPEN' },
  { key: 's', primary: true, shift: false, event: 'SHORTCUT_SAVE' },
  { key: 's', primary: true, shift: true, event: 'SHORTCUT_SAVE_AS' },
  { key: DELETE_KEY, primary: false, shift: false, event: 'SHORTCUT_DELETE' },
  { key: '=', primary: true, shift: false, event: 'SHORTCUT_ZOOM_IN' },
  { key: '-', primary: true, shift: false, event: 'SHORTCUT_ZOOM_OUT' },
];

function keyMatches(wanted: string, press: KeyPress, mac: boolean): boolean {
  if (wanted === DELETE_KEY) return press.key === (mac ? 'Backspace' : 'Delete');
  if (/^[a-z]$/.test(wanted)) return press.key.toLowerCase() === wanted;
  return press.key === wanted;
}

/** The shortcut event of a key press on `platform`, if any. */
export function shortcutFor(press: KeyPress, platform: string): ShortcutEvent | undefined {
  const mac = isMacPlatform(platform);
  const primaryHeld = mac ? press.metaKey && !press.ctrlKey : press.ctrlKey && !press.metaKey;
  const noModifier = !press.ctrlKey && !press.metaKey;
  for (const shortcut of SHORTCUTS) {
    if (shortcut.primary ? !primaryHeld : !noModifier) continue;
    if (press.shiftKey !== shortcut.shift || press.altKey) continue;
    if (keyMatches(shortcut.key, press, mac)) return shortcut.event;
  }
  return undefined;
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

/** Installs the document-wide key listener (the platform is read once, now). */
export function installShortcutKeys(): void {
  const platform = currentPlatform();
  document.addEventListener('keydown', (event) => {
    const shortcut = shortcutFor(event, platform);
    if (shortcut) bus.emit(shortcut);
  });
}
