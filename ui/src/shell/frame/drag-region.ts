// The title bar as the window's drag region: pressing on the bar itself (not on anything inside
// it) and moving starts moving the window; a double click there maximises or restores it. The
// move starts on the first pointer move with the button held, not on the press, so that a double
// click still reaches the page.

import { startDraggingWindow } from '../../host/window';
import type { App } from '../app';
import { toggleMaximised } from './window-buttons';

export function installDragRegion(app: App, titlebar: HTMLElement): void {
  let pressed = false;

  titlebar.addEventListener('mousedown', (event) => {
    pressed = event.button === 0 && event.target === titlebar;
  });
  app.listen(document, 'mousemove', (event) => {
    if (!pressed) return;
    pressed = false;
    if ((event.buttons & 1) === 0) return;
    startDraggingWindow().catch((e: unknown) => console.error('moving the window failed', e));
  });
  app.listen(document, 'mouseup', () => {
    pressed = false;
  });
  titlebar.addEventListener('dblclick', (event) => {
    if (event.target === titlebar) void toggleMaximised();
  });
}
