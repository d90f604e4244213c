// The device tables, the bind dialog and the deployment page in the real window, in English,
// German and Simplified Chinese, against substitute locators and beacons, at one window size per
// test file (1200 × 700, or maximised to 1600 × 1000):
// no table row lies under the status bar (the last one scrolls fully into view), no control of the
// deployment page lies under the sidebar or the title bar, no table lets the editor beneath show
// through, and no header, cell or sidebar name is cut without a tooltip giving its whole text. Screenshots of each page are kept beside the application binary,
// under e2e-screenshots/.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { appBinary, launch, makeHome, screenshotAtPaint } from './app.mjs';

const devsimBinary = join(dirname(appBinary), 'tools', 'devsim', 'devsim');
const shots = join(dirname(appBinary), 'e2e-screenshots');
const LANGUAGES = ['en-US', 'de-DE', 'zh-CN'];
const TABLE = 'kw-table.device-management-table';
let devsim;
let app;
let s;

function start() {
  const home = makeHome();
  before(async () => {
    mkdirSync(shots, { recursive: true });
    devsim = spawn(devsimBinary, ['--locators', '40', '--beacons', '40'], { stdio: ['ignore', 'ignore', 'inherit'] });
    app = await launch(home.env);
    s = app.session;
    await s.waitFor(`document.documentElement.dataset.started === 'true'`);
  });
  after(async () => {
    await app?.stop();
    devsim?.kill();
  });
}

const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8' }).trim();

async function useLanguage(language) {
  await s.execute(`document.querySelector('#titlebar-language[data-id="${language}"]').click();`);
  await s.waitFor(`document.documentElement.lang === '${language}'`);
}

/** Sets the window to 1200 × 700 or maximises it (1600 × 1000 on the test screen). */
async function useSize(maximised) {
  await s.invoke(maximised ? 'plugin:window|maximize' : 'plugin:window|unmaximize');
  const width = maximised ? 1600 : 1200;
  await s.waitFor(`window.innerWidth === ${width}`, 10000);
  await s.run('await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));');
}

async function screenshot(name) {
  xdotool('mousemove', '--sync', '1599', '999');
  await s.waitFor(`document.getAnimations().every((a) => a.playState !== 'running')`);
  await s.run('await document.fonts.ready; await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));');
  writeFileSync(join(shots, name), await screenshotAtPaint(s));
}

// Elements cut short (content wider than their box) that carry no tooltip with their whole text
// once the pointer is over them.
const CUT_WITHOUT_TOOLTIP = `
  const cut = [];
  for (const e of document.querySelectorAll(arguments[0])) {
    if (e.getClientRects().length === 0) continue;
    if (e.scrollWidth <= e.clientWidth + 1) continue;
    const text = e.textContent.trim();
    if (text === '') continue;
    e.dispatchEvent(new MouseEvent('mouseover', { bubbles: true }));
    const tip = e.title || e.closest('[title]')?.title || '';
    if (tip !== text) cut.push(text + ' (tooltip: ' + JSON.stringify(tip) + ')');
  }
  return cut;`;

