// The one table of user commands. Each command is declared once: the button id it answers to, its
// label, its shortcut keys, its place in the application menu, whether it is enabled now and what
// it runs. The routing, the shortcut keys, the application menu and the title-bar buttons all
// read it; `commands.ts` holds the program's own table.

import type { MessageKey } from '../i18n/message-keys';
import { matchesShortcut, type KeyPress, type ShortcutEvent } from './shortcuts';

/** Where an entry stands in the application menu: above the Open Recent row, or at the end. */
export type MenuSection = 'open' | 'save';

export interface CommandShortcut {
  /** Words joined by "+" ("Ctrl+Shift+S"); "Ctrl" is the primary modifier, "Delete" the delete key. */
  keys: string;
  /**
   * The bus event the key emits; its listeners run the action (the frame's own listener runs
   * `run`). Without one, the key runs the command itself.
   */
  event?: ShortcutEvent;
  /** Show the command's button pressed for a moment when the key runs it. */
  pressButton?: boolean;
  /**
   * While a text field has the focus: "field" leaves the key to the field (its own undo), "commit"
   * first commits what was typed there, then runs the command. Without it the key runs as anywhere.
   */
  inTextField?: 'field' | 'commit';
}

export interface Command<Context> {
  /** The id of the buttons that run it (the same id may stand on several buttons). */
  id: string;
  /** The menu entry's text. */
  label?: MessageKey;
  shortcut?: CommandShortcut;
  /** The menu entry's place; no entry without one. */
  menu?: MenuSection;
  /** Whether it may run now; always when absent. */
  enabled?: (context: Context) => boolean;
  /**
   * The action, given the pressed button when a button ran it. Absent for a command whose
   * shortcut event is answered elsewhere (deleting the selection belongs to the editor).
   */
  run?: (context: Context, button?: HTMLElement) => void;
}

export class CommandTable<Context> {
  private readonly byId = new Map<string, Command<Context>>();

  constructor(private readonly commands: readonly Command<Context>[]) {
    for (const command of commands) {
      if (this.byId.has(command.id)) throw new Error(`the command ${command.id} is declared twice`);
      this.byId.set(command.id, command);
    }
  }

  /** Every command, in table order. */
  all(): readonly Command<Context>[] {
    return this.commands;
  }

  get(id: string): Command<Context> | undefined {
    return this.byId.get(id);
  }

  /** The first command, in table order, whose shortcut is the key press on `platform`. */
  forKey(press: KeyPress, platform: string): Command<Context> | undefined {
    return this.commands.find((c) => c.shortcut !== undefined && matchesShortcut(c.shortcut.keys, press, platform));
  }

  /** The menu entries of a section, in table order. */
  inMenu(section: MenuSection): Command<Context>[] {
    return this.commands.filter((c) => c.menu === section);
  }
}

/** True unless the command says it may not run now. */
export function isEnabled<Context>(command: Command<Context>, context: Context): boolean {
  return command.enabled?.(context) ?? true;
}
