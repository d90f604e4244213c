// "Plan coverage..." from the stage context menu in Chromium: the dialog, the faded proposal, Apply
// as one history entry that one undo takes back, Discard and Cancel that leave nothing, a dragged
// rectangle, and the messages for an area already covered or too small.

import type { Page } from 'playwright-core';
import { describe, expect, it, vi } from 'vitest';
import type { HistoryItem } from '../../src/project/history-items';
import { pagePerTest, waitForEditor } from './app';

const open = pagePerTest();
vi.setConfig({ testTimeout: 120_000 });

type EditorWindow = Window & { __vantor: import('./harness').Harness; __pushed: HistoryItem[][] };

/** The editor with the floor shown set up by `setup` (a function body over `floor`), pushes recorded. */
async function openEditor(setup: string): Promise<Page> {
  const page = await open();
  await waitForEditor(page);
  await page.evaluate((setup) => {
    const w = window as unknown as EditorWindow;
    const project = w.__vantor.editor.editorProject(w.__vantor.app)!;
    new Function('floor', setup)(project.floor);
    project.redrawHeatmap();
    w.__pushed = [];
    const history = w.__vantor.app.history as unknown as { push(items: HistoryItem[]): void };
    const push = history.push.bind(history);
    history.push = (items) => {
      w.__pushed.push(structuredClone(items));
      push(items);
    };
  }, setup);
  return page;
}

/** Page point of a floor point. */
const screenOf = (page: Page, x: number, y: number) =>
  page.evaluate(({ x, y }) => {
    const h = (window as unknown as EditorWindow).__vantor;
    const stage = h.editor.editorProject(h.app)!.stage;
    const r = stage.container().getBoundingClientRect();
    return { x: r.x + stage.x() + x * stage.scaleX(), y: r.y + stage.y() + y * stage.scaleY() };
  }, { x, y });

interface Choice {
  area?: 'floor' | 'rectangle';
  k: string;
  share: string;
  existing: boolean;
}

/** Opens the dialog from the stage context menu. */
/** Waits until the stage has drawn (and with it its hit graph) after the last change. */
const settle = (page: Page): Promise<void> =>
  page.evaluate(() => new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve()))));

async function openDialog(page: Page): Promise<void> {
  await settle(page);
  await page.waitForFunction(() => !document.querySelector('kw-modal, kw-context-menu'));
  // A point with no element under it.
  const at = await screenOf(page, 8, -3);
  await page.mouse.click(at.x, at.y, { button: 'right' });
  await page.locator('kw-context-menu.stage-menu kw-i18n[key="Plan coverage..."]').click();
}

async function planFromMenu(page: Page, choice: Choice): Promise<void> {
  await openDialog(page);
  const form = page.locator('kw-modal .plan-dialog');
  await form.locator('select[name=area]').selectOption(choice.area ?? 'floor');
  await form.locator('select[name=k]').selectOption(choice.k);
  await form.locator('input[name=share]').fill(choice.share);
  await form.locator('input[name=existing]').setChecked(choice.existing);
  await page.click('kw-modal:has(.plan-dialog) button.primary');
}

const state = (page: Page) =>
  page.evaluate(() => {
    const w = window as unknown as EditorWindow;
    const project = w.__vantor.editor.editorProject(w.__vantor.app)!;
    return {
      locators: project.floor!.locators.map((l) => ({ name: l.name, model: l.model, z: l.position.z, yaw: l.angles.yaw })),
      previews: project.layer!.find('.plan-preview').length,
      dialogs: document.querySelectorAll('kw-modal .plan-dialog, kw-modal .plan-progress, kw-modal .plan-proposal, kw-modal .plan-outcome').length,
      pushed: w.__pushed,
      figure: document.getElementById('statusbar-coverage-1')!.textContent,
    };
  });

const undo = async (page: Page): Promise<void> => {
  await page.waitForTimeout(300);
  await page.evaluate(() => (window as unknown as EditorWindow).__vantor.app.history!.undo());
};

