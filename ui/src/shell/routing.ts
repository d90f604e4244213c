// The button routing: every button of the frame whose id names a command runs that command when
// pressed (the same id may stand on several buttons). It is attached once, when the document is
// ready, to every button that exists then; buttons made later carry their own handlers.

import type { App } from './app';

/** Gives every routed button under `root` (the application's root by default) its command. */
export function attachButtonRouting(app: App, root: ParentNode = app.root): void {
  for (const button of root.querySelectorAll<HTMLElement>('button[id]')) {
    const run = app.commands.get(button.id)?.run;
    if (run) button.addEventListener('click', () => run(app, button));
  }
}
