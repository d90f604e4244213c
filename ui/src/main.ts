// Start-up of the page: the platform, localisation, the elements, the frame, then, once the
// document is ready, the button routing and the pages that stand on the frame.

import { registerComponents } from './components/register';
import { connectHost } from './host/bridge';
import { DICTIONARY } from './i18n/dictionary';
import { KwI18n } from './i18n/kw-i18n';
import { LANGUAGES } from './i18n/languages';
import { startEditor } from './editor/start';
import { installEditHandlers } from './shell/edit-handlers';
import { buildAxesButtons } from './shell/frame/axes';
import { buildSidebar } from './shell/frame/sidebar';
import { buildSidebarDrawer } from './shell/frame/sidebar-drawer';
import { buildStatusBar } from './shell/frame/statusbar';
import { buildTitleBar } from './shell/frame/titlebar';
import { loadCurrentPlatform } from './shell/platform';
import { attachButtonRouting } from './shell/routing';
import { installShortcutKeys } from './shell/shortcuts';

function documentReady(): Promise<void> {
  if (document.readyState !== 'loading') return Promise.resolve();
  return new Promise((resolve) => document.addEventListener('DOMContentLoaded', () => resolve(), { once: true }));
}

async function start(): Promise<void> {
  connectHost();
  await loadCurrentPlatform();
  KwI18n.init(LANGUAGES, DICTIONARY);
  KwI18n.register();
  registerComponents();

  buildTitleBar();
  buildSidebar();
  buildStatusBar();
  buildSidebarDrawer();
  installEditHandlers();
  installShortcutKeys();
  buildAxesButtons();

  await documentReady();
  attachButtonRouting(document);
  await startEditor();
  // Lets tests and automation know that the frame is built and routed.
  document.documentElement.dataset['started'] = 'true';
}

start().catch((e: unknown) => console.error('start-up failed', e));
