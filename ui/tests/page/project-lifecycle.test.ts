// Saving, opening and the unsaved-changes question through the frame's menu and close button,
// the page's own dialogs and the fake host's project files and store.

import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { pagePerTest, type TestWindow, type FakeHostConfig } from './app';

const open = pagePerTest();
const SITE = '/home/u/Documents/site.vt';

async function openWithProject(host: FakeHostConfig = {}): Promise<Page> {
  const page = await open({ host });
  await page.evaluate(() => (window as unknown as TestWindow).__vantor.installLifecycle().startUp());
  return page;
}

/** One stored edit of the open project. */
async function edit(page: Page): Promise<void> {
  await page.evaluate(() => {
    (window as unknown as TestWindow).__vantor.app.history!.push([{ type: 'floor', id: 'x', data: { prev: {}, curr: {} } }]);
  });
  await page.waitForSelector('#titlebar-controls-close.dirty');
}

/** The file path of the open project (a `FakeStage`), null when it has none. */
const filePath = (page: Page) =>
  page.evaluate(() => ((window as unknown as TestWindow).__vantor.app.project as { filePath?: string } | undefined)?.filePath ?? null);
const recentList = (page: Page) => page.$$eval('#titlebar-recent-projects > *', (e) => e.map((x) => x.textContent));

async function menu(page: Page, id: string): Promise<void> {
  await page.click('.app-menu-button');
  await page.click(`#${id}`);
}

const buttons = (page: Page) => page.$$eval('kw-modal .footer button', (b) => b.map((e) => [e.className, e.textContent]));
const message = (page: Page) => page.textContent('kw-modal .content');
/** The open failure's message key, then the file and the reason it shows. */
const failure = (page: Page) =>
  page.$eval('kw-modal .content', (c) => [
    c.querySelector('kw-i18n')?.getAttribute('key'),
    c.querySelector('.failure-file')?.textContent,
    c.querySelector('.failure-reason')?.textContent,
  ]).then(([key, ...detail]) => (key === 'Failed to open project' ? detail : [key, ...detail]));
const press = (page: Page, text: string) => page.click(`kw-modal .footer button:has-text("${text}")`);
const modalGone = (page: Page) =>
  page.waitForFunction(() => document.querySelectorAll('kw-modal').length === 0, undefined, { timeout: 2000 });

function vtFile(page: Page, path: string): Promise<string | undefined> {
  return page.evaluate((p) => (window as unknown as TestWindow).__fakeHost.vtFiles.get(p), path);
}

