// Times the heatmap redraw (typed arrays through the stage adapter, the image reaching a Konva
// layer) against the literal Canvas 2D drawing in the same engine, and compares their pixels.
// Usage: node bench.mjs chromium | app   (app: VANTOR_APP names a testing build; run inside
// Xvfb and a network namespace, as run.sh does). Prints figures; asserts nothing.
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

const here = dirname(fileURLToPath(import.meta.url));
const ui = join(here, '../../ui');
const require = createRequire(join(ui, 'package.json'));
const { build } = require('esbuild');

const engine = process.argv[2] ?? 'chromium';
const runs = Number(process.env.RUNS ?? 61);
const bundle = (
  await build({
    entryPoints: [join(ui, 'tests/reference/heatmap-lab.ts')],
    bundle: true,
    format: 'iife',
    target: ['es2022', 'safari16'],
    write: false,
    logLevel: 'warning',
  })

).outputFiles[0].text.replace(/^"use strict";/, ''); // runs inside a function body in the application

/** Runs `expression` (an async expression over window.__heatmapLab) in the engine. */
let evaluate;
let stop;
if (engine === 'chromium') {
  const { chromium } = require('playwright-core');
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu'],
  });
  const page = await browser.newPage();
  await page.setContent('<!doctype html><html><body style="margin:0"></body></html>');
  await page.addScriptTag({ content: bundle });
  evaluate = (expression) => page.evaluate(`(async () => ${expression})()`);
  stop = () => browser.close();
} else {
  const { launch, makeHome } = await import('../../tests/e2e/app.mjs');
  const app = await launch(makeHome().env);
  // The literal drawing of 1000 locators takes many seconds in this engine.
  await app.session.cmd('POST', '/timeouts', { script: 1_800_000 });
  const loaded = await app.session.run(`${bundle}\nreturn typeof window.__heatmapLab;`);
  if (!loaded.ok) throw new Error(loaded.error);
  evaluate = async (expression) => {
    const result = await app.session.run(`return await (${expression});`);
    if (!result.ok) throw new Error(result.error);
    return result.value;
  };
  stop = () => app.stop();
}

const percent = (v) => `${(100 * v).toFixed(2)} %`;
try {
  console.log(`heatmap in ${engine}: ${await evaluate('navigator.userAgent')}`);
  const names = await evaluate('window.__heatmapLab.sceneNames()');
  const chosen = process.env.SCENES ? process.env.SCENES.split(',').map(Number) : names.map((_, i) => i);
  for (const i of chosen) {
    // The literal drawing of 1000 locators takes tens of seconds; LITERAL_1000=0 leaves it out, LITERAL=0 all.
    const literalRuns = process.env.LITERAL === '0' ? 0 : i === 2 ? Number(process.env.LITERAL_1000 ?? 1) : 3;
    const t = await evaluate(`window.__heatmapLab.time(${i}, { runs: ${runs}, literalRuns: ${literalRuns} })`);
    const f = t.fidelity;
    console.log(
      `${t.scene}: redraw median ${t.median.toFixed(1)} ms, mean ${t.mean.toFixed(2)} ms, max ${t.max.toFixed(1)} ms (${t.runs} runs after warm-up); ` +
        (t.literalRuns
          ? `literal median ${t.literalMedian.toFixed(0)} ms (${t.literalRuns} runs); speed-up ${t.speedUp.toFixed(0)}x (of means ${(t.literalMean / t.mean).toFixed(0)}x)`
          : 'literal not run'),
    );
    const parts = await evaluate(`window.__heatmapLab.profile(${i}, ${runs})`);
    console.log(
      `  parts (means): raster pass ${parts.render.toFixed(2)} ms, image to canvas and node ${parts.put.toFixed(2)} ms, layer draw ${parts.stage.toFixed(2)} ms`,
    );
    console.log(
      `  figures: >=1 ${percent(t.figures.atLeast1)}, >=2 ${percent(t.figures.atLeast2)}, >=3 ${percent(t.figures.atLeast3)}`,
    );
    if (!f) continue;
    const where = await evaluate(`window.__heatmapLab.differences(${i}, 0)`);
    console.log(`  beyond 3 levels: ${where.nearEdge} px within 1.5 px of an edge (anti-aliased rim), ${where.inside} px elsewhere`);
    console.log(
      `  fidelity: coverage differs on ${f.coverageDiffers} px (${f.coverageDiffersAwayFromEdges} farther than a pixel from an edge); ` +
        `${f.beyondThreeLevels} of ${f.bothCover} px covered by both beyond 3 levels (${percent(f.beyondThreeLevels / f.bothCover)}); ` +
        `largest difference ${f.largestDifference}`,
    );
  }
} finally {
  await stop();
}
