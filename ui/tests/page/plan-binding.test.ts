// The Devices page joined to the plan, in Chromium with a fake host and the real editor: the
// Planned Locator column, the binding counts, "Bind to planned locator..." with undo and redo on
// a floor never shown, a MAC moved in one entry, the dialog closed by a new project, and the
// online marks on the stage.

import type Konva from 'konva';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { pagePerTest, type TestWindow } from './app';

const open = pagePerTest();
const SITE = '/home/u/Documents/site.vt';
const TABLE = 'kw-table.device-management-table';
const MARKUP = '<b>Door</b>';

const locator = (id: string, name: string, model: string, mac?: string) => ({
  id, name, model, ...(mac === undefined ? {} : { mac }),
  position: { x: 1, y: 1, z: 3 }, angles: { yaw: 0, pitch: 0, roll: 0 },
});
const floor = (id: string, name: string, locators: unknown[]) => ({
  id, name, width: 20, height: 10, origin: { x: 0, y: 0 }, default_locator_height: 3,
  default_locator_angles: { yaw: 0, pitch: 0, roll: 0 }, locators, images: [], dimensions: [],
});
const PLAN = {
  id: 'p',
  name: 'Site',
  floors: [
    floor('ground', 'Ground', [locator('a', MARKUP, 'KR120-S', 'C8-47-80-00-00-01'), locator('b', 'Hall', 'KR120-S')]),
    floor('upper', 'Upper', [
      { ...locator('c', 'Stairs', 'KR140-XL-S'), position: { x: 7.5, y: 2, z: 3 } },
      locator('d', 'East', 'KR120-S', 'c8:47:80:00:00:03'),
      locator('e', 'West', 'KR120-S', 'C8478000.0003'),
    ]),
  ],
};

const info = (mac: string): string =>
  '+OKBLEDEVICE_INFO=' +
  ['KR140-XL-S', '192.168.1.20', mac, '', '1.0.7', '0', '26', '0.0.0.0', '0', '0', '255.255.255.0', '192.168.1.1', '01:02:1a:50:51:00:00:00', '5', ''].join(',');

async function receive(page: Page, i: number): Promise<void> {
  await page.evaluate(
    ({ addr, data }) => (window as unknown as TestWindow).__fakeHost.emit('udp', { addr, data: [...new TextEncoder().encode(data)] }),
    { addr: `10.0.0.${i}:7000`, data: info(`c8:47:80:00:00:0${i}`) },
  );
}

const plannedCell = (row: number) =>
  `${TABLE} .kw-table-block.middle .kw-table-rows > .kw-table-row[data-index="${row}"] > .cell >> nth=9`;
const counts = (page: Page) => page.$$eval('.statusbar-binding .statusbar-value', (v) => v.map((e) => e.textContent));
const macs = (page: Page) =>
  page.evaluate(() =>
    (window as unknown as TestWindow).__vantor.app.project!.vtData.floors.flatMap((f) => f.locators.map((l) => `${l.id}=${l.mac ?? ''}`)),
  );

async function openSite(): Promise<Page> {
  const page = await open({ host: { startProjectPath: SITE, vtFiles: { [SITE]: JSON.stringify(PLAN) } } });
  await page.waitForFunction(() => (window as unknown as TestWindow).__vantor.app?.project?.vtData.name === 'Site');
  return page;
}

async function openBindDialog(page: Page, row: number): Promise<void> {
  const cell = `${TABLE} .kw-table-block.middle .kw-table-rows > .kw-table-row[data-index="${row}"] > .cell >> nth=0`;
  await page.click(cell);
  await page.click(cell, { button: 'right' });
  await page.click('kw-context-menu #bind-plan');
  await page.waitForSelector('kw-modal .bind-candidates');
}

async function bindRow(page: Page, row: number, choice: string): Promise<void> {
  await openBindDialog(page, row);
  await page.selectOption('kw-modal .bind-candidates', { label: choice });
  await page.click('kw-modal .footer button.primary');
}

