import { describe, expect, it } from 'vitest';
import { CommandTable } from '../../src/shell/command-table';
import { COMMANDS } from '../../src/shell/commands';
import { formatShortcut, type KeyPress } from '../../src/shell/shortcuts';

const table = new CommandTable(COMMANDS);
/** The shortcut event the program's command table gives a key press. */
const shortcutFor = (press: KeyPress, platform: string) => table.forKey(press, platform)?.shortcut?.event;

function press(key: string, modifiers: string = ''): KeyPress {
  const has = (m: string) => modifiers.split('+').includes(m);
  return { key, ctrlKey: has('ctrl'), metaKey: has('cmd'), shiftKey: has('shift'), altKey: has('alt') };
}

describe('shortcut keys', () => {
  it.each<[string, KeyPress, string | undefined]>([
    ['Command-Z undoes', press('z', 'cmd'), 'SHORTCUT_UNDO'],
    ['Control-Z does nothing', press('z', 'ctrl'), undefined],
    ['Command-Control-Z does nothing', press('z', 'cmd+ctrl'), undefined],
    ['Command-Shift-Z redoes', press('Z', 'cmd+shift'), 'SHORTCUT_REDO'],
    ['Command-N starts a new project', press('n', 'cmd'), 'SHORTCUT_NEW'],
    ['Command-O opens', press('o', 'cmd'), 'SHORTCUT_OPEN'],
    ['Command-S saves', press('s', 'cmd'), 'SHORTCUT_SAVE'],
    ['Command-Shift-S saves as', press('S', 'cmd+shift'), 'SHORTCUT_SAVE_AS'],
    ['Backspace deletes', press('Backspace'), 'SHORTCUT_DELETE'],
    ['Delete does not delete', press('Delete'), undefined],
    ['Command-Backspace does not delete', press('Backspace', 'cmd'), undefined],
    ['Command-= zooms in', press('=', 'cmd'), 'SHORTCUT_ZOOM_IN'],
    ['Command-Shift-= (a "+") does not zoom', press('+', 'cmd+shift'), undefined],
    ['Command-- zooms out', press('-', 'cmd'), 'SHORTCUT_ZOOM_OUT'],
    ['Command-Alt-Z does nothing', press('Ω', 'cmd+alt'), undefined],
    ['a plain letter does nothing', press('z'), undefined],
  ])('macOS: %s', (_, keys, event) => {
    expect(shortcutFor(keys, 'macos')).toBe(event);
  });

  it.each<[string, KeyPress, string | undefined]>([
    ['Control-Z undoes', press('z', 'ctrl'), 'SHORTCUT_UNDO'],
    ['Command-Z does nothing', press('z', 'cmd'), undefined],
    ['Control-Shift-Z redoes', press('Z', 'ctrl+shift'), 'SHORTCUT_REDO'],
    ['Control-N starts a new project', press('n', 'ctrl'), 'SHORTCUT_NEW'],
    ['Control-O opens', press('O', 'ctrl'), 'SHORTCUT_OPEN'],
    ['Control-Shift-S saves as', press('S', 'ctrl+shift'), 'SHORTCUT_SAVE_AS'],
    ['Delete deletes', press('Delete'), 'SHORTCUT_DELETE'],
    ['Shift-Delete deletes nothing', press('Delete', 'shift'), undefined],
    ['Control-Delete deletes nothing', press('Delete', 'ctrl'), undefined],
    ['Backspace deletes nothing', press('Backspace'), undefined],
    ['Control-= zooms in', press('=', 'ctrl'), 'SHORTCUT_ZOOM_IN'],
    ['Control-Alt-S does nothing', press('s', 'ctrl+alt'), undefined],
  ])('elsewhere: %s', (_, keys, event) => {
    expect(shortcutFor(keys, 'linux')).toBe(event);
  });
});

describe('formatShortcut', () => {
  it.each([
    ['macos', 'Ctrl+N', true, '⌘ N'],
    ['macos', 'Ctrl+Shift+S', true, '⇧ ⌘ S'],
    ['macos', 'Ctrl+Alt+Shift+Cmd+K', false, '⌃ ⇧ ⌥ ⌘ K'],
    ['linux', 'Ctrl+N', true, 'CTRL + N'],
    ['linux', 'Ctrl+Shift+S', true, 'SHIFT + CTRL + S'],
    ['windows', ' ctrl + alt + shift + Del ', false, 'SHIFT + ALT + CTRL + Del'],
    ['linux', 'Cmd+O', false, 'CTRL + O'],
  ])('%s: "%s" reads "%s"', (platform, shortcut, primary, label) => {
    expect(formatShortcut(platform, shortcut, primary)).toBe(label);
  });
});
