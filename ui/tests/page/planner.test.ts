// The coverage planner in Chromium, through its worker as the page ships it: progress, the result,
// and a cancel that stops it for good.

import { build } from 'esbuild';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import type { PlanRequest } from '../../src/editor/planner/planner';
import type { PlannerLab } from '../reference/planner-lab';
import { pagePerTest } from './app';

type LabWindow = Window & { __plannerLab: PlannerLab };

let lab = '';
beforeAll(async () => {
  const bundle = await build({
    entryPoints: [new URL('../reference/planner-lab.ts', import.meta.url).pathname],
    bundle: true,
    format: 'iife',
    target: ['es2022'],
    write: false,
    logLevel: 'warning',
  });
  lab = bundle.outputFiles[0]!.text;
});

const open = pagePerTest();

async function shippedPage(): Promise<Page> {
  const page = await open({ bundle: 'app' });
  await page.evaluate(lab); // evaluated, not inserted: the page's policy admits only its own scripts
  return page;
}

const rect = (w: number, h: number) => [
  { x: 0, y: 0 },
  { x: w, y: 0 },
  { x: w, y: h },
  { x: 0, y: h },
];

function request(w: number, h: number, height = 3): PlanRequest {
  return { area: rect(w, h), model: 'KR120-S', height, k: 1, share: 0.99, existing: [] };
}

describe('the coverage planner in its worker', () => {
  it('reports progress and returns a plan that reaches the target', async () => {
    const page = await shippedPage();
    const report = await page.evaluate(
      (r) => (window as unknown as LabWindow).__plannerLab.run(r),
      request(60, 40),
    );
    expect(report.error).toBeUndefined();
    expect(report.result).toMatchObject({ kind: 'plan' });
    if (report.result?.kind !== 'plan') return;
    expect(report.result.reached).toBeGreaterThanOrEqual(0.99);
    expect(report.result.positions.length).toBeGreaterThan(10);
    expect(report.progress.length).toBeGreaterThan(0);
    expect(report.progress).toEqual([...report.progress].sort((a, b) => a - b));
  });

  it('stops at once on cancel, and nothing of the run arrives afterwards', async () => {
    const page = await shippedPage();
    const report = await page.evaluate(
      (r) => (window as unknown as LabWindow).__plannerLab.run(r, 300),
      // At 3 m this area needs more than 500 locators and is refused at once; at 8 m it is planned.
      request(300, 300, 8),
    );
    expect(report.result).toBeUndefined();
    expect(report.error).toBe('PlanCancelled: cancelled');
    expect(report.lateMessages).toBe(0);
  });
});
