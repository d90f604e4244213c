// The plan editor in the real window, driven through the X server as a user would: add a floor,
// add a picture, add a locator and drag it, select both with a band, delete them, undo; Delete in a
// property field and on the stage. Also the zoom presets' scales and the screen size of a locator
// body in WebKitGTK.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { deflateSync } from 'node:zlib';
import { launch, makeHome } from './app.mjs';
import { floorPoint, moveTo, xdotool } from './input.mjs';

const home = makeHome();
let app;
before(async () => {
  app = await launch(home.env);
  await app.session.waitFor('!!(window.__vantorTest.project() && window.__vantorTest.project().floor)', 30000);
});
after(async () => app?.stop());

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const doc = async () => JSON.parse(await app.session.execute('return window.__vantorTest.document()'));

/** Window point of a floor point on the floor shown (the page fills the undecorated window). */
const windowPoint = (x, y) => floorPoint(app.session, x, y);

async function centreOf(selector) {
  await app.session.waitFor(`(() => { const e = document.querySelector(${JSON.stringify(selector)}); return e && e.getClientRects().length > 0
    && document.getAnimations().every((a) => a.playState !== 'running'); })()`);
  return app.session.execute(
    `const r = document.querySelector(arguments[0]).getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];`, selector);
}

async function clickOn(selector) {
  moveTo(await centreOf(selector));
  xdotool('click', '1');
}

async function rightClickAt(x, y) {
  // A closing dialog or menu would take the click.
  await app.session.waitFor(`!document.querySelector('kw-modal, kw-context-menu') && document.getAnimations().every((a) => a.playState !== 'running')`);
  moveTo(await windowPoint(x, y));
  await sleep(100);
  xdotool('click', '3');
}

async function dragFloor(from, to) {
  await dragWindow(await windowPoint(...from), await windowPoint(...to));
}

