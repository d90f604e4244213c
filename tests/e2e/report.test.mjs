// The report and the floor image in the real application: a known project opened from the
// command line outside the application's folders, exported as PDF (read back with poppler's
// tools: the text, the pages, the paper, the fonts, the floor picture's colours and its scale
// bar), cancelled, refused by a missing folder, in Chinese; and the floor shown as PNG at 1× and 2×.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launch, makeHome } from './app.mjs';

const home = makeHome();
const site = join(home.root, 'sites', 'north');
mkdirSync(site, { recursive: true });
const projectPath = join(site, 'site.vt');

const locator = (id, name, model, x, y, extra = {}) => ({
  id, name, model, position: { x, y, z: 3 }, angles: { yaw: 0, pitch: 0, roll: 0 }, ...extra,
});
const floor = (id, name, width, height, locators) => ({
  id, name, width, height, origin: { x: 0, y: 0 }, default_locator_height: 3,
  default_locator_angles: { yaw: 0, pitch: 0, roll: 0 }, locators, images: [], dimensions: [],
});
// Ground: two small cones 24 m apart, nothing between them; First: one wide cone over all of it.
const DOCUMENT = {
  id: 'site-1', name: 'North Site',
  floors: [
    floor('0000000000000000000000f1', 'Ground', 40, 20, [
      locator('0000000000000000000000a1', 'Dock-West', 'KR120-S', 10, 10, { mac: 'aabbccddee01' }),
      locator('0000000000000000000000a2', 'Dock-East', 'KR120-S', 34, 10),
    ]),
    floor('0000000000000000000000f2', 'First', 30, 15, [
      locator('0000000000000000000000b1', 'Mezzanine', 'KR140-XL-S', 15, 7.5),
    ]),
  ],
};

let app;
let s;
before(async () => {
  // The project file is made by the application itself, then opened from the command line.
  const maker = await launch(home.env);
  const saved = await maker.session.invoke('save_vt', { path: projectPath, data: JSON.stringify(DOCUMENT) });
  assert.equal(saved.ok, true, saved.error);
  await maker.stop();
  app = await launch(home.env, {}, [projectPath]);
  s = app.session;
  await s.waitFor(`document.documentElement.dataset.started === 'true'`, 30000);
  await s.waitFor(`window.__vantorTest.project()?.vtData.name === 'North Site' && !!window.__vantorTest.project().floor`, 30000);
  await s.execute(`document.querySelector('#titlebar-language[data-id="en-US"]').click();`);
  await s.waitFor(`document.documentElement.lang === 'en-US'`);
});
after(async () => app?.stop());

async function click(selector) {
  const found = await s.cmd('POST', '/element', { using: 'css selector', value: selector });
  return s.cmd('POST', `/element/${Object.values(found)[0]}/click`, {});
}

/** Runs a menu entry by its button, as the routing does. */
const runMenuEntry = (id) => s.execute(`document.getElementById('${id}').click();`);

async function pressCtrl(key) {
  await s.cmd('POST', '/actions', {
    actions: [{
      type: 'key', id: 'keys',
      actions: [{ type: 'keyDown', value: '\uE009' }, { type: 'keyDown', value: key }, { type: 'keyUp', value: key }, { type: 'keyUp', value: '\uE009' }],
    }],
  });
}

/** Answers the next save dialogs with these paths (null: Cancel). */
const answerDialogs = (answers) => s.invoke('plugin:test|answer_dialogs', { answers });

/** Presses the primary button of the dialog in front. */
const confirmDialog = () => s.execute(`document.querySelector('kw-modal .footer button.primary').click();`);

async function closeOutcome() {
  await s.execute(`document.querySelector('kw-modal .footer button.primary')?.click();`);
  await s.waitFor(`document.querySelector('kw-modal') === null`);
}

/** The status bar's figures of each floor, shown in turn, by floor name. */
async function statusFigures() {
  const result = await s.run(`
    const project = window.__vantorTest.project();
    const out = {};
    for (const floor of project.vtData.floors) {
      await project.openFloor(floor);
      out[floor.name] = [1, 2, 3].map((n) => document.getElementById('statusbar-coverage-' + n).textContent);
    }
    await project.openFloor(project.vtData.floors[0]);
    return out;`);
  assert.ok(result.ok, result.error);
  return result.value;
}

