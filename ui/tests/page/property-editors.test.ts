// The sidebar drawer and the title bar's property editors on the real editor, in Chromium: cards
// of a project read from a file (its names stay text), floor cards that open, reorder and delete
// their floor, fields that commit or refuse what is typed, the lock, and the delete key with the
// focus on a field or on the stage.

import type { Page } from 'playwright-core';
import { describe, expect, it, vi } from 'vitest';
import type { ProjectDocument } from '../../src/project/document';
import { pagePerTest, type TestWindow } from './app';

const open = pagePerTest();
vi.setConfig({ testTimeout: 120_000 });

const SITE = '/home/u/Documents/site.vt';
/** A name as a hostile file would carry it. */
const MARKUP = '<img src=x onerror="window.__pwned=1">';
const PNG = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';

function locator(id: string, name: string, x: number, extra: Record<string, unknown> = {}) {
  return { id, name, model: 'KR120-S', mac: '', locked: false, position: { x, y: 0, z: 2 }, angles: { yaw: 0, pitch: 0, roll: 0 }, ...extra };
}

function floor(id: string, name: string, extra: Record<string, unknown> = {}) {
  return {
    id, name, width: 30, height: 20, origin: { x: 10, y: 10 }, default_locator_height: 3,
    default_locator_angles: { yaw: 0, pitch: 0, roll: 0 }, locators: [], images: [], dimensions: [], ...extra,
  };
}

const DOCUMENT = {
  id: 'p',
  name: 'Site',
  floors: [
    floor('fa', MARKUP, {
      locators: [locator('la', MARKUP, -4), locator('lb', 'Door', 0, { mac: 'aa:bb:cc:dd:ee:ff', locked: true }), locator('lc', 'Hall', 4)],
      images: [{ id: 'pa', name: MARKUP, dataUrl: PNG, x: 0, y: 0, scaleX: 0.02, scaleY: 0.02, rotation: 0 }],
      dimensions: [{ id: 'da', name: '', points: [0, 0, 1, 1], locked: false }],
    }),
    floor('fb', 'Second', { width: 12, height: 8, locators: [locator('lx', 'X1', 0)] }),
    floor('fc', 'Third'),
  ],
} as unknown as ProjectDocument;

type W = TestWindow & { __pwned?: number };

/** The page with the site project opened from its file, its first floor shown. */
async function openSite(): Promise<Page> {
  const page = await open({ host: { startProjectPath: SITE, vtFiles: { [SITE]: JSON.stringify(DOCUMENT) } } });
  await page.waitForFunction(() => {
    const h = (window as unknown as W).__vantor;
    return h.app?.project?.filePath === '/home/u/Documents/site.vt' && h.editor.editorProject(h.app)?.floor?.id === 'fa';
  });
  return page;
}

const doc = (page: Page): Promise<ProjectDocument> =>
  page.evaluate(() => JSON.parse(JSON.stringify((window as unknown as W).__vantor.app.project!.vtData)));
/** The types and ids of the history's last entry. */
const lastEntry = (page: Page): Promise<string[][]> =>
  page.evaluate(() => {
    const items = ((window as unknown as W).__vantor.app.history as unknown as { items: Array<Array<{ type: string; id: string }>> }).items;
    return (items.at(-1) ?? []).map((i) => [i.type, i.id]);
  });
const cardTexts = (page: Page, kind: string): Promise<string[]> =>
  page.$$eval(`.sidebar-menu-content .${kind} .name`, (names) => names.map((n) => n.textContent ?? ''));
const dirty = (page: Page): Promise<boolean> => page.evaluate(() => (window as unknown as W).__vantor.app.history!.dirty());
const selectedIds = (page: Page): Promise<string[]> =>
  page.evaluate(() => {
    const h = (window as unknown as W).__vantor;
    return h.editor.editorProject(h.app)!.transformer!.nodes().map((n) => n.id());
  });

/** Undoes the last entry once the coalescing window has closed. */
async function undo(page: Page): Promise<void> {
  await page.waitForTimeout(300);
  await page.evaluate(() => (window as unknown as W).__vantor.app.history!.undo());
}

