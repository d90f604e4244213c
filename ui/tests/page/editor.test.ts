// The plan editor driven with real pointer sequences in Chromium: zoom, drag, band, click, context
// menu, constraints, origin moves, floors and pictures. A recording history stands in for the
// real one, so that the items each gesture records can be read back.

import type { Page } from 'playwright-core';
import { describe, expect, it, vi } from 'vitest';
import type { HistoryItem } from '../../src/project/history-items';
import { pagePerTest, recordHistoryPushes, waitForEditor } from './app';

const open = pagePerTest();
// Each test runs several pointer gestures, each waiting for the stage to draw.
vi.setConfig({ testTimeout: 120_000 });

/** The stage's top-left corner in the page (right of the sidebar, below the title bar). */
const STAGE = { x: 72, y: 36 };

type EditorWindow = Window & {
  __vantor: import('./harness').Harness;
  __pushed: HistoryItem[][];
};

/** Opens the page with the start-up project, recording what its history is given. */
async function openEditor(): Promise<Page> {
  const page = await open();
  await waitForEditor(page);
  await recordHistoryPushes(page);
  return page;
}

/** Page point of a floor point, from the stage's current scale and position. */
async function screenOf(page: Page, x: number, y: number): Promise<{ x: number; y: number }> {
  return page.evaluate(
    ({ x, y, stageAt }) => {
      const stage = (window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!.stage;
      return { x: stageAt.x + stage.x() + x * stage.scaleX(), y: stageAt.y + stage.y() + y * stage.scaleY() };
    },
    { x, y, stageAt: STAGE },
  );
}

/** Waits until the stage has drawn (and with it its hit graph) after the last change. */
const settle = (page: Page): Promise<void> =>
  page.evaluate(() => new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve()))));

async function drag(page: Page, from: { x: number; y: number }, to: { x: number; y: number }): Promise<void> {
  await settle(page);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  for (let i = 1; i <= 5; i++) await page.mouse.move(from.x + ((to.x - from.x) * i) / 5, from.y + ((to.y - from.y) * i) / 5);
  await page.mouse.up();
  await settle(page);
}

async function click(page: Page, at: { x: number; y: number }, button: 'left' | 'right' = 'left'): Promise<void> {
  await settle(page);
  await page.mouse.click(at.x, at.y, { button });
}

/** Undoes the last history entry once the coalescing window has closed. */
async function undo(page: Page): Promise<void> {
  await page.waitForTimeout(300);
  await page.evaluate(() => (window as unknown as EditorWindow).__vantor.app.history!.undo());
}

