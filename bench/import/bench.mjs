// Drawing import in the application (WebKitGTK, the import worker as shipped): a one-page vector A1
// PDF at 300 dpi and a DXF of 100,000 entities, from the file read to the picture on the stage, with
// the longest gap of a 10 ms page timer meanwhile. Usage: node bench.mjs (see run.sh). Prints
// figures; asserts nothing.
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, makeHome } from '../../tests/e2e/app.mjs';
import { dxfText, makePdf } from '../../ui/tests/fixtures/drawings.mjs';

/** A deterministic sequence in [0, 1). */
function random(seed) {
  let s = seed >>> 0;
  return () => ((s = (Math.imul(s, 1664525) + 1013904223) >>> 0) / 2 ** 32);
}

/** An A1 sheet (594 × 841 mm) of walls: 6,000 rooms of double lines, doors as arcs, a grid. */
function a1Pdf() {
  const r = random(1);
  const ops = ['0 0 0 RG 0.6 w'];
  for (let k = 0; k < 6000; k++) {
    const x = 40 + r() * 1560, y = 40 + r() * 2300, w = 10 + r() * 60, h = 10 + r() * 60;
    ops.push(`${x.toFixed(2)} ${y.toFixed(2)} ${w.toFixed(2)} ${h.toFixed(2)} re S`);
    ops.push(`${(x + 1).toFixed(2)} ${(y + 1).toFixed(2)} ${(w - 2).toFixed(2)} ${(h - 2).toFixed(2)} re S`);
    ops.push(`${x.toFixed(2)} ${y.toFixed(2)} m ${(x + 8).toFixed(2)} ${y.toFixed(2)} ${(x + 8).toFixed(2)} ${(y + 8).toFixed(2)} ${x.toFixed(2)} ${(y + 8).toFixed(2)} c S`);
  }
  ops.push('0.5 0.5 0.5 RG 0.3 w');
  for (let x = 20; x < 1684; x += 40) ops.push(`${x} 20 m ${x} 2364 l S`);
  for (let y = 20; y < 2384; y += 40) ops.push(`20 ${y} m 1664 ${y} l S`);
  return makePdf([{ width: 1684, height: 2384, content: ops.join('\n') }]);
}

/** 100,000 entities on ten layers in millimetres, over a 200 m × 120 m site. */
function bigDxf() {
  const r = random(2);
  const entities = [];
  const p = () => [r() * 200000, r() * 120000];
  for (let k = 0; k < 100000; k++) {
    const layer = `L${k % 10}`;
    const [x, y] = p();
    const kind = k % 20;
    if (kind < 10) entities.push([0, 'LINE'], [8, layer], [10, x], [20, y], [11, x + r() * 3000], [21, y + r() * 3000]);
    else if (kind < 14) entities.push([0, 'LWPOLYLINE'], [8, layer], [90, 4], [70, 1], [10, x], [20, y], [42, 0.3], [10, x + 2000], [20, y], [10, x + 2000], [20, y + 1500], [10, x], [20, y + 1500]);
    else if (kind < 16) entities.push([0, 'ARC'], [8, layer], [10, x], [20, y], [40, 900], [50, 0], [51, 90]);
    else if (kind < 18) entities.push([0, 'CIRCLE'], [8, layer], [10, x], [20, y], [40, 300]);
    else if (kind < 19) entities.push([0, 'TEXT'], [8, layer], [10, x], [20, y], [40, 250], [1, `Room ${k}`]);
    else entities.push([0, 'INSERT'], [8, layer], [2, 'DESK'], [10, x], [20, y], [50, r() * 360]);
  }
  return dxfText({
    HEADER: [[9, '$INSUNITS'], [70, 4]],
    BLOCKS: [[0, 'BLOCK'], [2, 'DESK'], [10, 0], [20, 0], [0, 'LWPOLYLINE'], [8, '0'], [90, 4], [70, 1], [10, 0], [20, 0], [10, 1600], [20, 0], [10, 1600], [20, 800], [10, 0], [20, 800], [0, 'ENDBLK']],
    ENTITIES: entities,
  });
}

