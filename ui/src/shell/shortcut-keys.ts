// The document-wide key listener: a key press that is a command's shortcut emits the command's
// shortcut event (or, for a command without one, runs it). It neither suppresses the key's own
// action nor looks at the focus; only deleting the selection does.

import type { App } from './app';
import { isEnabled } from './command-table';

export function installShortcutKeys(app: App): void {
  app.listen(document, 'keydown', (event) => {
    const command = app.commands.forKey(event, app.currentPlatform);
    if (!command?.shortcut) return;
    if (command.shortcut.event) app.bus.emit(command.shortcut.event);
    else if (isEnabled(command, app)) command.run?.(app);
  });
}
