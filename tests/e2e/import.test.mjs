// A floor plan imported from a PDF page in the real window (WebKitGTK, the import worker as the
// product ships it): page 2 of three at 150 dpi and 1:100, a locator placed on the plan's wall
// corner, the project saved and opened again from the command line: the corner is where it was.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { launch, makeHome } from './app.mjs';
import { click, floorPoint, moveTo, windowId, xdotool } from './input.mjs';
import { threePagePdf } from '../../ui/tests/fixtures/drawings.mjs';

const home = makeHome();
let app;
after(async () => app?.stop());

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const doc = async () => JSON.parse(await app.session.execute('return window.__vantorTest.document()'));

async function relaunch(args) {
  await app?.stop();
  app = await launch(home.env, {}, args);
  await app.session.waitFor('!!(window.__vantorTest.project() && window.__vantorTest.project().floor)', 30000);
}

const windowPoint = (x, y) => floorPoint(app.session, x, y);
const clickOn = (selector) => click(app.session, selector, '1', 30000);

async function rightClickAt(x, y) {
  await app.session.waitFor(`!document.querySelector('kw-modal, kw-context-menu') && document.getAnimations().every((a) => a.playState !== 'running')`, 30000);
  moveTo(await windowPoint(x, y));
  await sleep(100);
  xdotool('click', '3');
}

/** Where the fixture's wall corner (PDF point 360, 252 on a 504 pt high page) lies on the floor. */
function cornerOf(image) {
  const px = (360 * image.width) / 720, py = ((504 - 252) * image.height) / 504;
  return { x: image.x + px * image.scaleX, y: image.y + py * image.scaleY, px, py };
}

/** The picture's red level at a pixel and 20 pixels inside the corner's L (decoded in the page). */
async function cornerDrawn(image, at) {
  await app.session.execute(`window.__corner = undefined; const i = new Image(); i.onload = () => { const c = document.createElement('canvas');
    c.width = i.naturalWidth; c.height = i.naturalHeight; const g = c.getContext('2d'); g.drawImage(i, 0, 0);
    window.__corner = [g.getImageData(arguments[1], arguments[2], 1, 1).data[0], g.getImageData(arguments[1] + 20, arguments[2] - 20, 1, 1).data[0]]; };
    i.src = arguments[0];`, image.dataUrl, Math.round(at.px), Math.round(at.py));
  await app.session.waitFor('window.__corner !== undefined', 30000);
  return app.session.execute('return window.__corner');
}

test('a PDF page imported at 1:100 keeps a locator placed on its wall corner through save and reopen', async () => {
  await relaunch([]);
  const plan = join(home.root, 'plan.pdf');
  writeFileSync(plan, threePagePdf());
  assert.equal((await app.session.invoke('plugin:test|answer_dialogs', { answers: [plan] })).ok, true);
  await rightClickAt(-6, -4);
  await clickOn('kw-context-menu.stage-menu kw-i18n[key="context-menu-add-picture"]');
  await app.session.waitFor(`document.querySelectorAll('.import-page img').length === 3`, 30000);
  await clickOn('.import-page[data-page="2"]');
  await app.session.execute(`
    const resolution = document.querySelector('select[name="resolution"]');
    resolution.value = '150';
    resolution.dispatchEvent(new Event('change'));
    const scale = document.querySelector('input[name="scale"]');
    scale.value = '1:100';
    scale.dispatchEvent(new Event('input'));`);
  assert.equal(await app.session.execute(`return document.querySelector('.import-size').textContent`), '1500 × 1050 px');
  await clickOn('kw-modal.import-dialog button.primary');
  await app.session.waitFor(`(() => { const images = JSON.parse(window.__vantorTest.document()).floors[0].images; return images.length === 1 && images[0].width !== undefined; })()`, 30000);
  const [image] = (await doc()).floors[0].images;
  assert.deepEqual([image.x, image.y, image.width, image.height], [-6, -4, 1500, 1050]);
  assert.ok(Math.abs(image.scaleX / ((100 * 0.0254) / 150) - 1) < 0.001, String(image.scaleX));
  const corner = cornerOf(image);
  const [onWall, inside] = await cornerDrawn(image, corner);
  assert.ok(onWall < 80 && inside > 200, `corner pixels ${onWall}, ${inside}`);

  // A locator from the stage menu, on the corner.
  await rightClickAt(corner.x, corner.y);
  moveTo(await app.session.execute(`const r = document.querySelector('kw-context-menu.stage-menu .has-submenu').getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];`));
  await clickOn('kw-context-menu.stage-menu .has-submenu button');
  await app.session.waitFor(`JSON.parse(window.__vantorTest.document()).floors[0].locators.length === 5`, 10000);
  const placed = (await doc()).floors[0].locators[4].position;
  // One screen pixel at 100 % zoom is 2 cm.
  assert.ok(Math.hypot(placed.x - corner.x, placed.y - corner.y) < 0.03, JSON.stringify({ placed, corner }));

  const documents = join(home.root, 'Documents');
  mkdirSync(documents, { recursive: true });
  const site = join(documents, 'site.vt');
  assert.equal((await app.session.invoke('plugin:test|answer_dialogs', { answers: [join(documents, 'site')] })).ok, true);
  await sleep(400);
  xdotool('windowactivate', '--sync', windowId());
  xdotool('key', 'ctrl+shift+s');
  await app.session.waitFor(`window.__vantorTest.project().filePath === ${JSON.stringify(site)}`, 15000);

  await relaunch([site]);
  const reopened = (await doc()).floors[0];
  assert.equal(reopened.images.length, 1);
  const again = reopened.images[0];
  assert.deepEqual([again.x, again.y, again.width, again.height, again.scaleX, again.scaleY], [image.x, image.y, image.width, image.height, image.scaleX, image.scaleY]);
  assert.equal(again.dataUrl, image.dataUrl);
  assert.deepEqual(reopened.locators[4].position, placed);
  const [wallAgain] = await cornerDrawn(again, cornerOf(again));
  assert.ok(wallAgain < 80);
  // The picture is drawn on the stage at its place and size: 10 × 7 inches at 1:100.
  const drawn = await app.session.execute(`const n = window.__vantorTest.project().accessoryLayer.getChildren()[0];
    return [n.x(), n.y(), n.width() * n.scaleX(), n.height() * n.scaleY()];`);
  assert.deepEqual(drawn.map((v) => Math.round(v * 1000) / 1000), [-6, -4, 25.4, 17.78]);
});
