// The accuracy views in the real window (WebKitGTK), on a project saved outside the application's
// folders and opened from the command line: the testing seam answers what the model gives at
// points of the plan; the status bar's share is the share of the raster's pixels within the
// target; a new angle error from the settings dialog scales every value, and undo puts it back.
// Then a plan for "accuracy ≤ 1 m on 95 %, any one failed" reaches that by the view's own figure.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { launch, makeHome } from './app.mjs';

const home = makeHome();
const documents = join(home.root, 'Documents');
const site = join(documents, 'site.vt');
let app;
after(async () => app?.stop());

async function page(body, ...args) {
  const result = await app.session.run(body, ...args);
  assert.ok(result.ok, result.error);
  return result.value;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const RAD = Math.PI / 180;

const locator = (i, x, y, z, extra = {}) => ({
  id: (0xacc000 + i).toString(16).padStart(24, '0'), name: 'L', model: 'KR120-S', mac: '', locked: false,
  position: { x, y, z }, angles: { yaw: 0, pitch: 0, roll: 0 }, ...extra,
});
const LOCATORS = [locator(0, -4, -3, 3), locator(1, 2, -2, 3.5), locator(2, 0, 3, 2.5), locator(3, 6, 4, 3), locator(4, -7, 5, 4)];

/** The model as written, at (x, y) for a tag at h seen by these positions: { error, singleFailure }. */
function model(positions, x, y, h, sigma) {
  const s = sigma * RAD;
  const terms = positions.map((l) => {
    const v = [x - l.x, y - l.y, h - l.z];
    const d2 = v[0] ** 2 + v[1] ** 2 + v[2] ** 2;
    // (1 / d²)(I − u uᵀ), upper-left 2 × 2.
    return [(1 - v[0] ** 2 / d2) / d2, (-v[0] * v[1]) / d2 / d2, (1 - v[1] ** 2 / d2) / d2];
  });
  const e = (list) => {
    const [a, b, c] = list.reduce((m, t) => [m[0] + t[0], m[1] + t[1], m[2] + t[2]], [0, 0, 0]);
    const det = a * c - b * b;
    return list.length && det > 1e-12 * (a + c) ** 2 ? s * Math.sqrt((a + c) / det) : null;
  };
  const error = e(terms);
  const removals = terms.map((_, i) => e(terms.filter((__, j) => j !== i)));
  const singleFailure = terms.length < 2 || removals.includes(null) ? null : Math.max(...removals);
  return { error, singleFailure };
}

/** Pixel centres of the 30 m × 20 m floor every 2 m whose coverage by each locator is plain: well inside or well outside. */
function probePoints() {
  const points = [];
  const r = (z) => Math.tan(61 * RAD) * z;
  for (let i = 1; i < 90; i += 6) {
    for (let j = 1; j < 60; j += 6) {
      const x = -10 + (i + 0.5) / 3;
      const y = -10 + (j + 0.5) / 3;
      const seen = [];
      let plain = true;
      for (const l of LOCATORS) {
        const d = Math.hypot(x - l.position.x, y - l.position.y);
        const inner = r(l.position.z) * Math.cos(Math.PI / 32) - 0.3;
        if (d < inner) seen.push(l.position);
        else if (d < r(l.position.z) + 0.3) plain = false;
      }
      if (plain) points.push({ x, y, seen });
    }
  }
  return points;
}

const seamAt = (floorId, points) =>
  page(`const [floorId, points] = args; return points.map((p) => window.__vantorTest.accuracyAt(floorId, p.x, p.y));`, floorId, points);

function assertModel(got, points, sigma) {
  let compared = 0;
  points.forEach((p, i) => {
    const want = model(p.seen, p.x, p.y, 1.2, sigma);
    for (const key of ['error', 'singleFailure']) {
      if (want[key] === null) assert.equal(got[i][key], null, `${key} at ${p.x}, ${p.y}`);
      else {
        assert.ok(Math.abs(got[i][key] / want[key] - 1) <= 0.01, `${key} at ${p.x}, ${p.y}: ${got[i][key]} vs ${want[key]}`);
        compared++;
      }
    }
  });
  return compared;
}

/** The status bar's share and the share of the floor's pixel centres whose seam error is within T. */
const SHARES = `
  const project = window.__vantorTest.project();
  const floor = project.floor;
  const target = project.vtData.accuracy?.target ?? 1;
  let within = 0, within1 = 0, pixels = 0;
  for (let j = 0; j < 3 * floor.height; j++) {
    for (let i = 0; i < 3 * floor.width; i++) {
      const e = window.__vantorTest.accuracyAt(floor.id, -floor.origin.x + (i + 0.5) / 3, -floor.origin.y + (j + 0.5) / 3);
      pixels++;
      if (e.error !== null && e.error <= target) within++;
      if (e.singleFailure !== null && e.singleFailure <= target) within1++;
    }
  }
  return {
    bar: document.getElementById('statusbar-accuracy-share').textContent,
    bar1: document.getElementById('statusbar-accuracy-single-share').textContent,
    raster: (100 * within / pixels).toFixed(1) + ' %',
    raster1: (100 * within1 / pixels).toFixed(1) + ' %',
  };`;

test('a saved project: the seam equals the model, the status bar counts the raster, σ scales every value', async () => {
  mkdirSync(documents);
  app = await launch(home.env);
  await app.session.waitFor('!!(window.__vantorTest.project() && window.__vantorTest.project().floor)', 30000);
  const document = JSON.parse(await app.session.execute('return window.__vantorTest.document()'));
  Object.assign(document.floors[0], { width: 30, height: 20, origin: { x: 10, y: 10 }, locators: LOCATORS, dimensions: [] });
  document.accuracy = { tagHeight: 1.2, angleError: 3, target: 1, later: { kept: true } };
  assert.deepEqual(await app.session.invoke('save_vt', { path: site, data: JSON.stringify(document) }), { ok: true, value: null });
  await app.stop();
  app = await launch(home.env, {}, [site]);
  await app.session.waitFor(`window.__vantorTest.project()?.floor?.locators.length === ${LOCATORS.length}`, 30000);
  const floorId = document.floors[0].id;

  const points = probePoints();
  // In the coverage view the seam computes the floor on its own; in the accuracy view it reads the view.
  const computed = await seamAt(floorId, points);
  assert.ok(assertModel(computed, points, 3) > 20);
  await page(`document.querySelector('#select-heatmap-view[data-id="accuracy"]').click(); return 1;`);
  assert.equal(await page(`return document.querySelector('#titlebar-heatmap-view').dataset.view;`), 'accuracy');
  const shown = await seamAt(floorId, points);
  assert.deepEqual(shown, computed);
  const shares = await page(SHARES);
  assert.equal(shares.bar, shares.raster);
  assert.ok(Number.parseFloat(shares.raster) > 0);
  assert.equal(await page(`return document.querySelector('.statusbar-accuracy-single').hidden;`), true);

  // Hovering shows e and e₁ at the pointer.
  const probe = points.find((p) => p.seen.length >= 2);
  const hover = await page(`
    const [p] = args;
    const project = window.__vantorTest.project();
    const at = project.stage.getAbsoluteTransform().point(p);
    const box = project.stage.container().getBoundingClientRect();
    project.stage.setPointersPositions({ clientX: box.left + at.x, clientY: box.top + at.y });
    project.stage.fire('mousemove', { evt: new MouseEvent('mousemove') });
    return [document.getElementById('statusbar-error').textContent, document.getElementById('statusbar-error-single').textContent];`, probe);
  const want = model(probe.seen, probe.x, probe.y, 1.2, 3);
  assert.deepEqual(hover, [`${want.error.toFixed(2)} m`, want.singleFailure === null ? '—' : `${want.singleFailure.toFixed(2)} m`]);

  // σ from 3° to 6° in the settings dialog of the application menu.
  await page(`document.querySelector('#titlebar-project-settings').click(); return 1;`);
  await app.session.waitFor(`!!document.querySelector('kw-modal .project-settings')`);
  const refused = await page(`
    const input = document.querySelector('kw-modal .project-settings input[name="angleError"]');
    input.value = '25';
    input.dispatchEvent(new Event('input'));
    document.querySelector('kw-modal:has(.project-settings) button.primary').click();
    const error = input.closest('label').querySelector('.form-error').dataset.key;
    input.value = '6';
    input.dispatchEvent(new Event('input'));
    document.querySelector('kw-modal:has(.project-settings) button.primary').click();
    return error;`);
  assert.equal(refused, 'Angle error must be between 0.1 and 20°');
  await app.session.waitFor(`!document.querySelector('kw-modal .project-settings')`);
  const doubled = await seamAt(floorId, points);
  doubled.forEach((v, i) => {
    for (const key of ['error', 'singleFailure']) {
      if (computed[i][key] === null) assert.equal(v[key], null);
      else assert.ok(Math.abs(v[key] / computed[i][key] - 2) < 1e-6, `${key}: ${v[key]} vs ${computed[i][key]}`);
    }
  });
  assertModel(doubled, points, 6);
  const after = await page(SHARES);
  assert.equal(after.bar, after.raster);
  assert.ok(Number.parseFloat(after.raster) < Number.parseFloat(shares.raster), `${after.raster} vs ${shares.raster}`);
  const stored = JSON.parse(await app.session.execute('return window.__vantorTest.document()')).accuracy;
  assert.deepEqual(stored, { tagHeight: 1.2, angleError: 6, target: 1, later: { kept: true } });

  await sleep(400);
  await page(`await window.__vantorTest.history().undo(); return 1;`);
  assert.deepEqual(await seamAt(floorId, points), computed);
  assert.deepEqual(JSON.parse(await app.session.execute('return window.__vantorTest.document()')).accuracy, document.accuracy);
  assert.equal((await page(SHARES)).bar, shares.bar);
});

test('a plan for accuracy ≤ 1 m on 95 %, any one failed, reaches it by the single-failure view', async () => {
  await page(`
    const project = window.__vantorTest.project();
    const floor = project.floor;
    for (const l of floor.locators.splice(0)) project.elementRemoved(floor, l.id, 'locators');
    project.redrawHeatmap();
    project.stage.fire('contextmenu', { evt: new MouseEvent('contextmenu', { clientX: 300, clientY: 300 }) });
    document.querySelector('kw-context-menu.stage-menu kw-i18n[key="Plan coverage..."]').closest('button').click();
    const form = document.querySelector('kw-modal .plan-dialog');
    form.querySelector('select[name=target]').value = 'accuracy';
    form.querySelector('select[name=target]').dispatchEvent(new Event('change'));
    form.querySelector('input[name=share]').value = '95';
    form.querySelector('input[name=height]').value = '3';
    form.querySelector('input[name=single-failure]').checked = true;
    form.closest('kw-modal').querySelector('button.primary').click();
    return 1;`);
  await app.session.waitFor(`!!document.querySelector('kw-modal .plan-proposal')`, 120000);
  const count = Number(await page(`return document.querySelector('.plan-count').textContent;`));
  const proposed = await page(`return document.querySelector('.plan-accuracy-share').textContent;`);
  await page(`document.querySelector('kw-modal:has(.plan-proposal) button.primary').click(); return 1;`);
  await page(`document.querySelector('#select-heatmap-view[data-id="single-failure"]').click(); return 1;`);
  const bar = await page(`return document.getElementById('statusbar-accuracy-single-share').textContent;`);
  console.log(`plan: ${count} locators, proposed ${proposed}, single-failure view ${bar}`);
  assert.equal(await page(`return window.__vantorTest.project().floor.locators.length;`), count);
  assert.ok(Number.parseFloat(bar) >= 95, bar);
  assert.equal(bar, proposed);
  const shares = await page(SHARES);
  assert.equal(shares.bar1, shares.raster1);

  await sleep(400);
  await page(`await window.__vantorTest.history().undo(); return 1;`);
  assert.equal(await page(`return window.__vantorTest.project().floor.locators.length;`), 0);
});
