// The accuracy views on the editor's stage in Chromium: the title-bar choice puts the accuracy
// image in place of the coverage heatmap and the accuracy figures and legend in place of the
// coverage figures, and back; the heatmap switch takes either away; an edit redraws the view.

import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { pagePerTest, waitForEditor } from './app';

const open = pagePerTest();

type EditorWindow = Window & { __vantor: import('./harness').Harness };

async function openEditor(): Promise<Page> {
  const page = await open();
  await waitForEditor(page);
  return page;
}

const state = (page: Page) =>
  page.evaluate(() => {
    const h = (window as unknown as EditorWindow).__vantor;
    const project = h.editor.editorProject(h.app)!;
    const text = (id: string) => document.getElementById(id)!.textContent;
    return {
      heatmap: project.heatmapLayer!.find('.heatmap').length,
      accuracy: project.heatmapLayer!.find('.accuracy').length,
      coverageShown: !document.querySelector<HTMLElement>('.statusbar-coverage')!.hidden,
      accuracyShown: !document.querySelector<HTMLElement>('.statusbar-accuracy')!.hidden,
      singleShown: !document.querySelector<HTMLElement>('.statusbar-accuracy-single')!.hidden,
      share: text('statusbar-accuracy-share'),
      single: text('statusbar-accuracy-single-share'),
      legend: [...document.querySelectorAll('#statusbar-accuracy-legend .statusbar-band')].map((b) => b.textContent),
      choice: document.querySelector<HTMLElement>('#titlebar-heatmap-view')!.title,
      marked: [...document.querySelectorAll<HTMLElement>('#select-heatmap-view.selected')].map((e) => e.dataset['id']),
    };
  });

const choose = (page: Page, view: string) => page.click(`#titlebar-heatmap-view`).then(() => page.click(`#select-heatmap-view[data-id="${view}"]`));

describe('the accuracy views', () => {
  it('take the heatmap\'s place from the title bar, with their figures and legend, and give it back', async () => {
    const page = await openEditor();
    expect(await state(page)).toMatchObject({ heatmap: 1, accuracy: 0, coverageShown: true, accuracyShown: false, choice: 'Coverage', marked: ['coverage'] });

    await choose(page, 'accuracy');
    const accuracy = await state(page);
    expect(accuracy).toMatchObject({ heatmap: 0, accuracy: 1, coverageShown: false, accuracyShown: true, singleShown: false, choice: 'Accuracy', marked: ['accuracy'] });
    expect(accuracy.legend).toEqual(['≤0.3', '≤0.5', '≤1', '≤2', '>2']);
    expect(Number.parseFloat(accuracy.share!)).toBeGreaterThan(0);

    await choose(page, 'single-failure');
    const single = await state(page);
    expect(single).toMatchObject({ accuracy: 1, singleShown: true, share: accuracy.share, choice: 'Single failure' });
    expect(Number.parseFloat(single.single!)).toBeLessThan(Number.parseFloat(single.share!));

    // An edit that takes every locator away leaves no value anywhere.
    await page.evaluate(() => {
      const h = (window as unknown as EditorWindow).__vantor;
      h.editor.editorProject(h.app)!.floor!.locators.length = 0;
      h.app.bus.emit('HISTORY_CHANGE');
    });
    expect(await state(page)).toMatchObject({ share: '0.0 %', single: '0.0 %' });

    await page.click('#titlebar-button-heatmap');
    expect(await state(page)).toMatchObject({ heatmap: 0, accuracy: 0, coverageShown: false, accuracyShown: false });
    await page.click('#titlebar-button-heatmap');
    await choose(page, 'coverage');
    // No locators left: no coverage image, and none of the floor covered.
    expect(await state(page)).toMatchObject({ heatmap: 0, accuracy: 0, coverageShown: true, accuracyShown: false, choice: 'Coverage' });
  });
});
