// The heatmap in Chromium: the typed-array image against the literal Canvas 2D drawing of the same
// scenes in the same engine, and the image node the stage adapter puts into a layer.

import { build } from 'esbuild';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { HeatmapLab } from '../reference/heatmap-lab';
import type { randomScene as RandomScene } from '../reference/scenes';
import { launchBrowser } from './app';

type LabWindow = Window & { __heatmapLab: HeatmapLab & { randomScene: typeof RandomScene } };

let browser: Browser;
let page: Page;
beforeAll(async () => {
  const bundle = await build({
    entryPoints: [new URL('../reference/heatmap-lab.ts', import.meta.url).pathname],
    bundle: true,
    format: 'iife',
    target: ['es2022'],
    write: false,
    logLevel: 'warning',
  });
  browser = await launchBrowser();
  page = await browser.newPage();
  page.on('pageerror', (error) => {
    throw error;
  });
  await page.setContent('<!doctype html><html><body style="margin:0"></body></html>');
  await page.addScriptTag({ content: bundle.outputFiles[0]!.text });
});
afterAll(async () => {
  await browser?.close();
});

describe('the heatmap against the literal canvas drawing', () => {
  it('covers the same pixels but within a pixel of an edge, and matches colours within 3 levels on 99 %', async () => {
    const results = await page.evaluate(() => (window as unknown as LabWindow).__heatmapLab.fidelityScenes());
    for (const { scene, fidelity } of results) {
      console.log(scene, JSON.stringify(fidelity));
      expect(fidelity.bothCover).toBeGreaterThan(1000);
      expect(fidelity.coverageDiffersAwayFromEdges).toBe(0);
      expect(fidelity.beyondThreeLevels / fidelity.bothCover).toBeLessThanOrEqual(0.01);
    }
  });
});

describe('the stage adapter', () => {
  it('keeps one image node over the floor at scale 1/3, half opaque, deaf to the pointer', async () => {
    const result = await page.evaluate(() => {
      const lab = (window as unknown as LabWindow).__heatmapLab;
      const scene = {
        name: 'two',
        floor: { width: 20, height: 10, origin: { x: 5, y: 4 } },
        locators: [-2, 2].map((x) => ({
          model: 'KR120-S',
          position: { x, y: 0, z: 3 },
          angles: { yaw: 0, pitch: 0, roll: 0 },
        })),
      };
      return lab.onStage(scene, 3, { x: -2, y: 0 });
    });
    expect(result.nodes).toEqual([{ x: -5, y: -4, scaleX: 1 / 3, scaleY: 1 / 3, opacity: 0.5, listening: false }]);
    // Green at half opacity over a transparent layer.
    expect(result.colour).toEqual([0, 255, 0, expect.closeTo(128, 0)]);
    expect(result.figures!.atLeast2).toBeGreaterThan(0);
  });

  it('shows an edit where the locator went and nothing where it was', async () => {
    const [before, left, arrived] = await page.evaluate(() => {
      const lab = (window as unknown as LabWindow).__heatmapLab;
      // Enough locators that the edit redraws only the boxes it touches.
      const scene = (firstY: number) => ({
        name: 'row',
        floor: { width: 60, height: 20, origin: { x: 30, y: 10 } },
        locators: [-25, -20, -15, -10, -5, 0, 5, 10, 15, 20, 25].map((x, i) => ({
          model: 'KR120-S',
          position: { x, y: i === 0 ? firstY : 0, z: 3 },
          angles: { yaw: 0, pitch: 0, roll: 0 },
        })),
      });
      return [
        lab.onStage(scene(0), 1, { x: -28, y: 0 }).colour,
        lab.onStage(scene(8), 1, { x: -28, y: 0 }).colour,
        lab.onStage(scene(8), 0, { x: -25, y: 8 }).colour,
      ];
    });
    expect(before[3]).toBeGreaterThan(0);
    expect(left).toEqual([0, 0, 0, 0]);
    expect(arrived[3]).toBeGreaterThan(0);
  });

  it('removes the image for a floor without area', async () => {
    const nodes = await page.evaluate(() => {
      const lab = (window as unknown as LabWindow).__heatmapLab;
      const locators = [{ model: 'KR120-S', position: { x: 0, y: 0, z: 3 }, angles: { yaw: 0, pitch: 0, roll: 0 } }];
      lab.onStage({ name: 'a', floor: { width: 10, height: 10, origin: { x: 5, y: 5 } }, locators }, 1, { x: 0, y: 0 });
      return lab.onStage({ name: 'b', floor: { width: 0, height: 10, origin: { x: 0, y: 5 } }, locators }, 1, { x: 0, y: 0 });
    });
    expect(nodes.nodes).toEqual([]);
    expect(nodes.figures).toBeUndefined();
  });
});
