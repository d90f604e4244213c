// The PDF report of a 10-floor project with 200 locators and a 7 MB picture on every floor, and of
// the same project cut to its first floor: the time from "Export" to the report written, the
// longest stall of the page thread meanwhile (a message-channel ping), the longest gap between two
// steps of the progress bar, and the UI-thread stalls the host reports. Then the PNG export of the
// floor shown at 2×. Prints figures and the machine's load; asserts nothing.
import { execFileSync } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { launch, makeHome } from '../../tests/e2e/app.mjs';
import { pageThreadGaps } from '../lab.mjs';

const FLOORS = 10;
const PER_FLOOR = 20;
const rounds = Number(process.env.ROUNDS ?? 3);
const load = () => loadavg().map((l) => l.toFixed(2)).join(' ');
console.log(`load average at start: ${load()}`);

const home = makeHome();
const picture = join(home.root, 'plan.jpg');
execFileSync('convert', ['-size', '4000x3000', 'xc:gray', '+noise', 'Random', '-quality', '85', picture]);
const dataUrl = 'data:image/jpeg;base64,' + readFileSync(picture).toString('base64');
console.log(`picture: 4000 × 3000 JPEG of ${(statSync(picture).size / 1e6).toFixed(1)} MB, on each of ${FLOORS} floors`);

const id = (n) => n.toString(16).padStart(24, '0');
const document = {
  id: id(1), name: 'Bench site',
  floors: Array.from({ length: FLOORS }, (_, f) => ({
    id: id(100 + f), name: `Floor ${f + 1}`, width: 80, height: 60, origin: { x: 0, y: 0 }, default_locator_height: 3,
    default_locator_angles: { yaw: 0, pitch: 0, roll: 0 },
    locators: Array.from({ length: PER_FLOOR }, (_, i) => ({
      id: id(1000 + f * 100 + i), name: `L${f + 1}-${i + 1}`, model: i % 4 ? 'KR120-S' : 'KR140-XL-S',
      position: { x: 8 + 16 * (i % 5), y: 7.5 + 15 * Math.floor(i / 5), z: 3 }, angles: { yaw: 0, pitch: 10 * (i % 3), roll: 0 },
    })),
    images: [{ id: id(5000 + f), name: 'plan', dataUrl, x: 0, y: 0, width: 4000, height: 3000, scaleX: 0.02, scaleY: 0.02, rotation: 0 }],
    dimensions: [],
  })),
};

const stalls = [];
const env = { ...home.env, VANTOR_REPORT_UI_STALLS: '1' };
const onStderr = (text) => {
  for (const m of text.matchAll(/ui stall ([\d.]+) ms/g)) stalls.push({ at: Date.now(), ms: Number(m[1]) });
};
const projectPath = join(home.root, 'bench.vt');
{
  const maker = await launch(env);
  const saved = await maker.session.run(`return await window.__vantorTest.invoke('save_vt', { path: args[0], data: args[1] });`, projectPath, JSON.stringify(document));
  if (!saved.ok) throw new Error('saving the project failed: ' + saved.error);
  await maker.stop();
}
const app = await launch(env, { onStderr }, [projectPath]);
const s = app.session;
await s.waitFor(`document.documentElement.dataset.started === 'true'`, 60000);
await s.waitFor(`window.__vantorTest.project()?.vtData.name === 'Bench site' && !!window.__vantorTest.project().floor`, 60000);
// The first floor's picture is drawn before the clock starts, as it is when a user exports.
await s.waitFor(`window.__vantorTest.project().accessoryLayer.getChildren().length === 1`, 60000);