/** Types into a field of the edit area after selecting its text through its label, then leaves it. */
async function typeInto(page: Page, field: string, text: string, leave: 'Enter' | 'Tab' = 'Enter'): Promise<void> {
  const item = page.locator('#titlebar-edit-area .titlebar-edit-item', { has: page.locator(`#${field}`) });
  await item.locator('.editable-label').click();
  await page.keyboard.type(text);
  await page.keyboard.press(leave);
}

const fieldClass = (page: Page, field: string) => page.getAttribute(`#titlebar-edit-area #${field}`, 'class');

describe('the drawer', () => {
  it('shows names from the file as text in cards and editors, never as markup', async () => {
    const page = await openSite();
    for (const item of ['floors', 'locators', 'images']) {
      await page.click(`#sidebar-item-${item}`);
      const kind = { floors: 'floor-item', locators: 'locator-item', images: 'image-item' }[item]!;
      expect((await cardTexts(page, kind))[0]).toBe(MARKUP);
    }
    // The picture card shows the picture itself, and no other image came from a name.
    expect(await page.$$eval('.sidebar-menu-content img', (images) => images.map((i) => i.getAttribute('src')))).toEqual([PNG]);
    await page.click('.sidebar-menu-content .image-item');
    expect(await page.textContent('#titlebar-edit-area #name')).toBe(MARKUP);
    expect(await page.$$('#titlebar-edit-area img, #titlebar-edit-area [onerror]')).toHaveLength(0);
    await page.waitForTimeout(100);
    expect(await page.evaluate(() => (window as unknown as W).__pwned)).toBeUndefined();
  });

  it('lists the floors with size and counts, opens one, reorders by dragging as an edit, and deletes with undo', async () => {
    const page = await openSite();
    await page.click('#sidebar-item-floors');
    const cards = page.locator('.sidebar-menu-content .floor-item');
    expect(await cards.allTextContents()).toEqual([`${MARKUP}Size: 30x20311`, 'SecondSize: 12x8100', 'ThirdSize: 30x20000']);
    expect(await page.getAttribute('.floor-item >> nth=0', 'class')).toContain('selected');

    await cards.nth(1).click();
    await page.waitForFunction(() => {
      const h = (window as unknown as W).__vantor;
      return h.editor.editorProject(h.app)?.floor?.id === 'fb';
    });
    expect(await page.$$eval('.floor-item.selected', (c) => c.map((e) => (e as HTMLElement).dataset['id']))).toEqual(['fb']);
    expect(await page.textContent('#counter-locators')).toBe('1');
    expect(await page.getAttribute('#counter-images', 'class')).toContain('hidden');

    await cards.nth(0).dragTo(cards.nth(2));
    expect((await doc(page)).floors.map((f) => f.id)).toEqual(['fb', 'fc', 'fa']);
    expect(await cardTexts(page, 'floor-item')).toEqual(['Second', 'Third', MARKUP]);
    await page.waitForTimeout(300);
    expect(await dirty(page)).toBe(true);
    await undo(page);
    expect((await doc(page)).floors.map((f) => f.id)).toEqual(['fa', 'fb', 'fc']);
    expect(await cardTexts(page, 'floor-item')).toEqual([MARKUP, 'Second', 'Third']);
    expect(await dirty(page)).toBe(false);

    await cards.nth(0).click({ button: 'right' });
    await page.click('kw-context-menu.floor-menu kw-i18n[key="Delete"]');
    expect(await cardTexts(page, 'floor-item')).toEqual(['Second', 'Third']);
    expect((await doc(page)).floors.map((f) => f.id)).toEqual(['fb', 'fc']);
    await undo(page);
    await page.waitForFunction(() => (window as unknown as W).__vantor.app.project!.vtData.floors.length === 3);
    const restored = (await doc(page)).floors[0]!;
    expect(restored).toMatchObject({ id: 'fa', name: MARKUP });
    expect([restored.locators.map((l) => l.id), restored.images.map((p) => p.id), restored.dimensions.map((d) => d.id)]).toEqual([
      ['la', 'lb', 'lc'], ['pa'], ['da'],
    ]);
    expect(await cardTexts(page, 'floor-item')).toEqual([MARKUP, 'Second', 'Third']);

    // Deleting every floor leaves an empty list, an empty edit area and no counters.
    for (let left = 3; left > 0; left--) {
      await page.waitForFunction(() => !document.querySelector('kw-context-menu'));
      await cards.nth(0).click({ button: 'right' });
      await page.click('kw-context-menu.floor-menu kw-i18n[key="Delete"]');
      await page.waitForFunction((n) => (window as unknown as W).__vantor.app.project!.vtData.floors.length === n - 1, left);
    }
    await page.waitForTimeout(300);
    expect(await cards.count()).toBe(0);
    expect(await page.$$('#titlebar-edit-area > *')).toHaveLength(0);
    expect(await page.$$eval('.counter', (c) => c.every((e) => e.classList.contains('hidden')))).toBe(true);
  });

  it('brings a locator and a dimension card’s item into view and selects it', async () => {
    const page = await openSite();
    await page.click('#sidebar-item-locators');
    const macs = await page.$$eval('.locator-item .mac', (lines) => lines.map((l) => [l.textContent, l.classList.contains('not-set')]));
    expect(macs).toEqual([['MAC: Not set', true], ['MAC: aa:bb:cc:dd:ee:ff', false], ['MAC: Not set', true]]);
    await page.click('.locator-item >> nth=2');
    expect(await selectedIds(page)).toEqual(['lc']);
    expect(await page.evaluate(() => (window as unknown as W).__vantor.app.titlebarMode)).toBe('locator');

    await page.click('#sidebar-item-dimensions');
    expect(await page.textContent('.dimension-item')).toBe('1.41m0, 01, 1');
    await page.click('.dimension-item');
    expect(await selectedIds(page)).toEqual(['da']);
  });
});