describe('the locator table bound to the plan', () => {
  it('names the planned locator of each row as text, marks conflicts and counts both sides', async () => {
    const page = await openSite();
    await page.click('#sidebar-item-devices');
    for (const i of [1, 2]) await receive(page, i);
    await expect.poll(() => page.textContent(plannedCell(0))).toBe(`Ground / ${MARKUP}`);
    expect(await page.locator(`${TABLE} b`).count()).toBe(0);
    expect(await page.textContent(plannedCell(1))).toBe('');
    expect(await counts(page)).toEqual(['1', '1', '2']);

    await receive(page, 3);
    await expect.poll(() => page.textContent(plannedCell(2))).toBe('MAC conflict Upper / East, Upper / West');
    expect(await counts(page)).toEqual(['2', '1', '0']);
    // Hidden again with the page.
    await page.click('#sidebar-item-floors');
    expect(await page.isHidden('.statusbar-binding')).toBe(true);
  });

  it('binds a row to a locator of a floor never shown, undoably, and moves a bound MAC in one entry', async () => {
    const page = await openSite();
    await page.click('#sidebar-item-devices');
    for (const i of [1, 2]) await receive(page, i);
    // The row's model (KR140-XL-S) first.
    await openBindDialog(page, 1);
    expect(await page.$$eval('kw-modal .bind-candidates option', (o) => o.map((e) => e.textContent))).toEqual([
      'Upper / Stairs (KR140-XL-S), x 7.50, y 2.00, z 3.00 m',
      'Ground / Hall (KR120-S), x 1.00, y 1.00, z 3.00 m',
    ]);
    // The same model: no warning; the chosen locator ringed on its floor's plan (Stairs at 7.5 m of 20).
    const dialogState = () =>
      page.$eval('kw-modal .bind-dialog', (box) => {
        const canvas = box.querySelector('canvas.bind-preview') as HTMLCanvasElement;
        const context = canvas.getContext('2d')!;
        // Floor 20 × 10 m in 240 × 150 less 10 px margins: 11 px per metre, the floor from (10, 20).
        const pixel = (x: number, y: number) => [...context.getImageData(x, y, 1, 1).data.slice(0, 3)];
        return {
          warning: (box.querySelector('.bind-model-warning') as HTMLElement).hidden,
          stairs: pixel(10 + 7.5 * 11, 20 + 2 * 11),
          hall: pixel(10 + 1 * 11, 20 + 1 * 11),
        };
      });
    let shown = await dialogState();
    expect(shown.warning).toBe(true);
    expect(shown.stairs).toEqual([0x4b, 0x8d, 0xff]);
    await page.selectOption('kw-modal .bind-candidates', { index: 1 });
    shown = await dialogState();
    expect(shown.warning).toBe(false);
    expect(await page.textContent('kw-modal .bind-model-warning')).toContain('(KR120-S / KR140-XL-S)');
    expect(shown.hall).toEqual([0x4b, 0x8d, 0xff]);
    await page.selectOption('kw-modal .bind-candidates', { index: 0 });
    await page.click('kw-modal .footer button.primary');
    await expect.poll(() => macs(page)).toContain('c=c8:47:80:00:00:02');
    await expect.poll(() => page.textContent(plannedCell(1))).toBe('Upper / Stairs');
    expect(await page.evaluate(() => (window as unknown as TestWindow).__vantor.app.project!.floor!.id)).toBe('ground');

    await page.evaluate(() => (window as unknown as TestWindow).__vantor.app.history!.undo());
    await expect.poll(() => macs(page)).toContain('c=');
    await page.evaluate(() => (window as unknown as TestWindow).__vantor.app.history!.redo());
    await expect.poll(() => macs(page)).toContain('c=c8:47:80:00:00:02');

    // Row 0's MAC is bound to "a"; binding it to "b" clears "a" in the same entry.
    await page.waitForTimeout(250);
    await bindRow(page, 0, 'Ground / Hall (KR120-S), x 1.00, y 1.00, z 3.00 m');
    await expect.poll(() => macs(page)).toEqual(['a=', 'b=c8:47:80:00:00:01', 'c=c8:47:80:00:00:02', 'd=c8:47:80:00:00:03', 'e=C8478000.0003']);
    await page.evaluate(() => (window as unknown as TestWindow).__vantor.app.history!.undo());
    await expect.poll(() => macs(page)).toEqual(['a=C8-47-80-00-00-01', 'b=', 'c=c8:47:80:00:00:02', 'd=c8:47:80:00:00:03', 'e=C8478000.0003']);
  });

  it('closes the bind dialog without change when a new project replaces the plan', async () => {
    const page = await openSite();
    await page.click('#sidebar-item-devices');
    await receive(page, 2);
    await openBindDialog(page, 0);
    await page.evaluate(() => (window as unknown as TestWindow).__vantor.app.lifecycle!.newProject());
    await page.waitForFunction(() => document.querySelectorAll('kw-modal').length === 0);
    expect(await page.evaluate(() => (window as unknown as TestWindow).__vantor.app.history!.canUndo())).toBe(false);
  });

  it('marks the bodies of locators that answered lately, at a constant screen size', async () => {
    const page = await openSite();
    await page.clock.install();
    await page.click('#sidebar-item-devices');
    await receive(page, 1);
    await page.click('#sidebar-item-floors');
    const dot = () =>
      page.evaluate(() => {
        const project = (window as unknown as TestWindow).__vantor.app.project as unknown as { stage: Konva.Stage };
        const node = project.stage.findOne('#online-a');
        return node && node.isVisible() ? Math.round(node.getClientRect().width) : null;
      });
    await expect.poll(dot).toBeGreaterThan(0);
    const width = await dot();
    await page.evaluate(() => (window as unknown as TestWindow).__vantor.app.project!.zoomTo(400));
    await expect.poll(dot).toBe(width);
    await page.clock.runFor(16_000);
    await expect.poll(dot).toBe(null);
    // Silent for 15 s: offline, with a mark larger than the dot, and in the table since when.
    const cross = () =>
      page.evaluate(() => {
        const project = (window as unknown as TestWindow).__vantor.app.project as unknown as { stage: Konva.Stage };
        const node = project.stage.findOne('#offline-a');
        return node && node.isVisible() ? Math.round(node.getClientRect().width) : null;
      });
    await expect.poll(cross).toBeGreaterThan(width! + 4);
    await page.click('#sidebar-item-devices');
    const statusCell = `${TABLE} .kw-table-block.right .kw-table-rows > .kw-table-row[data-index="0"] > .cell >> nth=0`;
    expect(await page.textContent(statusCell)).toMatch(/^Offline since \d\d:\d\d:\d\d$/);
    expect(await page.locator(`${TABLE} .kw-table-row[data-index="0"] .row-offline`).count()).toBeGreaterThan(3);
    // Heard again: online, the row as before.
    await receive(page, 1);
    await expect.poll(cross).toBe(null);
    expect(await page.textContent(statusCell)).toBe('');
    expect(await page.locator(`${TABLE} .row-offline`).count()).toBe(0);
  });

  it('keeps discovering, more slowly, while the editor is in front, so the marks stay true', async () => {
    const page = await openSite();
    await page.clock.install();
    await page.click('#sidebar-item-devices');
    await page.click('#sidebar-item-floors');
    await page.evaluate(() => ((window as unknown as TestWindow).__fakeHost.calls.length = 0));
    await page.clock.runFor(21_000);
    const polls = await page.evaluate(() => (window as unknown as TestWindow).__fakeHost.calls.filter((c) => c.name === 'broadcast_udp').length);
    expect(polls).toBe(3);
  });
});