/** One export from the confirmed paper to the report written: {took, longest, progressGap, hostStall}. */
async function exportOnce(path) {
  await s.invoke('plugin:test|answer_dialogs', { answers: [path] });
  await s.execute(`document.getElementById('titlebar-export-report').click();`);
  await s.waitFor(`document.querySelector('kw-modal select[name="paper"]') !== null`);
  const begin = Date.now();
  const result = await s.run(`
    ${pageThreadGaps}
    const steps = [];
    const start = performance.now();
    const written = new Promise((resolve) => {
      const observer = new MutationObserver(() => {
        const progress = document.querySelector('kw-modal.report-running progress');
        if (progress && !progress.__watched) {
          progress.__watched = true;
          new MutationObserver(() => steps.push(performance.now())).observe(progress, { attributes: true });
        }
        if (document.querySelector('kw-modal.report-written, kw-modal.report-failed')) {
          observer.disconnect();
          resolve(performance.now());
        }
      });
      observer.observe(document.body, { childList: true, subtree: true });
    });
    document.querySelector('kw-modal .footer button.primary').click();
    const end = await written;
    running = false;
    const failed = document.querySelector('kw-modal.report-failed')?.textContent;
    document.querySelector('kw-modal .footer button.primary')?.click();
    const marks = [start, ...steps, end];
    const progressGap = Math.max(...marks.slice(1).map((t, i) => t - marks[i]));
    return { took: end - start, longest: Math.max(0, ...gaps), progressGap, failed };`);
  if (!result.ok) throw new Error(result.error);
  if (result.value.failed) throw new Error(result.value.failed);
  await s.waitFor(`document.querySelector('kw-modal') === null`);
  await new Promise((resolve) => setTimeout(resolve, 200));
  const hostStall = Math.max(0, ...stalls.filter((x) => x.at >= begin).map((x) => x.ms));
  return { ...result.value, hostStall };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
async function measure(label, floors) {
  const figures = [];
  for (let i = 0; i < rounds; i++) figures.push(await exportOnce(join(home.root, `report-${floors}-${i}.pdf`)));
  const pdf = join(home.root, `report-${floors}-0.pdf`);
  const pages = /^Pages:\s+(\d+)/m.exec(execFileSync('pdfinfo', [pdf], { encoding: 'utf8' }))?.[1];
  const max = (key) => Math.max(...figures.map((f) => f[key]));
  console.log(`${label}: median ${median(figures.map((f) => f.took)).toFixed(0)} ms from Export to written `
    + `(all: ${figures.map((f) => f.took.toFixed(0)).join(', ')}), ${pages} pages, ${(statSync(pdf).size / 1e6).toFixed(1)} MB; `
    + `longest page-thread stall ${max('longest').toFixed(0)} ms, longest progress step ${max('progressGap').toFixed(0)} ms, `
    + `longest host UI-thread stall ${max('hostStall') ? max('hostStall').toFixed(0) + ' ms' : 'under the report threshold'}; load ${load()}`);
}

try {
  await measure(`${FLOORS} floors, ${FLOORS * PER_FLOOR} locators, a 7 MB picture each`, FLOORS);
  await s.execute(`window.__vantorTest.project().vtData.floors.splice(1);`);
  await measure('the first floor alone', 1);
  const png = await s.run(`
    const start = performance.now();
    await window.__vantorTest.invoke('plugin:test|answer_dialogs', { answers: [args[0]] });
    document.getElementById('titlebar-export-floor-image').click();
    await new Promise((r) => setTimeout(r, 50));
    const select = document.querySelector('kw-modal select[name="scale"]');
    select.value = '2';
    const clicked = performance.now();
    document.querySelector('kw-modal .footer button.primary').click();
    for (;;) {
      if (document.querySelector('kw-modal.floor-image-written, kw-modal.floor-image-failed')) break;
      await new Promise((r) => setTimeout(r, 10));
    }
    return { took: performance.now() - clicked, failed: document.querySelector('kw-modal.floor-image-failed')?.textContent };`, join(home.root, 'floor.png'));
  if (!png.ok || png.value.failed) throw new Error(png.error ?? png.value.failed);
  console.log(`floor image at 2×: ${png.value.took.toFixed(0)} ms from Export to written, ${(statSync(join(home.root, 'floor.png')).size / 1e6).toFixed(1)} MB`);
} finally {
  await app.stop();
}