const tool = (name, ...args) => execFileSync(name, args, { encoding: 'utf8' });
const pageCount = (pdf) => Number(/^Pages:\s+(\d+)/m.exec(tool('pdfinfo', pdf))[1]);

/** The page rendered by pdftoppm at `dpi`: {width, height, at(x, y) → [r, g, b]}. */
function renderPage(pdf, page, dpi) {
  const ppm = execFileSync('pdftoppm', ['-f', String(page), '-l', String(page), '-r', String(dpi), pdf], { maxBuffer: 1 << 28 });
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(ppm.subarray(0, 40).toString('latin1'));
  const [width, height] = [Number(header[1]), Number(header[2])];
  const data = ppm.subarray(header[0].length);
  return { width, height, at: (x, y) => [...data.subarray(3 * (y * width + x), 3 * (y * width + x) + 3)] };
}

const isWhite = ([r, g, b]) => r > 245 && g > 245 && b > 245;
const isBlack = ([r, g, b]) => r < 40 && g < 40 && b < 40;

async function exportReport(path, { paper, viaShortcut = false } = {}) {
  await answerDialogs([path]);
  if (viaShortcut) await pressCtrl('p');
  else await runMenuEntry('titlebar-export-report');
  await s.waitFor(`document.querySelector('kw-modal select[name="paper"]') !== null`);
  if (paper) await s.execute(`document.querySelector('kw-modal select[name="paper"]').value = '${paper}';`);
  await confirmDialog();
}