describe('planning coverage from the stage', () => {
  it('proposes faded locators; Discard leaves nothing; Apply adds them as one entry that one undo removes', async () => {
    const page = await openEditor('floor.locators.length = 0; floor.width = 30; floor.height = 20; floor.origin = { x: 15, y: 10 };');
    // The form starts from the floor's height and the defaults k = 2, p = 95.
    await openDialog(page);
    const form = page.locator('kw-modal .plan-dialog');
    expect(await form.locator('input[name=height]').inputValue()).toBe('3');
    expect(await form.locator('select[name=k]').inputValue()).toBe('2');
    expect(await form.locator('input[name=share]').inputValue()).toBe('95');
    // A bad share is refused in place.
    await form.locator('input[name=share]').fill('0');
    await page.click('kw-modal:has(.plan-dialog) button.primary');
    expect(await form.locator('.form-error').last().getAttribute('data-key')).toBe('Share must be between 1 and 100 %');
    await page.click('kw-modal:has(.plan-dialog) button:not(.primary)');
    await page.waitForFunction(() => !document.querySelector('kw-modal .plan-dialog'));

    await planFromMenu(page, { k: '1', share: '95', existing: true });
    await page.waitForSelector('kw-modal .plan-proposal');
    const count = Number(await page.textContent('.plan-count'));
    expect(count).toBeGreaterThan(3);
    expect(Number.parseFloat((await page.textContent('.plan-share-1'))!)).toBeGreaterThanOrEqual(95);
    expect((await state(page)).previews).toBe(1);
    await page.click('kw-modal:has(.plan-proposal) button:not(.primary)');
    await page.waitForFunction(() => !document.querySelector('kw-modal .plan-proposal'));
    expect(await state(page)).toMatchObject({ locators: [], previews: 0, pushed: [] });

    await planFromMenu(page, { k: '1', share: '95', existing: true });
    await page.waitForSelector('kw-modal .plan-proposal');
    await page.click('kw-modal:has(.plan-proposal) button.primary');
    const applied = await state(page);
    expect(applied.locators).toHaveLength(count);
    expect(new Set(applied.locators.map((l) => JSON.stringify(l)))).toEqual(new Set([JSON.stringify({ name: 'KR120-S', model: 'KR120-S', z: 3, yaw: 0 })]));
    expect(applied.pushed).toHaveLength(1);
    expect(applied.pushed[0]!.map((i) => i.type)).toEqual(Array(count).fill('add-locator'));
    expect(applied.previews).toBe(0);
    expect(Number.parseFloat(applied.figure!)).toBeGreaterThanOrEqual(95);

    await undo(page);
    expect((await state(page)).locators).toEqual([]);
  });

  it('with the existing locators not counting, the plan takes their place in one entry that one undo takes back', async () => {
    // The start-up floor, 30 × 20 m, keeps its four demonstration locators.
    const page = await openEditor('');
    const before = await state(page);
    expect(before.locators).toHaveLength(4);
    await planFromMenu(page, { k: '2', share: '95', existing: false });
    await page.waitForSelector('kw-modal .plan-proposal');
    const count = Number(await page.textContent('.plan-count'));
    await page.click('kw-modal:has(.plan-proposal) button.primary');
    const applied = await state(page);
    expect(applied.locators).toHaveLength(count);
    expect(applied.pushed).toHaveLength(1);
    expect(applied.pushed[0]!.map((i) => i.type)).toEqual([...Array(4).fill('rm-locator'), ...Array(count).fill('add-locator')]);
    const positions = await page.evaluate(() => {
      const w = window as unknown as EditorWindow;
      return w.__vantor.editor.editorProject(w.__vantor.app)!.floor!.locators.map((l) => [l.position.x, l.position.y] as const);
    });
    const apart = positions.every(([x, y], i) => positions.every(([u, v], j) => j <= i || Math.hypot(x - u, y - v) >= 1 - 1e-9));
    expect(apart).toBe(true);
    await undo(page);
    expect((await state(page)).locators).toEqual(before.locators);
  });

  it('Cancel during a long run closes the dialog and leaves the plan and the history as they were', async () => {
    const page = await openEditor('floor.width = 150; floor.height = 150; floor.origin = { x: 75, y: 75 };');
    const before = await state(page);
    await planFromMenu(page, { k: '1', share: '95', existing: true });
    await page.waitForSelector('kw-modal.plan-running progress');
    await page.click('kw-modal.plan-running button');
    // Nothing of the cancelled run arrives later.
    await page.waitForTimeout(1000);
    expect(await state(page)).toMatchObject({ locators: before.locators, previews: 0, dialogs: 0, pushed: [] });
  });

  it.each([
    ['an area the existing locators already cover', 1, 'The target is already met: no locator is needed'],
    ['a click without a rectangle', 0, 'The area is too small for one locator'],
  ])('a dragged rectangle: %s says so and proposes nothing', async (_name, side, message) => {
    const page = await openEditor(`floor.locators.splice(3); floor.locators.forEach((l) => {
      l.model = 'KR120-S'; l.position = { x: 0, y: 0, z: 3 }; l.angles = { yaw: 0, pitch: 0, roll: 0 }; delete l.constraint; });`);
    const before = await state(page);
    await planFromMenu(page, { area: 'rectangle', k: '3', share: '95', existing: true });
    const from = await screenOf(page, -side, -side);
    const to = await screenOf(page, side, side);
    await page.waitForSelector('kw-modal', { state: 'detached' });
    await settle(page);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2);
    await page.mouse.move(to.x, to.y);
    await page.mouse.up();
    await page.waitForSelector('kw-modal .plan-outcome');
    expect(await page.getAttribute('kw-modal .plan-outcome kw-i18n', 'key')).toBe(message);
    expect(await state(page)).toMatchObject({ locators: before.locators, previews: 0, pushed: [] });
  });
});
