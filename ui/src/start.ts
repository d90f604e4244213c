// Start-up of the page: the platform, localisation, the elements, the application object and its
// frame, then, once the document is ready, the button routing and the pages that stand on the
// frame.

import { registerComponents } from './components/register';
import { buildDevicePages } from './devices/setup';
import { buildDeployPage } from './deploy/install';
import { connectHost } from './host/bridge';
import { DICTIONARY } from './i18n/dictionary';
import { KwI18n } from './i18n/kw-i18n';
import { LANGUAGES } from './i18n/languages';
import { setLocatorMacs } from './editor/locator-macs';
import { editorProject, startEditor } from './editor/start';
import { App } from './shell/app';
import { COMMANDS } from './shell/commands';
import { buildFrame } from './shell/frame/build';
import { loadCurrentPlatform, loadSystemLocale } from './shell/platform';
import { attachButtonRouting } from './shell/routing';
import { installReport } from './report/install';
import { inventory } from './devices/inventory';

function documentReady(): Promise<void> {
  if (document.readyState !== 'loading') return Promise.resolve();
  return new Promise((resolve) => document.addEventListener('DOMContentLoaded', () => resolve(), { once: true }));
}

/** Starts the page and answers its application object. */
export async function start(): Promise<App> {
  connectHost();
  const [platform, systemLocale] = await Promise.all([loadCurrentPlatform(), loadSystemLocale()]);
  KwI18n.init(LANGUAGES, DICTIONARY, undefined, systemLocale);
  KwI18n.register();
  registerComponents();

  const app = new App({ platform, commands: COMMANDS });
  buildFrame(app);

  await documentReady();
  attachButtonRouting(app);
  const devices = buildDevicePages(app, async (items) => {
    const project = editorProject(app);
    if (project) await setLocatorMacs(project, items);
  });
  installReport(app, () => inventory(devices.locators.table));
  buildDeployPage(app);
  if (__VANTOR_TEST_HOOKS__) exposeToEndToEndTests(app);
  await startEditor(app);
  // Lets tests and automation know that the frame is built and routed.
  document.documentElement.dataset['started'] = 'true';
  if (__VANTOR_TEST_HOOKS__) reportStarted();
  return app;
}

function exposeToEndToEndTests(app: App): void {
  const w = window as unknown as { __vantorTest?: Record<string, unknown> };
  if (w.__vantorTest) w.__vantorTest['app'] = app;
}

/** Testing builds tell the host that the page has started, and how long after its navigation began. */
function reportStarted(): void {
  const test = (window as unknown as { __vantorTest?: { invoke(name: string, args: object): Promise<unknown> } })
    .__vantorTest;
  test?.invoke('plugin:test|started', { pageMs: performance.now() }).catch(() => undefined);
}