describe('the PDF report', () => {
  const pdf = join(site, 'report.pdf');
  let text;
  let figures;

  before(async () => {
    figures = await statusFigures();
    await exportReport(pdf, { viaShortcut: true });
    await s.waitFor(`document.querySelector('kw-modal.report-written') !== null`, 60000);
    const said = await s.execute(`return document.querySelector('kw-modal.report-written .report-detail').textContent;`);
    assert.equal(said, pdf);
    await closeOutcome();
    text = tool('pdftotext', '-layout', pdf, '-');
  });

  test('the save dialog proposes report.pdf beside the project file, and only the report is written there', async () => {
    const dialogs = (await s.invoke('plugin:test|dialogs', {})).value.filter((d) => d.kind === 'save');
    assert.equal(dialogs.at(-1).defaultPath, join(site, 'report.pdf'));
    assert.deepEqual(readdirSync(site).sort(), ['report.pdf', 'site.vt']);
  });

  test('shows every locator, the bill of materials and the figures the status bar shows', () => {
    for (const name of ['North Site', 'site.vt', 'Ground', 'First', 'Dock-West', 'Dock-East', 'Mezzanine', 'aabbccddee01'])
      assert.ok(text.includes(name), `${name} is in the text`);
    assert.match(text, /KR120-S\s+2\n/);
    assert.match(text, /KR140-XL-S\s+1\n/);
    for (const [name, shares] of Object.entries(figures)) {
      assert.ok(shares.every((share) => /^\d+\.\d %$/.test(share)), `${name}: ${shares}`);
      const row = text.split('\n').find((line) => line.trim().startsWith(name) && line.includes(' m × '));
      assert.ok(row, `${name} has a summary row`);
      for (const share of shares) assert.ok(row.includes(share), `${name}'s row shows ${share}: ${row}`);
    }
  });

  test('has cover, summary and two pages per floor on A4, with every font embedded', () => {
    assert.ok(pageCount(pdf) >= 1 + 1 + 2 * 2);
    assert.match(tool('pdfinfo', pdf), /Page size:\s+595\.276 x 841\.89 pts \(A4\)/);
    assert.match(tool('pdfinfo', '-f', '3', '-l', '3', pdf), /841\.89 x 595\.276/); // the floor page lies
    const fonts = tool('pdffonts', pdf).split('\n').slice(2).filter(Boolean);
    assert.ok(fonts.length > 0);
    for (const line of fonts) assert.match(line, / yes +yes +yes /, line);
    // The floor pictures have at least 200 pixels per inch on the page.
    const images = tool('pdfimages', '-list', pdf).split('\n').slice(2).filter(Boolean);
    assert.equal(images.length, 2);
    for (const line of images) {
      const [xppi, yppi] = line.trim().split(/\s+/).slice(12, 14).map(Number);
      assert.ok(xppi >= 200 && yppi >= 200, line);
    }
  });

  test('the floor page shows the heatmap where the floor is covered and none outside; the scale bar matches its label', () => {
    const page = renderPage(pdf, 3, 150);
    // The picture: the dark block the page's middle row crosses.
    const mid = Math.round(page.height * 0.45);
    let left = 0;
    while (isWhite(page.at(left, mid))) left++;
    let right = page.width - 1;
    while (isWhite(page.at(right, mid))) right--;
    let top = mid;
    while (!isWhite(page.at(left + 5, top - 1))) top--;
    let bottom = mid;
    while (!isWhite(page.at(left + 5, bottom + 1))) bottom++;
    const perMetre = (right - left + 1) / 40;
    assert.ok(Math.abs((bottom - top + 1) / 20 - perMetre) < 0.02 * perMetre, 'the floor keeps its proportions');
    const at = (x, y) => page.at(Math.round(left + x * perMetre), Math.round(top + y * perMetre));
    const green = ([r, g, b]) => g > r + 60 && g > b + 60;
    // 2 m beside each locator: green; halfway between them, and in the corners: the bare floor.
    for (const [x, y] of [[8, 10], [12, 11], [32, 10], [36, 9]]) assert.ok(green(at(x, y)), `covered at ${x}, ${y}: ${at(x, y)}`);
    for (const [x, y] of [[22.5, 10.5], [21.5, 3.5], [0.5, 0.5], [39.5, 19.5]]) {
      const [r, g, b] = at(x, y);
      assert.ok(Math.max(r, g, b) < 90 && Math.max(r, g, b) - Math.min(r, g, b) < 40, `bare at ${x}, ${y}: ${[r, g, b]}`);
    }
    // The scale bar: the longest black run under the picture, labelled in metres.
    let bar = 0;
    for (let y = bottom + 2; y < bottom + 60; y++) {
      let run = 0;
      for (let x = left; x < right; x++) {
        run = isBlack(page.at(x, y)) ? run + 1 : 0;
        bar = Math.max(bar, run);
      }
    }
    const metres = Number(/(\d+(?:\.\d+)?) m\n/.exec(tool('pdftotext', '-f', '3', '-l', '3', pdf, '-'))[1]);
    assert.equal(metres, 10);
    assert.ok(Math.abs(bar - metres * perMetre) <= 0.01 * metres * perMetre, `bar ${bar} px for ${metres} m at ${perMetre} px/m`);
  });

  test('Letter is the other paper', async () => {
    const letter = join(home.root, 'letter.pdf');
    await exportReport(letter, { paper: 'letter' });
    await s.waitFor(`document.querySelector('kw-modal.report-written') !== null`, 60000);
    await closeOutcome();
    assert.match(tool('pdfinfo', letter), /Page size:\s+612 x 792 pts \(letter\)/);
  });

  test('Cancel leaves no file', async () => {
    const dir = join(home.root, 'cancelled');
    mkdirSync(dir);
    // Cancel as soon as the progress shows, before the first floor is drawn.
    await s.execute(`
      new MutationObserver((_, observer) => {
        const running = document.querySelector('kw-modal.report-running');
        if (!running) return;
        observer.disconnect();
        running.querySelector('.footer button').click();
      }).observe(document.body, { childList: true });`);
    await exportReport(join(dir, 'report.pdf'));
    await s.waitFor(`document.querySelector('kw-modal') === null`);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    assert.deepEqual(readdirSync(dir), []);
    assert.equal(await s.execute(`return document.querySelector('kw-modal') === null;`), true);
  });

  test('a folder that is not there: the reason is shown and nothing is written', async () => {
    const target = join(home.root, 'gone', 'report.pdf');
    await exportReport(target);
    await s.waitFor(`document.querySelector('kw-modal.report-failed') !== null`, 60000);
    const said = await s.execute(`return document.querySelector('kw-modal.report-failed .content').textContent;`);
    assert.match(said, /The report could not be written/);
    assert.match(said, /No such file or directory/);
    assert.equal(existsSync(join(home.root, 'gone')), false);
    await closeOutcome();
  });

  test('in Chinese the headings are text, in an embedded CJK font', async () => {
    await s.execute(`document.querySelector('#titlebar-language[data-id="zh-CN"]').click();`);
    await s.waitFor(`document.documentElement.lang === 'zh-CN'`);
    const zh = join(home.root, 'zh.pdf');
    try {
      await exportReport(zh);
      await s.waitFor(`document.querySelector('kw-modal.report-written') !== null`, 60000);
      await closeOutcome();
    } finally {
      await s.execute(`document.querySelector('#titlebar-language[data-id="en-US"]').click();`);
    }
    const chinese = tool('pdftotext', zh, '-');
    for (const heading of ['现场报告', '摘要', '物料清单', '定位器', '覆盖']) assert.ok(chinese.includes(heading), heading);
    assert.match(tool('pdffonts', zh), /NotoSansCJK/);
  });
});

