// The heatmap on the editor's stage in Chromium: the start-up project's image and constraint
// polygons, the title-bar switch, redraws on history changes and floor changes, the status bar's
// coverage figures beside it, and one image drawn per edit.

import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { pagePerTest, waitForEditor } from './app';

const open = pagePerTest();

type EditorWindow = Window & { __vantor: import('./harness').Harness };

interface StageState {
  images: number;
  imageScale: number | undefined;
  constraints: number;
  figuresShown: boolean;
  figures: string[];
}

async function openEditor(): Promise<Page> {
  const page = await open();
  await waitForEditor(page);
  return page;
}

const state = (page: Page): Promise<StageState> =>
  page.evaluate(() => {
    const h = (window as unknown as EditorWindow).__vantor;
    const project = h.editor.editorProject(h.app)!;
    const images = project.heatmapLayer!.find('.heatmap');
    const bar = document.querySelector<HTMLElement>('.statusbar-coverage')!;
    return {
      images: images.length,
      imageScale: images[0]?.scaleX(),
      constraints: project.constraintLayer!.getChildren().length,
      figuresShown: !bar.hidden,
      figures: [1, 2, 3].map((n) => document.getElementById(`statusbar-coverage-${n}`)!.textContent ?? ''),
    };
  });

/** Changes the document as an edit would and announces it as a history change. */
const edit = (page: Page, change: string): Promise<void> =>
  page.evaluate((change) => {
    const h = (window as unknown as EditorWindow).__vantor;
    const project = h.editor.editorProject(h.app)!;
    new Function('floor', change)(project.floor);
    h.app.bus.emit('HISTORY_CHANGE');
  }, change);

describe('the heatmap on the stage', () => {
  it('draws the start-up floor with its constraint polygons and figures, and the switch takes all three away and back', async () => {
    const page = await openEditor();
    const on = await state(page);
    expect(on).toMatchObject({ images: 1, imageScale: 1 / 3, constraints: 1, figuresShown: true });
    expect(Number.parseFloat(on.figures[0]!)).toBeGreaterThan(0);

    await page.click('#titlebar-button-heatmap');
    expect(await state(page)).toMatchObject({ images: 0, constraints: 0, figuresShown: false });
    // A change while off draws nothing.
    await edit(page, 'floor.locators[0].position.x += 1');
    expect(await state(page)).toMatchObject({ images: 0, constraints: 0, figuresShown: false });

    await page.click('#titlebar-button-heatmap');
    expect(await state(page)).toMatchObject({ images: 1, constraints: 1, figuresShown: true });
  });

  it('follows history changes: figures of the locators as they are, none drawn for a floor without locators or area', async () => {
    const page = await openEditor();
    // Two untilted KR120-S at 3 m, 4 m apart, on a 20 m × 20 m floor.
    await edit(page, `
      floor.width = 20; floor.height = 20; floor.origin = { x: 10, y: 10 };
      floor.locators.splice(2);
      floor.locators.forEach((l, i) => { l.model = 'KR120-S'; l.position = { x: i ? 2 : -2, y: 0, z: 3 };
        l.angles = { yaw: 0, pitch: 0, roll: 0 }; delete l.constraint; });`);
    const two = await state(page);
    expect(two).toMatchObject({ images: 1, constraints: 0, figuresShown: true });
    const shares = two.figures.map((f) => Number.parseFloat(f));
    expect(shares[0]).toBeCloseTo(33.4, 0);
    expect(shares[1]).toBeCloseTo(12.3, 0);
    expect(shares[2]).toBe(0);

    await edit(page, 'floor.locators.length = 0');
    expect(await state(page)).toMatchObject({ images: 0, figuresShown: true, figures: ['0.0 %', '0.0 %', '0.0 %'] });

    await edit(page, 'floor.locators.push({ id: "x", name: "x", model: "KR120-S", position: { x: 0, y: 0, z: 3 }, angles: { yaw: 0, pitch: 0, roll: 0 } }); floor.width = 0');
    expect(await state(page)).toMatchObject({ images: 0, figuresShown: false });
  });

  it('draws one image per edit, undo and redo, however many of their announcements arrive', async () => {
    const page = await openEditor();
    // Counts the images written into the heatmap's canvas.
    await page.evaluate(() => {
      const w = window as unknown as { __heatmapDraws: number };
      w.__heatmapDraws = 0;
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (this: CanvasRenderingContext2D, ...args: unknown[]) {
        w.__heatmapDraws += 1;
        return (put as (...a: unknown[]) => void).apply(this, args);
      };
    });
    const draws = (): Promise<number> => page.evaluate(() => (window as unknown as { __heatmapDraws: number }).__heatmapDraws);
    const historyStored = (): Promise<unknown> =>
      page.evaluate(() => new Promise<void>((resolve) => {
        const h = (window as unknown as EditorWindow).__vantor;
        const off = h.app.bus.on('HISTORY_CHANGE', () => {
          off();
          setTimeout(resolve, 50);
        });
      }));
    const steps: Array<[name: string, act: string]> = [
      // As the stage's tools do: the document and the stage first, then the history item.
      ['edit', `
        const floor = project.floor; const locator = floor.locators[0];
        const prev = { floorId: floor.id, index: 0, x: locator.position.x };
        locator.position.x += 1;
        project.redrawHeatmap();
        project.push([{ type: 'locator', id: locator.id, data: { prev, curr: { ...prev, x: locator.position.x } } }]);`],
      ['undo', 'void h.app.history.undo();'],
      ['redo', 'void h.app.history.redo();'],
    ];
    for (const [name, act] of steps) {
      const before = await draws();
      const stored = historyStored();
      await page.evaluate((act) => {
        const h = (window as unknown as EditorWindow).__vantor;
        new Function('h', 'project', act)(h, h.editor.editorProject(h.app));
      }, act);
      await stored;
      expect({ name, draws: (await draws()) - before }).toEqual({ name, draws: 1 });
    }
    // An announcement without a change draws nothing, and the figures stay shown.
    const before = await draws();
    await page.evaluate(() => (window as unknown as EditorWindow).__vantor.app.bus.emit('HISTORY_CHANGE'));
    expect(await draws()).toBe(before);
    expect(await state(page)).toMatchObject({ images: 1, figuresShown: true });
  });
});
