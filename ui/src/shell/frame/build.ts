// Builds the frame of an application, in the start-up order: window buttons and title bar,
// sidebar, status bar, sidebar drawer, the edit handlers, the shortcut keys and the axes buttons.

import type { App } from '../app';
import { installShortcutHandlers } from '../shortcut-handlers';
import { installShortcutKeys } from '../shortcut-keys';
import { buildAxesButtons } from './axes';
import { buildSidebar, buildSidebarDrawer } from './sidebar';
import { buildStatusBar } from './statusbar';
import { buildTitleBar } from './titlebar';

export function buildFrame(app: App): void {
  buildTitleBar(app);
  buildSidebar(app);
  buildStatusBar(app);
  buildSidebarDrawer(app);
  installShortcutHandlers(app);
  installShortcutKeys(app);
  buildAxesButtons(app);
}
