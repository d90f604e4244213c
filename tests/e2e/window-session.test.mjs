// Which project a window shows, and the window between runs, in the real application: the title
// names the project's file and marks unsaved work; a second start with the same project brings
// the first window to the front and opens no second editor; the size and maximised state are
// kept across a restart, and a damaged record of them is ignored.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { appBinary, launch, makeHome, until } from './app.mjs';
import { windowId, xdotool } from './input.mjs';

const home = makeHome();
// The instance sockets of this run only, whatever the machine's session has.
const env = { ...home.env, XDG_RUNTIME_DIR: join(home.root, 'run') };
mkdirSync(env.XDG_RUNTIME_DIR, { mode: 0o700 });
const documents = join(home.root, 'Documents');
mkdirSync(documents);
const site = join(documents, 'site.vt');
const stateFile = join(home.env.XDG_DATA_HOME, 'com.vantor.app', 'window.json');
let app;
after(async () => app?.stop());

async function relaunch(args = []) {
  await app?.stop();
  app = await launch(env, {}, args);
  await app.session.waitFor('!!(window.__vantorTest.history && window.__vantorTest.history())', 30000);
  return app.session;
}

async function ok(name, args = {}) {
  const answer = await app.session.invoke(name, args);
  assert.equal(answer.ok, true, `${name}: ${answer.error}`);
  return answer.value;
}

/** The title the window manager shows for the application's window. */
const title = () => xdotool('getwindowname', windowId());

function size(id) {
  const shell = Object.fromEntries(xdotool('getwindowgeometry', '--shell', id).split('\n').map((l) => l.split('=')));
  return { width: Number(shell.WIDTH), height: Number(shell.HEIGHT) };
}

const netWmState = (id) => spawnSync('xprop', ['-id', id, '_NET_WM_STATE'], { encoding: 'utf8' }).stdout;

describe('the window title', () => {
  test('names the project file and marks unsaved changes until saved', async () => {
    let s = await relaunch();
    await until('the plain title', () => title() === 'Vantor');
    const document = await s.execute('return window.__vantorTest.document()');
    assert.deepEqual(await s.invoke('save_vt', { path: site, data: document }), { ok: true, value: null });

    s = await relaunch([site]);
    await until('the file name in the title', () => title() === 'site.vt \u2014 Vantor', 15000);
    await s.execute(
      `const project = window.__vantorTest.project();
       const locator = project.floor.locators[0];
       const prev = { floorId: project.floor.id, index: 0, name: locator.name };
       locator.name = 'Moved';
       window.__vantorTest.history().push([{ type: 'locator', id: locator.id, data: { prev, curr: { ...prev, name: 'Moved' } } }]);`,
    );
    await until('the unsaved mark', () => title() === '\u25CF site.vt \u2014 Vantor');
    const saved = await s.run('return await window.__vantorTest.history().save();');
    assert.deepEqual(saved, { ok: true, value: true });
    await until('the mark to go', () => title() === 'site.vt \u2014 Vantor');
  });
});

describe('a second start', () => {
  test('with the same project brings the first window forward and opens no second editor', async () => {
    const s = await relaunch([site]);
    const first = windowId();
    xdotool('windowminimize', '--sync', first);
    await until('the window to be minimised', () => netWmState(first).includes('_NET_WM_STATE_HIDDEN'));

    // The same file by another name: the real path counts.
    const second = spawnSync(appBinary, [join(documents, '..', 'Documents', 'site.vt')], {
      env: { ...process.env, ...env },
      encoding: 'utf8',
      timeout: 20000,
    });
    assert.equal(second.status, 0, second.stderr);
    assert.match(second.stdout, /open in another window/);
    await until('the first window back in front', () => !netWmState(first).includes('_NET_WM_STATE_HIDDEN'));
    await until('the first window focused', () => xdotool('getactivewindow') === first);
    assert.equal(await s.execute('return window.__vantorTest.project().filePath'), site);
  });

  test('follows the file the window shows: a project saved under a new name is found by that name', async () => {
    const s = await relaunch();
    const copy = join(documents, 'copy.vt');
    assert.equal((await s.invoke('plugin:test|answer_dialogs', { answers: [copy] })).ok, true);
    assert.deepEqual(await s.run('return await window.__vantorTest.history().saveAs();'), { ok: true, value: true });
    const first = windowId();
    xdotool('windowminimize', '--sync', first);
    await until('the window to be minimised', () => netWmState(first).includes('_NET_WM_STATE_HIDDEN'));
    const second = spawnSync(appBinary, [copy], { env: { ...process.env, ...env }, encoding: 'utf8', timeout: 20000 });
    assert.equal(second.status, 0, second.stderr);
    await until('the first window back in front', () => !netWmState(first).includes('_NET_WM_STATE_HIDDEN'));
  });

  test('with another project starts its own window', async () => {
    await relaunch([site]);
    const other = spawn(appBinary, [join(documents, 'other.vt')], { env: { ...process.env, ...env }, stdio: 'ignore' });
    let exited = false;
    other.on('exit', () => { exited = true; });
    try {
      await until('a second window', () => {
        const ids = spawnSync('xdotool', ['search', '--onlyvisible', '--classname', 'com.vantor.app'], { encoding: 'utf8' });
        return ids.stdout.split('\n').filter(Boolean).length >= 2;
      }, 30000);
      assert.equal(exited, false);
    } finally {
      other.kill('SIGKILL');
    }
  });
});

describe('the window between runs', () => {
  test('keeps its size and maximised state across a restart and ignores a damaged record', async () => {
    let s = await relaunch();
    xdotool('windowsize', '--sync', windowId(), '1000', '640');
    await until('the new size', () => size(windowId()).width === 1000);
    s = await relaunch();
    await until('the kept size', () => JSON.stringify(size(windowId())) === JSON.stringify({ width: 1000, height: 640 }));

    await ok('plugin:window|maximize');
    await until('the window maximised', () => ok('plugin:window|is_maximized'));
    s = await relaunch();
    await until('the window maximised again', () => ok('plugin:window|is_maximized'));
    await ok('plugin:window|unmaximize');
    await until('the kept restored size', () => size(windowId()).width === 1000);
    assert.deepEqual(size(windowId()), { width: 1000, height: 640 });

    await app.stop();
    app = undefined;
    writeFileSync(stateFile, '{"width": 1000, "height": ');
    s = await relaunch();
    await until('the first-start size', () => size(windowId()).width === 1200);
    assert.deepEqual(size(windowId()), { width: 1200, height: 700 });
    assert.equal(await ok('plugin:window|is_maximized'), false);
  });
});
