// Times the heatmap redraw (typed arrays through the stage adapter, the image reaching a Konva
// layer) against the literal Canvas 2D drawing in the same engine, and compares their pixels.
// Usage: node bench.mjs chromium | app   (app: VANTOR_APP names a testing build; run inside
// Xvfb and a network namespace, as run.sh does). Prints figures; asserts nothing.
import { bundle, openApp, openChromium } from '../lab.mjs';

const engine = process.argv[2] ?? 'chromium';
const runs = Number(process.env.RUNS ?? 61);
const lab = await bundle('tests/reference/heatmap-lab.ts');

/** Runs `expression` (an async expression over window.__heatmapLab) in the engine. */
const { evaluate, stop } = engine === 'chromium' ? await openChromium(lab) : await openApp(lab, '__heatmapLab');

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