/** A grey PNG of the given size. */
function png(width, height) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, 'latin1');
    data.copy(out, 8);
    out.writeUInt32BE(crc(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bit depth
  header[9] = 0; // grey
  const rows = Buffer.alloc((width + 1) * height, 0x80);
  for (let y = 0; y < height; y++) rows[y * (width + 1)] = 0;
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

test('zoom presets 1 % and 1000 % give 0.5 and 500 px/m; a small body is 30 screen pixels wide at both', async () => {
  const figures = await app.session.execute(`
    const project = window.__vantorTest.project();
    const out = [1, 1000].map((percent) => {
      project.zoomTo(percent);
      const r = project.locatorLayer.findOne('.rect').getClientRect({ skipStroke: true, skipShadow: true });
      return [project.stage.scaleX(), Math.round(r.width * 1000) / 1000];
    });
    project.zoomTo(100);
    project.centerStage();
    return out;`);
  assert.deepEqual(figures, [[0.5, 30], [500, 30]]);
});

test('add a floor, a picture and a locator, drag it, band-select, delete, undo', async () => {
  // A floor through the stage menu and its dialog.
  await rightClickAt(-8, -5);
  await clickOn('kw-context-menu.stage-menu kw-i18n[key="context-menu-add-floor"]');
  await app.session.waitFor(`!!document.querySelector('.floor-dialog input[name="width"]')`);
  await app.session.execute(`
    for (const [name, value] of [['name', 'Hall'], ['width', '40'], ['height', '30']]) {
      const input = document.querySelector('.floor-dialog input[name="' + name + '"]');
      input.value = value;
      input.dispatchEvent(new Event('input'));
    }`);
  await clickOn('kw-modal button.primary');
  await app.session.waitFor(`window.__vantorTest.project().floor && window.__vantorTest.project().floor.name === 'Hall'`);
  assert.deepEqual((await doc()).floors.map((f) => [f.name, f.width, f.origin]), [
    ['Untitled Floor', 30, { x: 10, y: 10 }],
    ['Hall', 40, { x: 20, y: 15 }],
  ]);

  // A 400 × 200 picture at (−6, −4): 8 × 4 m.
  const picture = join(home.root, 'plan.png');
  writeFileSync(picture, png(400, 200));
  assert.equal((await app.session.invoke('plugin:test|answer_dialogs', { answers: [picture] })).ok, true);
  await rightClickAt(-6, -4);
  await clickOn('kw-context-menu.stage-menu kw-i18n[key="context-menu-add-picture"]');
  await app.session.waitFor(`JSON.parse(window.__vantorTest.document()).floors[1].images.length === 1`);
  const [image] = (await doc()).floors[1].images;
  assert.deepEqual([image.x, image.y, image.width, image.height, image.scaleX], [-6, -4, 400, 200, 0.02]);
  assert.match(image.dataUrl, /^data:image\/png;base64,/);

  // A locator from the model submenu, then dragged by 2 m to the right.
  await rightClickAt(4, 2);
  moveTo(await centreOf('kw-context-menu.stage-menu .has-submenu'));
  await clickOn('kw-context-menu.stage-menu .has-submenu button');
  await app.session.waitFor(`JSON.parse(window.__vantorTest.document()).floors[1].locators.length === 1`);
  await dragFloor([4, 2], [6, 2]);
  await app.session.waitFor(`JSON.parse(window.__vantorTest.document()).floors[1].locators[0].position.x > 5`);
  const [locator] = (await doc()).floors[1].locators;
  assert.ok(Math.abs(locator.position.x - 6) < 0.05 && Math.abs(locator.position.y - 2) < 0.05, JSON.stringify(locator.position));
  await sleep(400); // the drag's history entry is stored

  // The select tool, and a band over the picture and the locator.
  await clickOn('#titlebar-button-select');
  await dragFloor([-7, -5], [7, 3]);
  const selected = await app.session.execute(`return window.__vantorTest.project().transformer.nodes().map((n) => n.getAttr('editType'))`);
  assert.deepEqual(selected, ['image', 'locator']);

  // Delete with the stage focused, then undo with the keyboard.
  xdotool('key', 'Delete');
  await app.session.waitFor(`(() => { const f = JSON.parse(window.__vantorTest.document()).floors[1]; return f.images.length === 0 && f.locators.length === 0; })()`);
  await sleep(400);
  xdotool('key', 'ctrl+z');
  await app.session.waitFor(`(() => { const f = JSON.parse(window.__vantorTest.document()).floors[1]; return f.images.length === 1 && f.locators.length === 1; })()`);
  const restored = (await doc()).floors[1];
  assert.deepEqual(restored.locators[0].position, locator.position);
  assert.equal(restored.images[0].id, image.id);
  assert.equal(await app.session.execute(`return window.__vantorTest.project().accessoryLayer.getChildren().length`), 1);
});

test('Delete in a property field edits the field and removes nothing on the stage; on the stage it removes the selection', async () => {
  // The locator the test above put back, selected by a click on the stage.
  const hall = async () => (await doc()).floors[1];
  const before = await hall();
  assert.equal(before.locators.length, 1);
  const { name, position } = before.locators[0];
  await sleep(400);
  moveTo(await windowPoint(position.x, position.y));
  xdotool('click', '1');
  const selection = `return window.__vantorTest.project().transformer.nodes().map((n) => n.getAttr('editType'))`;
  await app.session.waitFor(`window.__vantorTest.project().transformer.nodes().length === 1 && !!document.querySelector('#titlebar-edit-area #name')`);

  // In the name field, Delete takes the character after the caret and Tab commits the name.
  await clickOn('#titlebar-edit-area #name');
  xdotool('key', 'Home', 'Delete', 'Tab');
  await app.session.waitFor(`JSON.parse(window.__vantorTest.document()).floors[1].locators[0]?.name === ${JSON.stringify(name.slice(1))}`);
  assert.equal((await hall()).locators.length, 1);
  assert.equal((await hall()).images.length, 1);
  assert.deepEqual(await app.session.execute(selection), ['locator']);

  // Back on the stage, Delete removes the selected locator and nothing else.
  await sleep(400);
  moveTo(await windowPoint(position.x, position.y));
  xdotool('click', '1');
  await sleep(200);
  xdotool('key', 'Delete');
  await app.session.waitFor(`JSON.parse(window.__vantorTest.document()).floors[1].locators.length === 0`);
  assert.equal((await hall()).images.length, 1);
});

/** The page point of an anchor of the transform handle, in window coordinates. */
function anchorPoint(name) {
  return app.session.execute(
    `const p = window.__vantorTest.project(); const r = p.stage.container().getBoundingClientRect();
     const a = p.transformer.findOne('.' + arguments[0]).getAbsolutePosition(); return [r.x + a.x, r.y + a.y];`, name);
}

async function dragWindow(a, b) {
  moveTo(a);
  xdotool('mousedown', '1');
  for (let i = 1; i <= 8; i++) {
    moveTo([a[0] + ((b[0] - a[0]) * i) / 8, a[1] + ((b[1] - a[1]) * i) / 8]);
    await sleep(30);
  }
  xdotool('mouseup', '1');
  await sleep(300);
}

test('a locator with a constraint deleted with Delete comes back by Ctrl+Z with the constraint it had', async () => {
  await app.session.execute(`const p = window.__vantorTest.project(); return p.openFloorById(p.vtData.floors[0].id);`);
  await app.session.waitFor(`window.__vantorTest.project().floor.name === 'Untitled Floor'`);
  await sleep(300);
  const original = (await doc()).floors[0].locators[2];
  assert.equal(original.constraint.length, 4);
  moveTo(await windowPoint(original.position.x, original.position.y));
  xdotool('click', '1');
  await app.session.waitFor(`window.__vantorTest.project().transformer.nodes().map((n) => n.id()).join() === ${JSON.stringify(original.id)}`);
  xdotool('key', 'Delete');
  await app.session.waitFor(`JSON.parse(window.__vantorTest.document()).floors[0].locators.length === 3`);
  await sleep(400);
  xdotool('key', 'ctrl+z');
  await app.session.waitFor(`JSON.parse(window.__vantorTest.document()).floors[0].locators.length === 4`);
  assert.deepEqual((await doc()).floors[0].locators[2], original);
});

test('Ctrl+Z typed in the name field takes back the typing and changes nothing of the project', async () => {
  const before = await doc();
  const undoable = await app.session.execute('return window.__vantorTest.history().index');
  const { name, position } = before.floors[0].locators[0];
  moveTo(await windowPoint(position.x, position.y));
  xdotool('click', '1');
  await app.session.waitFor(`!!document.querySelector('#titlebar-edit-area #name')`);
  // The field's upper part: in WebKitGTK the lower half of the title bar's fields does not take
  // clicks at this width (a layout fault of the title bar, apart from what this test checks).
  const [x, y] = await centreOf('#titlebar-edit-area #name');
  moveTo([x, y - 6]);
  xdotool('click', '1');
  xdotool('key', 'End');
  xdotool('type', 'XY');
  await app.session.waitFor(`document.querySelector('#titlebar-edit-area #name').textContent.endsWith('XY')`);
  await app.session.execute(`window.__keys = [];
    document.addEventListener('keydown', (e) => window.__keys.push([e.key, document.activeElement.id]), { capture: true });`);
  await sleep(300);
  xdotool('key', 'ctrl+z');
  await sleep(500);
  // The key went to the field, which took back the typing; the project is as it was.
  assert.deepEqual(await app.session.execute('return window.__keys'), [['Control', 'name'], ['z', 'name']]);
  assert.equal(await app.session.execute(`return document.querySelector('#titlebar-edit-area #name').textContent`), name);
  assert.deepEqual(await doc(), before);
  assert.equal(await app.session.execute('return window.__vantorTest.history().index'), undoable);
  xdotool('key', 'Escape');
});

test('a picture resized with the handle is stored with the scale the screen showed', async () => {
  await app.session.execute(`const p = window.__vantorTest.project(); return p.openFloorById(p.vtData.floors[1].id);`);
  await app.session.waitFor(`window.__vantorTest.project().floor.name === 'Hall'`);
  await sleep(300);
  const [picture] = (await doc()).floors[1].images;
  moveTo(await windowPoint(picture.x + 1, picture.y + 1));
  xdotool('click', '1');
  await app.session.waitFor(`window.__vantorTest.project().transformer.nodes().map((n) => n.id()).join() === ${JSON.stringify(picture.id)}`);
  await app.session.execute(`const node = window.__vantorTest.project().transformer.nodes()[0];
    node.on('transform.e2e', () => { window.__shownScale = [node.scaleX(), node.scaleY()]; });`);
  const corner = await anchorPoint('bottom-right');
  await dragWindow(corner, [corner[0] + 37, corner[1] + 13]);
  await app.session.waitFor(`JSON.parse(window.__vantorTest.document()).floors[1].images[0].scaleX !== 0.02`);
  const shown = await app.session.execute('return window.__shownScale');
  const stored = (await doc()).floors[1].images[0];
  assert.ok(Math.abs(stored.scaleX - shown[0]) < 1e-9 && Math.abs(stored.scaleY - shown[1]) < 1e-9, JSON.stringify([stored, shown]));
});

test('a locked picture inside a band keeps its position in a group drag and survives Delete', async () => {
  // A locked picture, and a locator beside it on the same floor.
  await app.session.execute(`const p = window.__vantorTest.project(); const f = p.floor;
    f.images[0].locked = true; p.redrawImage(f, f.images[0]);
    const gate = { id: 'e2e00000000000000000000a', name: 'Gate', model: 'KR120-S', mac: '', locked: false,
      position: { x: 4, y: 1, z: 3 }, angles: { yaw: 0, pitch: 0, roll: 0 } };
    f.locators.push(gate);
    p.locatorAdded(f, gate, f.locators.length - 1);`);
  const [picture] = (await doc()).floors[1].images;
  // The band starts on the picture.
  await dragFloor([picture.x + 0.5, picture.y + 0.5], [5, 2]);
  const selected = `const p = window.__vantorTest.project(); return p.layers.get(p.floor.id).selection.nodes().map((n) => n.id()).sort()`;
  assert.deepEqual(await app.session.execute(selected), [picture.id, 'e2e00000000000000000000a'].sort());
  await dragFloor([4, 1], [5, 2]);
  await app.session.waitFor(`JSON.parse(window.__vantorTest.document()).floors[1].locators[0].position.x > 4.5`);
  const moved = (await doc()).floors[1];
  assert.deepEqual([moved.images[0].x, moved.images[0].y], [picture.x, picture.y]);
  xdotool('key', 'Delete');
  await app.session.waitFor(`JSON.parse(window.__vantorTest.document()).floors[1].locators.length === 0`);
  const after = (await doc()).floors[1];
  assert.deepEqual(after.images.map((p) => [p.id, p.x, p.y]), [[picture.id, picture.x, picture.y]]);
});