const pushed = (page: Page): Promise<HistoryItem[][]> => page.evaluate(() => (window as unknown as EditorWindow).__pushed);
const doc = (page: Page) =>
  page.evaluate(() => JSON.parse(JSON.stringify((window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!.vtData)));
const selectedIds = (page: Page): Promise<string[]> =>
  page.evaluate(() => (window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!.transformer!.nodes().map((n) => n.id()));

async function setMode(page: Page, mode: 'move' | 'select'): Promise<void> {
  await page.evaluate((m) => {
    (window as unknown as EditorWindow).__vantor.app.setCursorMode(m);
  }, mode);
}

async function contextMenuEntry(page: Page, at: { x: number; y: number }, key: string): Promise<void> {
  await click(page, at, 'right');
  await page.locator(`kw-context-menu.stage-menu kw-i18n[key="${key}"]`).click();
}

describe('zoom', () => {
  it('presets 1 % and 1000 % give 0.5 and 500 px/m and a small body stays 30 px wide', async () => {
    const page = await openEditor();
    const widths = await page.evaluate(() => {
      const project = (window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!;
      return [1, 1000, 100].map((percent) => {
        project.zoomTo(percent);
        const rect = project.locatorLayer!.findOne('.rect')!;
        return [project.stage.scaleX(), Math.round(rect.getClientRect({ skipStroke: true, skipShadow: true }).width * 1000) / 1000];
      });
    });
    expect(widths).toEqual([[0.5, 30], [500, 30], [50, 30]]);
  });

  it('the wheel zooms about the pointer, reversed with Ctrl, and reports the zoom', async () => {
    const page = await openEditor();
    await page.evaluate(() => {
      const w = window as unknown as EditorWindow & { __zooms: number[] };
      w.__zooms = [];
      w.__vantor.app.bus.on('STAGE_CHANGE_ZOOM', (z) => {
        w.__zooms.push(z);
      });
    });
    const at = await screenOf(page, 2, 3);
    await page.mouse.move(at.x, at.y);
    await page.mouse.wheel(0, -100);
    await page.waitForFunction(() => (window as unknown as { __zooms: number[] }).__zooms.length === 1);
    const after = await screenOf(page, 2, 3);
    expect(after.x).toBeCloseTo(at.x, 6);
    expect(after.y).toBeCloseTo(at.y, 6);
    await page.keyboard.down('Control');
    await page.mouse.wheel(0, -100);
    await page.keyboard.up('Control');
    await page.waitForFunction(() => (window as unknown as { __zooms: number[] }).__zooms.length === 2);
    const zooms = await page.evaluate(() => (window as unknown as { __zooms: number[] }).__zooms);
    expect(zooms[0]).toBeCloseTo(1.1, 10);
    expect(zooms[1]).toBeCloseTo(1, 10);
  });

  it('a hidden floor keeps its zoom and view; a new floor shows at 100 %', async () => {
    const page = await openEditor();
    const zooms = await page.evaluate(async () => {
      const h = (window as unknown as EditorWindow).__vantor;
      const project = h.editor.editorProject(h.app)!;
      const first = project.floor!;
      const seen: number[] = [];
      h.app.bus.on('STAGE_CHANGE_ZOOM', (z) => {
        seen.push(z);
      });
      project.zoomTo(200);
      project.stage.position({ x: 11, y: 22 });
      const second = { ...structuredClone(first), id: 'f2', locators: [], images: [], dimensions: [] };
      project.vtData.floors.splice(1, 0, second);
      await project.floorAdded(second);
      await project.openFloor(first);
      return { seen, position: project.stage.position() };
    });
    expect(zooms).toEqual({ seen: [2, 1, 2], position: { x: 11, y: 22 } });
  });
});

describe('locators', () => {
  it('dragging a body records one locator item with the rounded position and selects it', async () => {
    const page = await openEditor();
    const [first] = (await doc(page)).floors[0].locators;
    // At 3 px/m one pixel is a third of a metre: the stored position shows the rounding.
    await page.evaluate(() => (window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!.zoomTo(6));
    const from = await screenOf(page, 0, 0);
    await drag(page, from, { x: from.x + 4, y: from.y - 2 });
    await expect.poll(() => pushed(page)).toHaveLength(1);
    const [[item]] = await pushed(page);
    expect(item).toEqual({
      type: 'locator', id: first.id,
      data: { prev: { floorId: expect.any(String), index: 0, x: 0, y: 0 }, curr: { floorId: expect.any(String), index: 0, x: 1.333, y: -0.667 } },
    });
    expect((await doc(page)).floors[0].locators[0].position).toEqual({ x: 1.333, y: -0.667, z: 2 });
    expect(await selectedIds(page)).toEqual([first.id]);
    // Back on its own layer after the drag.
    expect(await page.evaluate(() => (window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!.dragLayer.getChildren().length)).toBe(0);
  });

  it('undoing a drag puts the locator and its body back', async () => {
    const page = await openEditor();
    await drag(page, await screenOf(page, -5, -5), await screenOf(page, -4, -4));
    await undo(page);
    expect((await doc(page)).floors[0].locators[1].position).toEqual({ x: -5, y: -5, z: 2 });
    const body = await page.evaluate(() => {
      const node = (window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!
        .locatorLayer!.getChildren()[1]!;
      return [node.x(), node.y()];
    });
    expect(body).toEqual([-5, -5]);
  });

  it('a locked body does not move', async () => {
    const page = await openEditor();
    await page.evaluate(() => {
      const project = (window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!;
      const locator = project.floor!.locators[0]!;
      locator.locked = true;
      project.redrawLocator(project.floor!, locator);
    });
    await drag(page, await screenOf(page, 0, 0), await screenOf(page, 1, 1));
    expect((await doc(page)).floors[0].locators[0].position).toMatchObject({ x: 0, y: 0 });
    expect(await pushed(page)).toEqual([]);
  });

  it('a model change rebuilds the body: large, labelled 140, three parts', async () => {
    const page = await openEditor();
    const parts = await page.evaluate(() => {
      const project = (window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!;
      const locator = project.floor!.locators[0]!;
      locator.model = 'KR140-XL-S';
      project.redrawLocator(project.floor!, locator);
      const body = project.locatorLayer!.findOne(`#${locator.id}`) as unknown as import('konva/lib/Group').Group;
      return { names: body.getChildren().map((c) => c.name()), text: body.findOne<import('konva/lib/shapes/Text').Text>('.text')!.text(), width: body.width() };
    });
    expect(parts).toEqual({ names: ['rect', 'light', 'text'], text: '140', width: 1 });
  });

  it('right-click adds the default octagon and a second right-click removes it', async () => {
    const page = await openEditor();
    const at = await screenOf(page, 0, 0);
    await click(page, at, 'right');
    await click(page, at, 'right');
    await expect.poll(() => pushed(page)).toHaveLength(2);
    const [[add], [rm]] = await pushed(page);
    expect(add!.type).toBe('add-constraint');
    const w = 2 * Math.tan((57 * Math.PI) / 180);
    const vertices = (add!.data as { constraint: Array<{ x: number; y: number }> }).constraint;
    expect(vertices).toHaveLength(8);
    expect(vertices[0]!.x).toBeCloseTo(-w, 9);
    expect(rm!.type).toBe('rm-constraint');
    expect((await doc(page)).floors[0].locators[0].constraint).toBeUndefined();
    expect(await page.locator('kw-context-menu').count()).toBe(0);
  });
});

describe('selection', () => {
  it('select mode: a band selects what it meets, in node order; pressing on a body drags it and draws no band', async () => {
    const page = await openEditor();
    await setMode(page, 'select');
    const locators = (await doc(page)).floors[0].locators;
    // Locators at (0, 0), (−5, −5), (5, 5), (−5, 5): a band from (−6, −1) to (1, 6) meets the first and the fourth.
    await drag(page, await screenOf(page, -6, -1), await screenOf(page, 0.1, 6));
    await expect.poll(() => selectedIds(page)).toEqual([locators[0].id, locators[3].id]);
    await page.waitForFunction(() => !(window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!.layer!.findOne('.selection-band')!.visible());
    // A body's box is its screen size: a band ending 10 px from the centre of (5, 5) reaches it.
    const corner = await screenOf(page, 5, 5);
    await drag(page, await screenOf(page, 7, 3.5), { x: corner.x + 10, y: corner.y - 10 });
    await expect.poll(() => selectedIds(page)).toEqual([locators[2].id]);
    await drag(page, await screenOf(page, -5, -5), await screenOf(page, -4, -4));
    await expect.poll(() => selectedIds(page)).toEqual([locators[1].id]);
    expect((await doc(page)).floors[0].locators[1].position).toMatchObject({ x: -4, y: -4 });
  });

  it('a band released inside or outside the stage keeps its selection, and the next empty click still selects nothing', async () => {
    const page = await openEditor();
    await setMode(page, 'select');
    const locators = (await doc(page)).floors[0].locators;
    const empty = await screenOf(page, 3, -3);
    const corner = await screenOf(page, -6, -1);
    // Inside: the release's own click selects nothing more. Outside (over the sidebar): no click follows.
    for (const outside of [false, true]) {
      const start = await screenOf(page, 0.1, 6);
      await settle(page);
      await page.mouse.move(start.x, start.y);
      await page.mouse.down();
      await page.mouse.move(corner.x, corner.y, { steps: 5 });
      if (outside) await page.mouse.move(20, corner.y, { steps: 2 });
      await page.mouse.up();
      await expect.poll(() => selectedIds(page)).toEqual([locators[0].id, locators[3].id]);
      await click(page, empty);
      expect(await selectedIds(page)).toEqual([]);
    }
  });

  it('clicks select alone, modifier-clicks add and remove, an empty click selects nothing', async () => {
    const page = await openEditor();
    const locators = (await doc(page)).floors[0].locators;
    const a = await screenOf(page, 0, 0);
    const b = await screenOf(page, -5, -5);
    await click(page, a);
    expect(await selectedIds(page)).toEqual([locators[0].id]);
    await page.keyboard.down('Shift');
    await click(page, b);
    expect(await selectedIds(page)).toEqual([locators[0].id, locators[1].id]);
    await click(page, a);
    await page.keyboard.up('Shift');
    expect(await selectedIds(page)).toEqual([locators[1].id]);
    const empty = await screenOf(page, 3, -3);
    await click(page, empty);
    expect(await selectedIds(page)).toEqual([]);
  });

  it('the transform handle: rotate for one locator, border only for several or mixed kinds, nothing when locked', async () => {
    const page = await openEditor();
    const states = await page.evaluate(() => {
      const h = (window as unknown as EditorWindow).__vantor;
      const project = h.editor.editorProject(h.app)!;
      const modes: string[] = [];
      h.app.bus.on('TITLEBAR_EDIT', (...[mode]) => {
        modes.push(mode);
      });
      const t = project.transformer!;
      const bodies = project.locatorLayer!.getChildren();
      const dimension = project.dimensionLayer!.getChildren()[0]!;
      const look = () => [t.rotateEnabled(), t.resizeEnabled(), t.borderEnabled()];
      const select = (nodes: unknown[]) => project.layers.get(project.floor!.id)!.select(nodes as never);
      select([bodies[0]]);
      const one = look();
      select([bodies[0], bodies[1]]);
      const two = look();
      select([bodies[0], dimension]);
      const mixed = look();
      bodies[0]!.draggable(false);
      select([bodies[0]]);
      const locked = look();
      return { one, two, mixed, locked, modes };
    });
    expect(states).toEqual({
      one: [true, false, true],
      two: [false, false, true],
      mixed: [false, false, true],
      locked: [false, false, true],
      modes: ['locator', 'locators', 'multiTypes', 'locator'],
    });
  });

  it('Delete removes the selection in one push only while the stage has the focus', async () => {
    const page = await openEditor();
    const locators = (await doc(page)).floors[0].locators;
    const a = await screenOf(page, 0, 0);
    await click(page, a);
    await page.keyboard.down('Shift');
    const c = await screenOf(page, 5, 5);
    await click(page, c);
    await page.keyboard.up('Shift');
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await page.keyboard.press('Delete');
    expect((await doc(page)).floors[0].locators).toHaveLength(4);
    await page.focus('.project:not(.device-management-table)');
    await page.keyboard.press('Delete');
    const items = await pushed(page);
    expect(items).toHaveLength(1);
    expect(items[0]!.map((i) => [i.type, i.id, (i.data as { index: number }).index])).toEqual([
      ['rm-locator', locators[0].id, 0],
      ['rm-locator', locators[2].id, 1],
    ]);
    expect((await doc(page)).floors[0].locators.map((l: { id: string }) => l.id)).toEqual([locators[1].id, locators[3].id]);
    expect(await selectedIds(page)).toEqual([]);
  });
});

describe('delete and undo', () => {
  it('brings a locator back with its constraint and the members the editor does not know', async () => {
    const page = await openEditor();
    await page.evaluate(() => {
      const locator = (window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!.floor!.locators[2]!;
      (locator as unknown as Record<string, unknown>)['vendor'] = { shelf: 4 };
    });
    const original = (await doc(page)).floors[0].locators[2];
    expect(original.constraint).toHaveLength(4);
    await click(page, await screenOf(page, 5, 5));
    await page.focus('.project:not(.device-management-table)');
    await page.keyboard.press('Delete');
    expect((await doc(page)).floors[0].locators).toHaveLength(3);
    await undo(page);
    expect((await doc(page)).floors[0].locators[2]).toEqual(original);
  });
});

describe('keys typed in a property field', () => {
  it('Ctrl+Z undoes the typing only; Ctrl+S saves the value being typed', async () => {
    const page = await openEditor();
    const name = (await doc(page)).floors[0].locators[0].name;
    // An edit the history could undo.
    await drag(page, await screenOf(page, -5, -5), await screenOf(page, -4, -4));
    await page.waitForTimeout(300);
    await click(page, await screenOf(page, 0, 0));
    const field = page.locator('#titlebar-edit-area #name');
    await field.click();
    await page.keyboard.press('End');
    await page.keyboard.type('X');
    await page.keyboard.press('Control+z');
    expect(await field.textContent()).toBe(name);
    await page.keyboard.press('Control+Shift+Z');
    expect(await field.textContent()).toBe(`${name}X`);
    await page.keyboard.press('Control+z');
    expect(await field.textContent()).toBe(name);
    await page.waitForTimeout(300);
    const after = (await doc(page)).floors[0].locators;
    expect([after[0].name, after[1].position, (await pushed(page)).length]).toEqual([name, { x: -4, y: -4, z: 2 }, 1]);

    await page.evaluate(() => (window as unknown as { __fakeHost: { answers: { save: string[] } } }).__fakeHost.answers.save.push('/p/site.vt'));
    await page.keyboard.type('Y');
    await page.keyboard.press('Control+s');
    const saved = () => page.evaluate(() => (window as unknown as { __fakeHost: { vtFiles: Map<string, string> } }).__fakeHost.vtFiles.get('/p/site.vt'));
    await expect.poll(saved).toBeDefined();
    expect(JSON.parse((await saved())!).floors[0].locators[0].name).toBe(`${name}Y`);
  });
});

describe('context menu', () => {
  it('adds a 5 m dimension and a locator where the user right-clicked', async () => {
    const page = await openEditor();
    const at = await screenOf(page, 1, 2);
    await contextMenuEntry(page, at, 'context-menu-add-dimension');
    // The new dimension lies under the pointer: a right-click on it still opens the stage menu.
    await click(page, at, 'right');
    await page.locator('kw-context-menu.stage-menu .has-submenu').hover();
    await page.locator('kw-context-menu.stage-menu .has-submenu button', { hasText: 'KR120-S' }).click();
    const floor = (await doc(page)).floors[0];
    expect(floor.locators[4]).toMatchObject({ name: 'KR120-S', model: 'KR120-S', mac: '', locked: false, position: { x: 1, y: 2, z: 3 } });
    expect(floor.dimensions[1]).toMatchObject({ name: '', locked: false, points: [1, 2, 6, 2] });
    const items = (await pushed(page)).flat();
    expect(items.map((i) => i.type)).toEqual(['add-dimension', 'add-locator']);
    expect(items[1]!.data).toMatchObject({ index: 4, x: 1, y: 2, z: 3, model: 'KR120-S' });
    const label = await page.evaluate(() => {
      const project = (window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!;
      const shape = project.dimensionLayer!.getChildren()[1] as unknown as { label: { text(): string }; handles: Array<{ getParent(): unknown }> };
      return [shape.label.text(), shape.handles.every((h) => h.getParent() !== null)];
    });
    expect(label).toEqual(['5m', true]);
    expect(await selectedIds(page)).toEqual([floor.dimensions[1].id]);
  });

  it('setting the origin at (2, −1) moves the origin and every element, as one push', async () => {
    const page = await openEditor();
    await page.evaluate(() => {
      const project = (window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!;
      project.floor!.dimensions[0]!.points = [0, 0, 4, 0];
      project.redrawDimension(project.floor!, project.floor!.dimensions[0]!);
    });
    await contextMenuEntry(page, await screenOf(page, 2, -1), 'context-menu-set-origin-to-current-position');
    const floor = (await doc(page)).floors[0];
    expect(floor.origin).toEqual({ x: 12, y: 9 });
    expect(floor.locators[2].position).toMatchObject({ x: 3, y: 6 });
    expect(floor.dimensions[0].points).toEqual([-2, 1, 2, 1]);
    const items = await pushed(page);
    expect(items).toHaveLength(1);
    expect(items[0]!.map((i) => i.type)).toEqual(['floor', 'locator', 'locator', 'locator', 'locator', 'dimension']);
    expect(items[0]![0]!.data).toEqual({ prev: { originX: 10, originY: 10 }, curr: { originX: 12, originY: 9 } });
    await undo(page);
    const undone = (await doc(page)).floors[0];
    expect([undone.origin, undone.locators[2].position, undone.dimensions[0].points]).toEqual([{ x: 10, y: 10 }, { x: 5, y: 5, z: 2 }, [0, 0, 4, 0]]);
  });

  it('undoing "Add floor" shows the floor shown before it', async () => {
    const page = await openEditor();
    const second = await page.evaluate(async () => {
      const project = (window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!;
      const floor = { ...structuredClone(project.floor!), id: 'f2', name: 'Second', locators: [], images: [], dimensions: [] };
      project.vtData.floors.splice(1, 0, floor);
      await project.floorAdded(floor);
      return floor.id;
    });
    await contextMenuEntry(page, await screenOf(page, 3, -3), 'context-menu-add-floor');
    await page.locator('kw-modal button.primary').click();
    const shown = () => page.evaluate(() => (window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!.floor?.name);
    await expect.poll(shown).toBe('new floor');
    await undo(page);
    await expect.poll(async () => (await doc(page)).floors.length).toBe(2);
    expect([await shown(), second]).toEqual(['Second', 'f2']);
  });

  it('with no floor shown offers only Add Floor; the dialog refuses bad sizes and makes the floor', async () => {
    const page = await openEditor();
    await page.evaluate(() => {
      const project = (window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!;
      const id = project.floor!.id;
      project.vtData.floors.splice(project.vtData.floors.findIndex((f) => f.id === id), 1);
      return project.floorRemoved(id);
    });
    await click(page, { x: 400, y: 300 }, 'right');
    await expect.poll(() => page.locator('kw-context-menu.stage-menu kw-i18n').evaluateAll((els) => els.map((e) => e.getAttribute('key')))).toEqual(['context-menu-add-floor']);
    await page.locator('kw-context-menu.stage-menu kw-i18n[key="context-menu-add-floor"]').click();
    const width = page.locator('.floor-dialog input[name="width"]');
    for (const [value, key] of [['2001', 'Width must not exceed 2000 m'], ['1.5', 'Width must be a positive integer'], ['0', 'Width must be a positive integer'], ['1', '']]) {
      await width.fill(value);
      expect(await page.locator('.floor-dialog .form-error').nth(1).getAttribute('data-key')).toBe(key);
    }
    await width.fill('51');
    await page.locator('.floor-dialog input[name="height"]').fill('20');
    await page.locator('kw-modal button.primary').click();
    await expect.poll(async () => (await doc(page)).floors.map((f: { width: number; origin: unknown }) => [f.width, f.origin])).toEqual([[51, { x: 25.5, y: 10 }]]);
    const items = (await pushed(page)).flat();
    expect(items.map((i) => [i.type, (i.data as { index: number }).index])).toEqual([['add-floor', 0]]);
  });
});

describe('constraints', () => {
  it('an edge within 5 px shows the preview; a click inserts the vertex; right-clicks remove down to three', async () => {
    const page = await openEditor();
    const locatorId = (await doc(page)).floors[0].locators[2].id;
    await page.evaluate(() => (window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!.gotoPosition(5, 5));
    // The square around (5, 5): vertices (−3, −3), (−3, 3), (3, 3), (3, −3) relative to it. Edge 0 is x = 2.
    const near = await screenOf(page, 2 + 0.06, 5);
    await page.mouse.move(near.x - 30, near.y);
    await page.mouse.move(near.x, near.y);
    await page.waitForFunction(() => !!(window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!.constraintLayer!.findOne('.constraint-circle-preview'));
    await click(page, near);
    await expect.poll(() => pushed(page)).toHaveLength(1);
    const [[insert]] = await pushed(page);
    expect(insert).toEqual({ type: 'add-constraint-point', id: locatorId, data: { floorId: expect.any(String), index: 1, x: -3, y: expect.closeTo(0, 9) } });
    expect((await doc(page)).floors[0].locators[2].constraint).toHaveLength(5);
    for (const vertex of [[-3, 0], [-3, 3]] as const) {
      const at = await screenOf(page, 5 + vertex[0], 5 + vertex[1]);
      await click(page, at, 'right');
    }
    const at = await screenOf(page, 5 + 3, 5 + 3);
    await click(page, at, 'right');
    expect((await doc(page)).floors[0].locators[2].constraint).toEqual([{ x: -3, y: -3 }, { x: 3, y: 3 }, { x: 3, y: -3 }]);
    expect((await pushed(page)).flat().map((i) => i.type)).toEqual(['add-constraint-point', 'rm-constraint-point', 'rm-constraint-point']);
    expect(await page.locator('kw-context-menu').count()).toBe(0);
  });
});

describe('pictures', () => {
  async function addPicture(page: Page, path: string, at: { x: number; y: number }): Promise<void> {
    await page.evaluate((p) => {
      (window as unknown as { __fakeHost: { answers: { open: string[] } } }).__fakeHost.answers.open.push(p);
    }, path);
    await contextMenuEntry(page, await screenOf(page, at.x, at.y), 'context-menu-add-picture');
  }

  async function pngOf(page: Page, width: number, height: number): Promise<string> {
    return page.evaluate(({ width, height }) => {
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      const c = canvas.getContext('2d')!;
      c.fillStyle = '#345';
      c.fillRect(0, 0, width, height);
      return canvas.toDataURL('image/png').split(',')[1]!;
    }, { width, height });
  }

  it('a 1000 × 500 picture at (2, 3) covers 20 × 10 m; calibrating 400 px to 10 m makes it 25 m wide', async () => {
    const page = await openEditor();
    const png = await pngOf(page, 1000, 500);
    await page.evaluate((b) => { (window as unknown as { __fakeHost: { fsFiles: Record<string, string> } }).__fakeHost.fsFiles['/plans/a.png'] = b; }, png);
    await addPicture(page, '/plans/a.png', { x: 2, y: 3 });
    // The size is filled in once the picture has decoded.
    await expect.poll(async () => (await doc(page)).floors[0].images[0]?.width).toBe(1000);
    const picture = (await doc(page)).floors[0].images[0];
    expect(picture).toMatchObject({ x: 2, y: 3, width: 1000, height: 500, scaleX: 0.02, scaleY: 0.02, rotation: 0, locked: false, name: 'Untitled Picture' });
    expect(picture.dataUrl.startsWith('data:image/png;base64,')).toBe(true);
    expect((await pushed(page)).flat().map((i) => i.type)).toEqual(['add-image']);

    // Two points 400 picture pixels (8 m) apart, on a spot free of locators, all in view at 50 %.
    await page.evaluate(() => (window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!.zoomTo(50));
    await contextMenuEntry(page, await screenOf(page, 13, 8), 'Calibrate scale...');
    const a = await screenOf(page, 12, 8);
    const b = await screenOf(page, 20, 8);
    await click(page, a);
    await click(page, b);
    const input = page.locator('.calibration-dialog input');
    await input.fill('0');
    await page.locator('kw-modal button.primary').click();
    expect(await page.locator('.calibration-dialog .form-error').getAttribute('data-key')).toBe('Distance must be a positive number');
    await input.fill('10');
    await page.locator('kw-modal button.primary').click();
    await expect.poll(async () => (await doc(page)).floors[0].images[0].scaleX).toBeCloseTo(0.025, 12);
    const scaled = (await doc(page)).floors[0].images[0];
    expect(scaled.width * scaled.scaleX).toBeCloseTo(25, 9);
    const items = (await pushed(page)).flat();
    expect(items.map((i) => i.type)).toEqual(['add-image', 'image']);
    expect(items[1]!.data).toEqual({ prev: { floorId: expect.any(String), index: 0, scaleX: 0.02, scaleY: 0.02 }, curr: { floorId: expect.any(String), index: 0, scaleX: expect.closeTo(0.025, 12), scaleY: expect.closeTo(0.025, 12) } });
    // The picture was neither selected nor moved by the two clicks.
    expect(scaled).toMatchObject({ x: 2, y: 3 });
    await undo(page);
    const undone = (await doc(page)).floors[0].images[0];
    expect(undone.width * undone.scaleX).toBeCloseTo(20, 9);
  });

  it('resizing with the handle stores the scale the screen showed, and rotating a locator keeps its position', async () => {
    const page = await openEditor();
    const png = await pngOf(page, 400, 200);
    await page.evaluate((b) => { (window as unknown as { __fakeHost: { fsFiles: Record<string, string> } }).__fakeHost.fsFiles['/plans/a.png'] = b; }, png);
    await page.evaluate(() => (window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!.zoomTo(50));
    await addPicture(page, '/plans/a.png', { x: -9, y: 6 });
    await expect.poll(async () => (await doc(page)).floors[0].images).toHaveLength(1);
    await click(page, await screenOf(page, -8, 7));
    /** The page point of a handle anchor, and a record of the scale shown while the handle moves. */
    const anchor = (name: string) => page.evaluate((n) => {
      const w = window as unknown as EditorWindow & { __shown?: number };
      const project = w.__vantor.editor.editorProject(w.__vantor.app)!;
      for (const node of project.transformer!.nodes()) node.on('transform.test', () => { w.__shown = node.scaleX(); });
      const p = project.transformer!.findOne(`.${n}`)!.getAbsolutePosition();
      return { x: p.x + 72, y: p.y + 36 };
    }, name);
    const corner = await anchor('bottom-right');
    await drag(page, corner, { x: corner.x + 37, y: corner.y + 13 });
    await expect.poll(async () => (await pushed(page)).flat().map((i) => i.type)).toEqual(['add-image', 'image']);
    const shown = await page.evaluate(() => (window as unknown as { __shown: number }).__shown);
    const picture = (await doc(page)).floors[0].images[0];
    expect(Math.abs(picture.scaleX - shown)).toBeLessThan(1e-9);
    expect(Math.abs(picture.scaleX - Math.round(shown * 1000) / 1000)).toBeGreaterThan(1e-9);

    await click(page, await screenOf(page, 0, 0));
    const rotater = await anchor('rotater');
    await drag(page, rotater, { x: rotater.x + 40, y: rotater.y + 25 });
    await expect.poll(async () => (await doc(page)).floors[0].locators[0].angles.yaw).not.toBe(0);
    expect((await doc(page)).floors[0].locators[0].position).toEqual({ x: 0, y: 0, z: 2 });
  });

  it('a locked picture: a band starts on it and takes it in; a group drag leaves it, a group delete keeps it', async () => {
    const page = await openEditor();
    const png = await pngOf(page, 1000, 500);
    await page.evaluate((b) => { (window as unknown as { __fakeHost: { fsFiles: Record<string, string> } }).__fakeHost.fsFiles['/plans/a.png'] = b; }, png);
    await page.evaluate(() => (window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!.zoomTo(50));
    await addPicture(page, '/plans/a.png', { x: -9, y: -9 });
    await expect.poll(async () => (await doc(page)).floors[0].images).toHaveLength(1);
    await page.evaluate(() => {
      const project = (window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!;
      project.floor!.images[0]!.locked = true;
      project.redrawImage(project.floor!, project.floor!.images[0]!);
    });
    await setMode(page, 'select');
    const { locators, images: [picture] } = (await doc(page)).floors[0];
    // From a point on the picture to beyond the first locator: the picture, (0, 0) and (−5, −5).
    await drag(page, await screenOf(page, -8.5, -8.5), await screenOf(page, 1, 0.5));
    const selection = () => page.evaluate(() => {
      const project = (window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!;
      return project.layers.get(project.floor!.id)!.selection.nodes().map((n) => n.id()).sort();
    });
    await expect.poll(selection).toEqual([picture.id, locators[0].id, locators[1].id].sort());
    await drag(page, await screenOf(page, 0, 0), await screenOf(page, 1, 1));
    await expect.poll(async () => (await doc(page)).floors[0].locators[1].position).toMatchObject({ x: -4, y: -4 });
    expect((await doc(page)).floors[0].images[0]).toMatchObject({ x: -9, y: -9 });
    await page.focus('.project:not(.device-management-table)');
    await page.keyboard.press('Delete');
    const after = (await doc(page)).floors[0];
    expect([after.images.map((p: { id: string }) => p.id), after.locators.length]).toEqual([[picture.id], 2]);
  });

  it.each([
    ['a file that cannot be read', '/plans/missing.png', undefined, 'The picture cannot be read'],
    ['bytes that do not decode', '/plans/bad.png', btoa('not a picture'), 'The picture cannot be read'],
  ])('%s adds nothing, records nothing and says so', async (_, path, bytes, key) => {
    const page = await openEditor();
    if (bytes) await page.evaluate(({ p, b }) => { (window as unknown as { __fakeHost: { fsFiles: Record<string, string> } }).__fakeHost.fsFiles[p] = b; }, { p: path, b: bytes });
    await addPicture(page, path, { x: 3, y: -3 });
    await expect.poll(() => page.locator(`kw-modal kw-i18n[key="${key}"]`).count()).toBe(1);
    expect((await doc(page)).floors[0].images).toEqual([]);
    expect(await pushed(page)).toEqual([]);
  });

  it('an SVG without a media type is typed by its content and draws', async () => {
    const page = await openEditor();
    const svg = btoa('<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50"><rect width="100" height="50" fill="red"/></svg>');
    await page.evaluate((b) => { (window as unknown as { __fakeHost: { fsFiles: Record<string, string> } }).__fakeHost.fsFiles['/plans/p.svg'] = b; }, svg);
    await addPicture(page, '/plans/p.svg', { x: 3, y: -3 });
    // Drawn to a picture at the size its import dialog offers first.
    await page.locator('kw-modal.import-dialog button.primary').click();
    await expect.poll(async () => (await doc(page)).floors[0].images[0]?.width).toBe(100);
    expect((await doc(page)).floors[0].images[0].dataUrl.startsWith('data:image/png;base64,')).toBe(true);
  });
});

describe('bad input in an opened document', () => {
  it('draws what it can and keeps names as text', async () => {
    const page = await openEditor();
    const result = await page.evaluate(async () => {
      const h = (window as unknown as EditorWindow).__vantor;
      const bad = {
        id: 'p', name: 'x',
        floors: [{
          id: 'f', name: '<img src=x onerror="window.__owned=1">', width: 0, height: 10, origin: { x: 0, y: 0 },
          default_locator_height: 3, default_locator_angles: { yaw: 0, pitch: 0, roll: 0 },
          locators: [
            { id: 'l1', name: '<b>x</b>', model: 'NOPE', position: { x: 1, y: 1, z: 2 }, angles: { yaw: 0, pitch: 0, roll: 0 }, constraint: [{ x: 0, y: 0 }] },
            { id: 'l2', name: 'y', model: 42, position: { x: 2, y: 1, z: 2 }, angles: { yaw: 0, pitch: 0, roll: 0 } },
          ],
          images: [{ id: 'i1', name: 'pic', dataUrl: 'data:;base64,AAAA', x: 0, y: 0 }, { id: 'i2', name: 'nourl', x: 0, y: 0 }],
          dimensions: [{ id: 'd1', name: '', points: [0, 0] }],
        }],
      };
      const project = h.editor.createEditorProject(h.app, bad as never);
      await project.openFloor(bad.floors[0] as never);
      project.zoomTo(1000);
      project.stage.draw();
      const drawn = { bodies: project.locatorLayer!.getChildren().length, dimensions: project.dimensionLayer!.getChildren().length };
      project.destroy();
      return { ...drawn, owned: (window as unknown as { __owned?: number }).__owned };
    });
    expect(result).toEqual({ bodies: 2, dimensions: 1, owned: undefined });
  });
});