/** The device table's rows against the status bar, scrolled to the end; and its cut cells. */
async function checkTable(label) {
  const result = await s.execute(`
    const t = document.querySelector('${TABLE}:not(.z-0)');
    t.onScroll({ deltaX: 0, deltaY: 1e9 });
    const bar = document.querySelector('.statusbar').getBoundingClientRect();
    const rows = [...t.querySelectorAll('.kw-table-block.right .kw-table-rows > .kw-table-row')];
    const tableBox = t.getBoundingClientRect();
    const visible = rows.map((r) => r.getBoundingClientRect()).filter((b) => b.bottom > tableBox.top + 32 && b.top < tableBox.bottom);
    const covered = visible.filter((b) => b.bottom > bar.top + 0.5).length;
    const last = Math.max(...visible.map((b) => b.bottom));
    // The editor lies underneath: the table paints its whole box, rows or none.
    const background = getComputedStyle(t).backgroundColor;
    return { rows: visible.length, covered, last, barTop: bar.top, tableBottom: tableBox.bottom, background };`);
  assert.ok(result.rows > 5, `${label}: ${result.rows} rows in sight`);
  assert.equal(result.covered, 0, `${label}: rows under the status bar (last row ends at ${result.last}, bar at ${result.barTop})`);
  assert.match(result.background, /^rgb\(/, `${label}: the table lets what lies beneath show through (${result.background})`);
  const cut = await s.execute(CUT_WITHOUT_TOOLTIP, `${TABLE}:not(.z-0) .kw-table-row > .cell, .sidebar .sidebar-label`);
  assert.deepEqual(cut, [], `${label}: cut without tooltip`);
  // Back to the top for the picture.
  await s.execute(`[...document.querySelectorAll('${TABLE}')].forEach((t) => t.onScroll({ deltaX: 0, deltaY: -1e9 }));`);
}

/** The bind dialog of the first row, against the start-up plan's locators: looked at, then cancelled. */
async function showBindDialog(name) {
  await s.execute(`
    const cell = document.querySelector('${TABLE}:not(.z-0) .kw-table-block.middle .kw-table-rows > .kw-table-row[data-index="0"] > .cell');
    const r = cell.getBoundingClientRect();
    const at = { bubbles: true, clientX: r.left + 5, clientY: r.top + 5 };
    cell.dispatchEvent(new MouseEvent('click', at));
    cell.dispatchEvent(new MouseEvent('contextmenu', at));`);
  await s.waitFor(`document.querySelector('kw-context-menu #bind-plan') !== null`);
  await s.execute(`document.querySelector('kw-context-menu #bind-plan').click();`);
  await s.waitFor(`document.querySelector('kw-modal .bind-dialog') !== null`);
  await screenshot(name);
  const cut = await s.execute(CUT_WITHOUT_TOOLTIP, 'kw-modal .bind-dialog option, kw-modal .bind-dialog kw-i18n');
  assert.deepEqual(cut, [], `${name}: cut without tooltip`);
  await s.execute(`[...document.querySelectorAll('kw-modal .footer button')][0].click();`);
  await s.waitFor(`document.querySelector('kw-modal') === null`);
}

async function checkDeploy(label) {
  const result = await s.execute(`
    const page = document.querySelector('.deploy');
    const side = document.querySelector('.sidebar').getBoundingClientRect();
    const bar = document.querySelector('.titlebar').getBoundingClientRect();
    const controls = [...page.querySelectorAll('button, input, kw-toggle, h3, h4, label')].filter((e) => e.getClientRects().length);
    const under = controls.filter((e) => {
      const r = e.getBoundingClientRect();
      return r.left < side.right - 0.5 || r.top < bar.bottom - 0.5;
    }).map((e) => e.id || e.textContent.trim());
    const pageBox = page.getBoundingClientRect();
    return { under, page: [pageBox.left, pageBox.top] };`);
  assert.deepEqual(result.under, [], `${label}: under the sidebar or title bar (page at ${result.page})`);
  const texts = ['button', 'label', 'h3', 'h4', '.deploy-counters span', '.item'].map((e) => `.deploy ${e}`).join(', ');
  assert.deepEqual(await s.execute(CUT_WITHOUT_TOOLTIP, texts), [], `${label}: cut without tooltip`);
}

/** Registers the checks at one window size; one file per size keeps each within its time. */
export function pageFitTests(maximised) {
  start();
  const size = maximised ? '1600x1000' : '1200x700';
  test(`device tables and the deployment page at ${size} in ${LANGUAGES.join(', ')}`, async () => {
    await useSize(maximised);
    for (const language of LANGUAGES) {
      await useLanguage(language);
      await s.execute(`document.querySelector('#sidebar-item-devices').click();`);
      await s.execute(`document.querySelector('#select-device-management-locators').click();`);
      await s.waitFor(`document.querySelector('${TABLE}').fixedLeftValues().length >= 40`, 20000);
      await screenshot(`locators-${size}-${language}.png`);
      await checkTable(`locators ${size} ${language}`);
      if (!maximised) await showBindDialog(`bind-${size}-${language}.png`);
      await s.execute(`document.querySelector('#select-device-management-beacons').click();`);
      await s.waitFor(`[...document.querySelectorAll('${TABLE}')].some((t) => t.fixedLeftValues().length >= 40)`, 30000);
      await screenshot(`beacons-${size}-${language}.png`);
      await checkTable(`beacons ${size} ${language}`);
      await s.execute(`document.querySelector('#sidebar-item-deploy').click();`);
      await checkDeploy(`deploy ${size} ${language}`);
      await screenshot(`deploy-${size}-${language}.png`);
    }
  });
}