const dir = mkdtempSync(join(tmpdir(), 'vantor-import-bench-'));
const files = { pdf: join(dir, 'a1.pdf'), dxf: join(dir, 'site.dxf') };
writeFileSync(files.pdf, a1Pdf());
writeFileSync(files.dxf, bigDxf());

const app = await launch(makeHome().env);
const s = app.session;
await s.waitFor('!!(window.__vantorTest.project() && window.__vantorTest.project().floor)', 30000);

/** Picks `file` through "Add Picture...", waits for `ready`, runs `choose`, imports; answers the figures. */
async function run(file, ready, choose) {
  const before = JSON.parse(await s.execute('return window.__vantorTest.document()')).floors[0].images.length;
  await s.invoke('plugin:test|answer_dialogs', { answers: [file] });
  await s.execute(`
    window.__bench = { started: performance.now(), gap: 0 };
    let last = performance.now();
    window.__bench.timer = setInterval(() => { const now = performance.now(); window.__bench.gap = Math.max(window.__bench.gap, now - last); last = now; }, 10);
    window.__vantorTest.project().tools.addPicture();`);
  await s.waitFor(ready, 120000);
  await s.execute(`window.__bench.opened = performance.now(); window.__bench.openGap = window.__bench.gap; window.__bench.gap = 0; ${choose}
    window.__bench.clicked = performance.now();
    document.querySelector('kw-modal.import-dialog button.primary').click();`);
  await s.waitFor(`window.__vantorTest.project().accessoryLayer.getChildren().length > ${before}`, 120000);
  await s.execute(`requestAnimationFrame(() => requestAnimationFrame(() => { const b = window.__bench; b.shown = performance.now(); b.importGap = b.gap; b.gap = 0; }));`);
  await s.waitFor('window.__bench.shown !== undefined', 30000);
  // What follows the import: the edit's history entry, the heatmap and the recovery write of the new picture.
  await new Promise((r) => setTimeout(r, 2500));
  const b = await s.execute('const b = window.__bench; clearInterval(b.timer); return [b.opened - b.started, b.shown - b.clicked, b.openGap, b.importGap, b.gap];');
  const image = JSON.parse(await s.execute('return window.__vantorTest.document()')).floors[0].images.at(-1);
  return { open: b[0], import: b[1], openGap: b[2], importGap: b[3], afterGap: b[4], size: `${image.width} × ${image.height}`, mb: (image.dataUrl.length / 1e6).toFixed(1) };
}

try {
  console.log(`import in the application: ${await s.execute('return navigator.userAgent')}`);
  const pdf = await run(files.pdf, `!!document.querySelector('.import-size') && document.querySelector('.import-size').textContent !== ''`,
    `const r = document.querySelector('select[name="resolution"]'); r.value = '300'; r.dispatchEvent(new Event('change'));`);
  console.log(`A1 vector PDF (6,000 rooms, grid) at 300 dpi, ${pdf.size} px (${pdf.mb} MB data URL): opened in ${pdf.open.toFixed(0)} ms (longest gap ${pdf.openGap.toFixed(0)} ms), on the stage ${pdf.import.toFixed(0)} ms after Import (longest gap ${pdf.importGap.toFixed(0)} ms); total ${(pdf.open + pdf.import).toFixed(0)} ms; longest gap in the 2.5 s after ${pdf.afterGap.toFixed(0)} ms`);
  const dxf = await run(files.dxf, `document.querySelectorAll('.import-layer').length === 10`, '');
  console.log(`DXF of 100,000 entities, ${dxf.size} px (${dxf.mb} MB data URL): read in ${dxf.open.toFixed(0)} ms (longest gap ${dxf.openGap.toFixed(0)} ms), on the stage ${dxf.import.toFixed(0)} ms after Import (longest gap ${dxf.importGap.toFixed(0)} ms); total ${(dxf.open + dxf.import).toFixed(0)} ms; longest gap in the 2.5 s after ${dxf.afterGap.toFixed(0)} ms`);
} finally {
  await app.stop();
}
