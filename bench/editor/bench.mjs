// The plan editor's speed with 2,000 locators, 200 dimensions and 5 pictures of 4000 × 3000 pixels,
// measured in Chromium and in the real application (WebKitGTK). Prints figures; asserts nothing.
// Usage: bench/editor/run.sh APP_BINARY   (a build with -DVANTOR_TEST_HOOKS=ON)
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { FORMATS_BODY, SCENE_BODY } from './scene.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const ui = join(here, '../../ui');

function print(engine, f) {
  const fps = 1000 / Math.max(f.drag, 1000 / 240);
  console.log(`${engine}: first show ${f.firstShow.toFixed(0)} ms (goal ≤ 500); wheel zoom step ${f.zoom.toFixed(1)} ms median (goal ≤ 16); ` +
    `drag step ${f.drag.toFixed(2)} ms median ≈ ${fps.toFixed(0)} frames/s (goal ≥ 50; floor layer redrawn ${f.dragLayerRedrawsOfFloor}× during 60 steps); ` +
    `undo of 2,000 locator items ${f.undo.toFixed(0)} ms via ${f.undoThrough} (goal ≤ 100)`);
}

async function chromiumFigures() {
  const require = createRequire(join(ui, 'package.json'));
  const { chromium } = require('playwright-core');
  const out = mkdtempSync(join(tmpdir(), 'vantor-bench-editor-'));
  execFileSync(process.execPath, [join(ui, 'build.mjs'), out, '--test-hooks'], { stdio: 'inherit' });
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'] });
  try {
    const page = await browser.newPage({ viewport: { width: 1200, height: 700 } });
    await page.addInitScript({ path: join(ui, 'tests/page/fake-host.js') });
    await page.goto(`file://${out}/index.html`);
    await page.waitForFunction(() => window.__vantorTest?.project?.()?.floor);
    const run = (body) => page.evaluate((b) => new Function(`return (async () => { ${b} })();`)(), body);
    return { scene: await run(SCENE_BODY), formats: await run(FORMATS_BODY) };
  } finally {
    await browser.close();
  }
}

async function webkitFigures() {
  const { launch, makeHome } = await import('../../tests/e2e/app.mjs');
  const app = await launch(makeHome().env);
  try {
    await app.session.waitFor('!!(window.__vantorTest.project && window.__vantorTest.project() && window.__vantorTest.project().floor)', 30000);
    const run = async (body) => {
      const result = await app.session.run(body);
      if (!result.ok) throw new Error(result.error);
      return result.value;
    };
    return { scene: await run(SCENE_BODY), formats: await run(FORMATS_BODY) };
  } finally {
    await app.stop();
  }
}

const formats = (engine, f) =>
  console.log(`${engine} decodes: ${Object.entries(f).filter(([k, v]) => k !== 'jpegMadeByCanvas' && v).map(([k]) => k).join(', ')}; ` +
    `not: ${Object.entries(f).filter(([k, v]) => k !== 'jpegMadeByCanvas' && !v).map(([k]) => k).join(', ') || 'none'} (HEIC/HEIF not sampled)`);
const chromium = await chromiumFigures();
const chromiumResult = chromium.scene;
print('Chromium', chromiumResult);
formats('Chromium', chromium.formats);
if (process.env.VANTOR_APP) {
  const webkit = await webkitFigures();
  const webkitResult = webkit.scene;
  print('WebKitGTK', webkitResult);
  formats('WebKitGTK', webkit.formats);
  console.log(`WebKitGTK / Chromium: first show ${(webkitResult.firstShow / chromiumResult.firstShow).toFixed(1)}×, zoom ${(webkitResult.zoom / chromiumResult.zoom).toFixed(1)}×, drag ${(webkitResult.drag / chromiumResult.drag).toFixed(1)}×, undo ${(webkitResult.undo / chromiumResult.undo).toFixed(1)}×`);
} else {
  console.log('WebKitGTK: not measured (run through run.sh with the application binary)');
}