describe('project lifecycle in the page', () => {
  it('saves as "site" to site.vt, marks the project clean and lists the path once, first', async () => {
    const page = await openWithProject({
      dialogs: { save: ['/home/u/Documents/site'] },
      stores: { 'store.json': { recentProjects: ['/old.vt', SITE] } },
    });
    await edit(page);
    await menu(page, 'titlebar-save-as');
    await page.waitForSelector('#titlebar-controls-close:not(.dirty)');
    const saved = JSON.parse((await vtFile(page, SITE))!);
    expect(saved.floors[0].name).toBe('Untitled Floor');
    const calls = await page.evaluate(() => (window as unknown as TestWindow).__fakeHost.calls.map((c) => c.name));
    expect(calls).toContain('plugin:store|save');
    await page.waitForFunction(() => document.querySelector('#titlebar-recent-projects > *')?.textContent === '/home/u/Documents/site.vt');
    expect(await page.$$eval('#titlebar-recent-projects > *', (e) => e.map((x) => x.textContent))).toEqual([SITE, '/old.vt']);
  });

  it('asks before closing with unsaved changes: Cancel keeps the window, Discard closes it', async () => {
    const page = await openWithProject();
    await edit(page);
    await page.click('#titlebar-controls-close');
    await page.waitForSelector('kw-modal .footer button');
    expect(await message(page)).toBe('Current project has unsaved changes. Are you sure you want to save the project?');
    expect(await buttons(page)).toEqual([['', 'Cancel'], ['danger', 'Discard'], ['primary', 'Save']]);
    await press(page, 'Cancel');
    await modalGone(page);
    expect(await page.evaluate(() => (window as unknown as TestWindow).__fakeHost.state.closed)).toBe(false);

    await page.click('#titlebar-controls-close');
    await press(page, 'Discard');
    await page.waitForFunction(() => (window as unknown as TestWindow).__fakeHost.state.closed);
  });

  it('keeps the question open when "Save" fails and reports it; "Discard" then discards and goes ahead', async () => {
    const page = await openWithProject({ dialogs: { save: [SITE] }, saveVtError: 'No space left on device' });
    await edit(page);
    const going = page.evaluate(() => (window as unknown as TestWindow).__vantor.app.lifecycle!.newProject());
    await press(page, 'Save');
    await page.waitForFunction(() => document.querySelectorAll('kw-modal').length === 2);
    expect(await page.$$eval('kw-modal .content', (e) => e.map((x) => x.textContent))).toEqual([
      'Current project has unsaved changes. Are you sure you want to save the project?',
      'Failed to save project',
    ]);
    await page.click('kw-modal:last-of-type .footer button.primary');
    const id = () => page.evaluate(() => (window as unknown as TestWindow).__vantor.app.project!.vtData.id);
    const before = await id();
    await press(page, 'Discard');
    expect(await going).toBe(true);
    await modalGone(page);
    expect(await id()).not.toBe(before);
    expect(await page.evaluate(() => (window as unknown as TestWindow).__vantor.app.history!.dirty())).toBe(false);
  });

  it('after a cancelled "Save", "Cancel" keeps the project', async () => {
    const page = await openWithProject({ dialogs: { save: [] } });
    await edit(page);
    const going = page.evaluate(() => (window as unknown as TestWindow).__vantor.app.lifecycle!.newProject());
    await press(page, 'Save');
    await page.waitForFunction(() => (window as unknown as TestWindow).__fakeHost.calls.some((c) => c.name === 'plugin:dialog|save'));
    await press(page, 'Cancel');
    expect(await going).toBe(false);
    await modalGone(page);
    expect(await page.evaluate(() => (window as unknown as TestWindow).__vantor.app.history!.dirty())).toBe(true);
  });

  it('opens a file chosen in the VT dialog, and reports a missing recent entry keeping the list', async () => {
    const page = await openWithProject({
      vtFiles: { [SITE]: JSON.stringify({ id: 'p', name: 'x', floors: [], extra: 1 }) },
      dialogs: { open: [SITE] },
      stores: { 'store.json': { recentProjects: ['/gone.vt'] } },
    });
    await menu(page, 'titlebar-open-project');
    await page.waitForFunction(() => document.querySelector('#titlebar-recent-projects > *')?.textContent === '/home/u/Documents/site.vt');
    const dialog = await page.evaluate(() =>
      (window as unknown as TestWindow).__fakeHost.calls.find((c) => c.name === 'plugin:dialog|open')?.args,
    );
    expect(dialog).toEqual({ defaultPath: '/home/u/Documents', filters: [{ name: 'VT files', extensions: ['vt'] }] });

    await page.click('.app-menu-button');
    await page.hover('#titlebar-recent-projects >> xpath=..');
    await page.click('#titlebar-recent-projects > :nth-child(2)');
    await page.waitForSelector('kw-modal .footer button');
    expect(await failure(page)).toEqual(['/gone.vt', 'failed to read /gone.vt: No such file or directory']);
    expect(await buttons(page)).toEqual([['primary', 'OK']]);
    await press(page, 'OK');
    await modalGone(page);
    expect(await page.$$eval('#titlebar-recent-projects > *', (e) => e.map((x) => x.textContent))).toEqual([SITE, '/gone.vt']);
  });

  it('runs save as, save, new and open from their keys', async () => {
    const other = '/home/u/Documents/other.vt';
    const page = await openWithProject({
      dialogs: { save: ['/home/u/Documents/site'], open: [other] },
      vtFiles: { [other]: JSON.stringify({ id: 'o', name: 'Other', floors: [] }) },
    });
    await edit(page);
    await page.keyboard.press('Control+Shift+S');
    await page.waitForSelector('#titlebar-controls-close:not(.dirty)');
    expect(await filePath(page)).toBe(SITE);

    await edit(page);
    await page.keyboard.press('Control+s');
    await page.waitForSelector('#titlebar-controls-close:not(.dirty)');
    const saves = await page.evaluate(() =>
      (window as unknown as TestWindow).__fakeHost.calls.filter((c) => c.name === 'save_vt').map((c) => c.args['path']),
    );
    expect(saves).toEqual([SITE, SITE]);

    await page.keyboard.press('Control+n');
    await page.waitForFunction(
      () => ((window as unknown as TestWindow).__vantor.app.project as { filePath?: string } | undefined)?.filePath === undefined,
    );
    await page.keyboard.press('Control+o');
    await page.waitForFunction(() => (window as unknown as TestWindow).__vantor.app.project?.vtData.name === 'Other');
    expect(await filePath(page)).toBe(other);
    expect(await page.$$('kw-modal')).toEqual([]);
    expect(await recentList(page)).toEqual([other, SITE]);
  });
});

