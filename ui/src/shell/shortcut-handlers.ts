// The listeners of the shortcut events: each runs its command, the same action as the command's
// button or menu entry. Undo and redo run only while their button is enabled and show it pressed
// for 100 ms. Deleting the selection and applying property changes belong to the editor, which
// listens for `SHORTCUT_DELETE` and `TITLEBAR_EDIT_CHANGE` itself.

import type { App } from './app';

const PRESS_MS = 100;

export function installShortcutHandlers(app: App): void {
  const pressTimers = new Map<HTMLElement, number>();
  // The pressed look is added, a pending removal cancelled, the action run, and a new timer set.
  const pressAndRun = (button: HTMLButtonElement | null, action: () => void): void => {
    if (!button || button.disabled) return;
    button.classList.add('active');
    clearTimeout(pressTimers.get(button));
    action();
    pressTimers.set(
      button,
      window.setTimeout(() => button.classList.remove('active'), PRESS_MS),
    );
  };
  app.own(() => pressTimers.forEach((timer) => clearTimeout(timer)));

  for (const command of app.commands.all()) {
    const { shortcut, run } = command;
    if (!shortcut?.event || !run) continue;
    app.bus.on(shortcut.event, () => {
      if (shortcut.pressButton) {
        pressAndRun(app.root.querySelector<HTMLButtonElement>(`button#${command.id}`), () => run(app));
      } else {
        run(app);
      }
    });
  }
}
