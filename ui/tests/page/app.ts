// Opening the page in Debian's Chromium with the fake host, and typed access to what the page
// exposes to the tests.

import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, inject } from 'vitest';
import type { HistoryItem } from '../../src/project/history-items';
import type { Harness } from './harness';

export const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export function launchBrowser(): Promise<Browser> {
  return chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS });
}

export interface FakeHostConfig {
  platform?: string;
  /** The system locale the os plug-in answers (none when absent, as in the C locale). */
  locale?: string;
  /** Store files by name, e.g. { 'store.json': { recentProjects: [...] } }. */
  stores?: Record<string, Record<string, unknown>>;
  /** Every store load fails with this error. */
  storeError?: string;
  dialogs?: { open?: Array<string | null>; save?: Array<string | null> };
  /** Files the fs plug-in reads: absolute path → base64 bytes. */
  fsFiles?: Record<string, string>;
  maximized?: boolean;
  /** Project files by path: the document text `open_vt` answers. */
  vtFiles?: Record<string, string>;
  /** Every `save_vt` fails with this error. */
  saveVtError?: string;
  /** Paths that `add_file` fails to read. */
  unreadable?: string[];
  /** Byte counts `add_file` reports by path (1024 for others); its SHA-256 is always "ab" × 32. */
  imageSizes?: Record<string, number>;
  httpPort?: number;
  udpPort?: number;
  /** The project file named on the command line. */
  startProjectPath?: string;
  /** "Export CSV..." fails with this error, or is cancelled. */
  exportError?: string;
  exportCancelled?: boolean;
  /** Recovery files left by earlier runs, with the document text each holds. */
  leftWork?: Array<{ id: string; saved_at: number; file_path: string | null; text: string }>;
  /** Names `list_recovery` reports as set aside. */
  setAside?: string[];
}

export interface FakeHost {
  calls: Array<{ name: string; args: Record<string, unknown> }>;
  state: {
    maximized: boolean;
    minimized: boolean;
    closed: boolean;
    interceptClose: boolean;
    dragging: number;
    ready?: boolean;
    /** Broadcasts fail as they do before the host has bound its UDP socket. */
    udpUnbound?: boolean;
  };
  emit(event: string, payload: unknown): void;
  fsFiles: Record<string, string>;
  answers: { open: Array<string | null>; save: Array<string | null> };
  /** Project files by path, as `save_vt` left them. */
  vtFiles: Map<string, string>;
  /** Recovery files still left, and what this run wrote last (null when none or discarded). */
  recovery: { left: Array<{ id: string }>; own: { data: string; filePath: string | null } | null };
}

/** The page's window as the tests see it. */
export type TestWindow = Window & { __vantor: Harness; __fakeHost: FakeHost };

export interface OpenOptions {
  /** "app": the shipped bundle; "harness": the same page with the test handle. */
  bundle?: 'app' | 'harness';
  host?: FakeHostConfig;
  /** The language stored before the first start (nothing stored when absent). */
  storedLanguage?: string;
  viewport?: { width: number; height: number };
  /** Script run before the page's own (after the fake host is in place). */
  initScript?: string;
}

const FAKE_HOST = readFileSync(join(import.meta.dirname, 'fake-host.js'), 'utf8');

export async function openPage(
  browser: Browser,
  options: OpenOptions = {},
): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({ viewport: options.viewport ?? { width: 1200, height: 700 } });
  const page = await context.newPage();
  page.on('pageerror', (error) => {
    throw error;
  });
  await page.addInitScript(
    ({ config, language }) => {
      (window as unknown as { __fakeHostConfig: unknown }).__fakeHostConfig = config;
      // Only before the first start, so that a reload sees what the page stored itself.
      if (language !== undefined && localStorage.getItem('__KwI18n__') === null) {
        localStorage.setItem('__KwI18n__', language);
      }
    },
    { config: options.host ?? {}, language: options.storedLanguage },
  );
  await page.addInitScript({ content: FAKE_HOST });
  if (options.initScript) await page.addInitScript({ content: options.initScript });
  await page.goto(`${inject('baseUrl')}/${options.bundle ?? 'harness'}/`);
  await waitForStart(page);
  return { context, page };
}

/**
 * One browser for the calling test file and a fresh context per test, closed after it: returns
 * the opener, whose pages start in English unless the options say otherwise.
 */
export function pagePerTest(): (options?: OpenOptions) => Promise<Page> {
  let browser: Browser | undefined;
  let context: BrowserContext | undefined;
  beforeAll(async () => {
    browser = await launchBrowser();
  });
  afterEach(async () => {
    await context?.close();
    context = undefined;
  });
  afterAll(async () => {
    await browser?.close();
  });
  return async (options = {}) => {
    if (!browser) throw new Error('the browser is not running');
    const opened = await openPage(browser, { storedLanguage: 'en-US', ...options });
    context = opened.context;
    return opened.page;
  };
}

export async function waitForStart(page: Page): Promise<void> {
  await page.waitForFunction(() => document.documentElement.dataset['started'] === 'true');
}

/** The box of the first element matching `selector`, in CSS pixels. */
export async function boxOf(page: Page, selector: string): Promise<{ x: number; y: number; width: number; height: number }> {
  const box = await page.locator(selector).first().boundingBox();
  if (!box) throw new Error(`${selector} is not shown`);
  return box;
}

/** Waits until the editor shows a floor. */
export async function waitForEditor(page: Page): Promise<void> {
  await page.waitForFunction(() => {
    const h = (window as unknown as TestWindow).__vantor;
    return !!h.app && !!h.editor.editorProject(h.app)?.floor;
  });
}

/** Keeps in `window.__pushed` a copy of each list of items the open project's history is given. */
export async function recordHistoryPushes(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as TestWindow & { __pushed: HistoryItem[][] };
    w.__pushed = [];
    const history = (w.__vantor.app.lifecycle as unknown as { history: { push(items: HistoryItem[]): void } }).history;
    const push = history.push.bind(history);
    history.push = (items) => {
      w.__pushed.push(structuredClone(items));
      push(items);
    };
  });
}