describe('the project named at start', () => {
  async function startWith(host: FakeHostConfig): Promise<Page> {
    const page = await open({ host });
    await page.evaluate(() => {
      const { installLifecycle, startUpProject } = (window as unknown as TestWindow).__vantor;
      void startUpProject(installLifecycle());
    });
    return page;
  }

  it('opens the file named at start and lists it first', async () => {
    const page = await startWith({
      startProjectPath: SITE,
      vtFiles: { [SITE]: JSON.stringify({ id: 'p', name: 'Site', floors: [] }) },
      stores: { 'store.json': { recentProjects: ['/old.vt', SITE] } },
    });
    await page.waitForFunction(() => document.querySelector('#titlebar-recent-projects > *')?.textContent === '/home/u/Documents/site.vt');
    expect(await filePath(page)).toBe(SITE);
    expect(await recentList(page)).toEqual([SITE, '/old.vt']);
  });

  it('reports a file that cannot be opened over a new project and leaves the recent list alone', async () => {
    // The page's own start-up asks for the named file.
    const page = await open({ host: { startProjectPath: '/gone.vt', stores: { 'store.json': { recentProjects: ['/old.vt'] } } } });
    await page.waitForSelector('kw-modal .footer button');
    expect(await failure(page)).toEqual(['/gone.vt', 'failed to read /gone.vt: No such file or directory']);
    // A new project is open behind the dialog, and the start is not held up by it.
    await page.waitForFunction(() => (window as unknown as TestWindow).__vantor.app?.project?.vtData.name === 'Untitled Project');
    expect(await filePath(page)).toBe(null);
    await press(page, 'OK');
    await modalGone(page);
    expect(await recentList(page)).toEqual(['/old.vt']);
  });
});

describe('work left by a run that did not end cleanly', () => {
  const MARKUP = '/home/u/<img src=x onerror="window.__ran=1">.vt';
  const left = (file_path: string | null) => ({
    id: 'r1',
    saved_at: new Date(2026, 11, 15, 9, 30, 5).getTime(),
    file_path,
    text: JSON.stringify({ id: 'p', name: 'Kept', floors: [{ id: 'f', name: 'Hall', width: 20, height: 10, origin: { x: 0, y: 0 }, locators: [], images: [], dimensions: [] }] }),
  });
  const current = (page: Page) =>
    page.evaluate(() => {
      const app = (window as unknown as TestWindow).__vantor.app;
      return { name: app.project?.vtData.name, filePath: app.project?.filePath ?? null, dirty: app.history?.dirty() };
    });

  it('is offered with its time and file name as text; restored, it is unsaved under its path', async () => {
    const page = await open({ host: { leftWork: [left(MARKUP)], setAside: ['old.recovery.corrupt-x'] } });
    await page.waitForSelector('kw-modal .recovery-question');
    expect(await page.textContent('.recovery-time')).toBe('2026-12-15 09:30:05');
    expect(await page.textContent('.recovery-file')).toBe('<img src=x onerror="window.__ran=1">.vt');
    expect(await page.$$('kw-modal img')).toEqual([]);
    await page.waitForSelector('#statusbar-notice kw-i18n[key="recovery-set-aside"]');
    await press(page, 'Restore');
    await page.waitForFunction(() => (window as unknown as TestWindow).__vantor.app.project?.vtData.name === 'Kept');
    expect(await current(page)).toEqual({ name: 'Kept', filePath: MARKUP, dirty: true });
    await page.waitForSelector('#titlebar-controls-close.dirty');
    expect(await page.evaluate(() => (window as unknown as { __ran?: number }).__ran)).toBeUndefined();
  });

  it('discarded, is removed and the start-up project stays', async () => {
    const page = await open({ host: { leftWork: [left(null)] } });
    await page.waitForSelector('kw-modal .recovery-question');
    expect(await page.textContent('.recovery-file')).toBe('Never saved');
    await press(page, 'Discard');
    await modalGone(page);
    expect(await page.evaluate(() => (window as unknown as TestWindow).__fakeHost.recovery.left)).toEqual([]);
    expect(await current(page)).toEqual({ name: 'Untitled Project', filePath: null, dirty: false });
  });
});
