// The document-wide key listener: a key press that is a command's shortcut emits the command's
// shortcut event (or, for a command without one, runs it). It never suppresses the key's own
// action. While a text field has the focus, undo and redo belong to the field, and the commands
// that save or replace the project first commit what was typed there; deleting the selection
// checks the focus itself.

import type { App } from './app';
import { isEnabled } from './command-table';

/** The text field a key press goes to, if it goes to one. */
function textFieldOf(target: EventTarget | null): HTMLElement | undefined {
  if (!(target instanceof HTMLElement)) return undefined;
  if (target instanceof HTMLTextAreaElement || target.isContentEditable) return target;
  if (target instanceof HTMLInputElement && !['checkbox', 'radio', 'button', 'submit', 'range', 'file'].includes(target.type)) return target;
  return undefined;
}

export function installShortcutKeys(app: App): void {
  app.listen(document, 'keydown', (event) => {
    const command = app.commands.forKey(event, app.currentPlatform);
    if (!command?.shortcut) return;
    const field = textFieldOf(event.target);
    if (field && command.shortcut.inTextField === 'field') return;
    // A property field commits what was typed when it loses the focus.
    if (field && command.shortcut.inTextField === 'commit') field.blur();
    if (command.shortcut.event) app.bus.emit(command.shortcut.event);
    else if (isEnabled(command, app)) command.run?.(app);
  });
}