describe('the floor image', () => {
  /** Exports the floor shown at `scale` ("1", "2", "4" or "width" with `width`); answers the PNG's size. */
  async function exportImage(path, scale, width, heatmap = true) {
    await answerDialogs([path]);
    await runMenuEntry('titlebar-export-floor-image');
    await s.waitFor(`document.querySelector('kw-modal select[name="scale"]') !== null`);
    await s.execute(`
      const select = document.querySelector('kw-modal select[name="scale"]');
      select.value = arguments[0];
      select.dispatchEvent(new Event('change'));
      if (arguments[1]) document.querySelector('kw-modal input[name="width"]').value = String(arguments[1]);
      document.querySelector('kw-modal input[name="heatmap"]').checked = arguments[2];`, scale, width ?? 0, heatmap);
    await confirmDialog();
    await s.waitFor(`document.querySelector('kw-modal.floor-image-written') !== null`, 30000);
    await closeOutcome();
    const png = readFileSync(path);
    return { width: png.readUInt32BE(16), height: png.readUInt32BE(20) };
  }

  test('at 2× has twice the screen\'s pixels and the same picture as at 1×', async () => {
    const screen = await s.execute(`
      const stage = window.__vantorTest.project().stage;
      return { width: Math.round(stage.width() * devicePixelRatio), height: Math.round(stage.height() * devicePixelRatio) };`);
    const one = join(home.root, 'one.png');
    const two = join(home.root, 'two.png');
    assert.deepEqual(await exportImage(one, '1'), screen);
    assert.deepEqual(await exportImage(two, '2'), { width: 2 * screen.width, height: 2 * screen.height });
    // Halved, the 2× picture is the 1× one but for the anti-aliased edges.
    const halved = join(home.root, 'halved.png');
    execFileSync('convert', [two, '-resize', '50%', halved]);
    const rmse = (a, b) => {
      try {
        execFileSync('compare', ['-metric', 'RMSE', a, b, 'null:'], { stdio: ['ignore', 'ignore', 'pipe'] });
        return 0;
      } catch (e) {
        return Number(/\(([\d.e-]+)\)/.exec(e.stderr.toString())?.[1]); // compare exits 1 when they differ
      }
    };
    assert.ok(rmse(one, halved) < 0.05, `RMSE ${rmse(one, halved)}`);
    // Without the heatmap the covered parts differ.
    const bare = join(home.root, 'bare.png');
    assert.deepEqual(await exportImage(bare, '1', 0, false), screen);
    assert.ok(rmse(one, bare) > 0.005, `RMSE ${rmse(one, bare)}`);
    assert.deepEqual(await exportImage(join(home.root, 'wide.png'), 'width', 1500), { width: 1500, height: Math.round(screen.height * 1500 / screen.width) });
  });
});