describe('the property editors', () => {
  it('commits accepted floor fields, refuses the others, and undo shows the old value again', async () => {
    const page = await openSite();
    await typeInto(page, 'width', '12.5');
    expect(await fieldClass(page, 'width')).toContain('error');
    await typeInto(page, 'defaultLocatorHeight', '2.5', 'Tab');
    await page.waitForTimeout(300);
    let fa = (await doc(page)).floors[0]!;
    expect([fa.width, fa.default_locator_height]).toEqual([30, 2.5]);

    await typeInto(page, 'width', '40');
    expect(await fieldClass(page, 'width')).not.toContain('error');
    fa = (await doc(page)).floors[0]!;
    expect(fa.width).toBe(40);
    await undo(page);
    expect((await doc(page)).floors[0]!.width).toBe(30);
    expect(await page.textContent('#titlebar-edit-area #width')).toBe('30');
  });

  it('refuses values a locator or floor cannot have, says why under the field, and keeps the document', async () => {
    const page = await openSite();
    await typeInto(page, 'width', '0');
    const problem = (field: string) =>
      page.$eval(`#titlebar-edit-area .titlebar-edit-item:has(#${field}) .field-problem`, (e) => (e as HTMLElement).hidden ? '' : e.dataset['key']);
    expect(await problem('width')).toBe('Width must be a positive integer');
    await typeInto(page, 'name', ' ');
    expect(await problem('name')).toBe('Name is required');
    await page.click('#sidebar-item-locators');
    await page.click('.locator-item >> nth=2');
    const before = (await doc(page)).floors[0]!.locators[2]!;
    for (const [field, text, key] of [
      ['x', '1000000000', 'Position must be within 10 km of the origin'],
      ['z', '-3', 'Height must be between 0 and 100 m'],
      ['z', '1000', 'Height must be between 0 and 100 m'],
      ['mac', 'zz', 'MAC must be valid'],
      ['name', ' ', 'Name is required'],
    ]) {
      await typeInto(page, field!, text!);
      expect([field, await fieldClass(page, field!), await problem(field!)]).toEqual([field, expect.stringContaining('error'), key]);
    }
    // The reason stands below its field, in view.
    const box = await page.$eval('#titlebar-edit-area .titlebar-edit-item:has(#name) .field-problem', (e) => {
      const r = e.getBoundingClientRect();
      return [r.top >= 36, r.width > 0, r.right <= window.innerWidth];
    });
    expect(box).toEqual([true, true, true]);
    await page.waitForTimeout(300);
    expect((await doc(page)).floors[0]!.locators[2]).toEqual(before);
    expect((await doc(page)).floors[0]!.width).toBe(30);
  });

  it('edits one locator, several locators as one entry, and locks them all', async () => {
    const page = await openSite();
    await page.click('#sidebar-item-locators');
    await page.click('.locator-item >> nth=0');
    expect(await page.textContent('#titlebar-edit-area #model')).toBe('KR120-S');
    await typeInto(page, 'x', '-3.');
    expect((await doc(page)).floors[0]!.locators[0]!.position.x).toBe(-3);
    // Past the history's 200 ms window, so that the next commit is an entry of its own.
    await page.waitForTimeout(300);

    await page.evaluate(() => {
      const h = (window as unknown as W).__vantor;
      const project = h.editor.editorProject(h.app)!;
      project.layers.get('fa')!.select(['la', 'lb', 'lc'].map((id) => project.findElement('fa', id)!));
    });
    expect(await page.$$eval('#titlebar-edit-area kw-editable', (f) => f.map((e) => e.id))).toEqual(['z', 'yaw', 'pitch', 'roll']);
    await typeInto(page, 'z', '-1');
    expect(await fieldClass(page, 'z')).toContain('error');
    await typeInto(page, 'yaw', '30');
    await page.waitForTimeout(300);
    const locators = (await doc(page)).floors[0]!.locators;
    expect(locators.map((l) => [l.angles.yaw, l.position.z])).toEqual([[30, 2], [30, 2], [30, 2]]);
    expect(await lastEntry(page)).toEqual([['locator', 'la'], ['locator', 'lb'], ['locator', 'lc']]);

    // One of the three is locked: the padlock shows open; pressing it locks all, again unlocks all.
    const lockedState = async () => [
      await page.getAttribute('#titlebar-button-lock', 'class'),
      (await doc(page)).floors[0]!.locators.map((l) => l.locked),
    ];
    expect((await lockedState())[0]).not.toContain('locked');
    await page.click('#titlebar-button-lock');
    expect(await lockedState()).toEqual([expect.stringContaining('locked'), [true, true, true]]);
    await page.click('#titlebar-button-lock');
    expect(await lockedState()).toEqual([expect.not.stringContaining('locked'), [false, false, false]]);
  });

  it('deletes the selection with Delete on the stage, and nothing while a property field has the focus', async () => {
    const page = await openSite();
    await page.click('#sidebar-item-locators');
    await page.click('.locator-item >> nth=2');
    const locatorIds = async () => (await doc(page)).floors[0]!.locators.map((l) => l.id);

    await page.click('#titlebar-edit-area #name');
    await page.keyboard.press('End');
    await page.keyboard.press('Delete');
    await page.keyboard.press('Tab');
    expect(await locatorIds()).toEqual(['la', 'lb', 'lc']);
    expect(await selectedIds(page)).toEqual(['lc']);

    await page.evaluate(() => {
      const h = (window as unknown as W).__vantor;
      h.editor.editorProject(h.app)!.container.focus();
    });
    await page.keyboard.press('Delete');
    expect(await locatorIds()).toEqual(['la', 'lb']);
  });

  it('shows a picture’s size in metres and moves it in the stacking order', async () => {
    const page = await openSite();
    await page.click('#sidebar-item-images');
    await page.click('.image-item');
    // 1 × 1 pixels at 1/50.
    expect(await page.textContent('#titlebar-edit-area #width')).toBe('0.02');
    await typeInto(page, 'width', '2');
    expect((await doc(page)).floors[0]!.images[0]).toMatchObject({ width: 1, scaleX: 2, scaleY: 0.02 });
    // The card centres the view on the picture's middle as it now is: (1, 0.01).
    await page.click('.image-item');
    const centre = await page.evaluate(() => {
      const stage = (window as unknown as W).__vantor.editor.editorProject((window as unknown as W).__vantor.app)!.stage;
      return [(stage.width() / 2 - stage.x()) / stage.scaleX(), (stage.height() / 2 - stage.y()) / stage.scaleY()];
    });
    expect(centre[0]).toBeCloseTo(1, 6);
    expect(centre[1]).toBeCloseTo(0.01, 6);
    await page.click('#titlebar-button-move-top');
    await page.waitForTimeout(300);
    // The only picture is already on top: the move records nothing.
    expect(await lastEntry(page)).toEqual([['image', 'pa']]);
  });
});
