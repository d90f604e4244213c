// A day's work in the real window: new, edit, save as, reopen after a restart, the recent list,
// and the question asked before unsaved work would be lost, whether the window manager (Alt+F4)
// or the title bar's close button asks to close. Keys go through the X server as a user types them.
import assert from 'node:assert/strict';
import { createCipheriv, randomBytes } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { afterEach, describe, test } from 'node:test';
import { launchWatched, makeHome, until } from './app.mjs';
import { keys } from './input.mjs';

let watched;
afterEach(async () => {
  await watched?.app.stop().catch(() => undefined);
  watched = undefined;
});

/** Starts the application in `home` and waits for its start-up project. */
async function start(home, args = []) {
  watched = await launchWatched(home, args);
  await session().waitFor('!!(window.__vantorTest.history && window.__vantorTest.history())', 30000);
  return session();
}

const session = () => watched.app.session;

/**
 * Renames the first locator of the floor shown as the property editor does: the document first,
 * then its history item. Answers the new name.
 */
async function renameLocator(name) {
  await session().execute(
    `const project = window.__vantorTest.project();
     const locator = project.floor.locators[0];
     const prev = { floorId: project.floor.id, index: 0, name: locator.name };
     locator.name = arguments[0];
     window.__vantorTest.history().push([{ type: 'locator', id: locator.id, data: { prev, curr: { ...prev, name: arguments[0] } } }]);`,
    name,
  );
  return name;
}

const state = () =>
  session().execute(`const h = window.__vantorTest.history(), p = window.__vantorTest.project();
    return { dirty: h.dirty(), filePath: p.filePath ?? null, name: p.floor?.locators[0]?.name ?? null,
             floors: JSON.parse(window.__vantorTest.document()).floors.map((f) => [f.name, f.locators.map((l) => [l.name, l.position])]) };`);

const questionShown = () =>
  session().execute(`return !!document.querySelector('kw-modal kw-i18n[key="titlebar-save-alert-message"]')`);

/**
 * Presses the question's button with this label key. A button that closes the window ends the page
 * with it, so the script's answer may never come.
 */
async function answerQuestion(choice) {
  await until('the question', questionShown, 5000);
  // A dialog that is closing keeps its empty layer while it fades out.
  const open = `[...document.querySelectorAll('kw-modal')].filter((m) => m.childElementCount > 0)`;
  assert.equal(await session().execute(`return ${open}.length;`), 1, 'one dialog is open');
  await session()
    .execute(
      `const button = [...${open}[0].querySelectorAll('button')].find((b) => b.querySelector('kw-i18n').getAttribute('key') === arguments[0]);
       setTimeout(() => button.click(), 0);`,
      choice,
    )
    .catch(() => undefined);
}

/** The recent list as written to the store's file. */
const recentList = (home) =>
  JSON.parse(readFileSync(join(home.env.XDG_DATA_HOME, 'com.vantor.app', 'store.json'), 'utf8')).recentProjects;

describe('closing the window', () => {
  test('with unsaved work, Alt+F4 and the close button ask; Cancel keeps the window, Discard closes it', async () => {
    await start(makeHome());
    // An edit still in its coalescing window counts.
    await renameLocator('Renamed');
    keys('alt+F4');
    await until('the question', questionShown, 5000);
    // The request was acknowledged: the host leaves the window to the page past its deadline.
    await sleep(5500);
    assert.equal(watched.status(), undefined, 'the application still runs while the question is open');
    await answerQuestion('Cancel');
    await until('the question to close', async () => !(await questionShown()));
    assert.equal((await state()).dirty, true);

    await session().execute(`document.getElementById('titlebar-controls-close').click();`);
    await answerQuestion('Discard');
    assert.equal(await until('the application to end', () => watched.status(), 10000), 0);
  });

  test('with nothing unsaved, Alt+F4 closes at once', async () => {
    await start(makeHome());
    keys('alt+F4');
    assert.equal(await until('the application to end', () => watched.status(), 10000), 0);
  });
});

describe('a day with one project', () => {
  test('new, edit, save as "site" writes site.vt; after a restart it reopens as it was, once and first in the recent list', async () => {
    const home = makeHome();
    const documents = join(home.root, 'Documents');
    mkdirSync(documents);
    const site = join(documents, 'site.vt');
    let s = await start(home);
    // The key arrives in its own time: an edit made before it lands would make it ask.
    await session().execute(`window.__startUpHistory = window.__vantorTest.history();`);
    keys('ctrl+n');
    await until('the new project', () =>
      session().execute(`return window.__vantorTest.history() !== window.__startUpHistory;`),
    );
    await renameLocator('North door');
    await until('the edit to be stored', async () => (await state()).dirty);
    assert.equal((await s.invoke('plugin:test|answer_dialogs', { answers: [join(documents, 'site')] })).ok, true);
    keys('ctrl+shift+s');
    await until('the project to be saved', async () => (await state()).filePath === site && !(await state()).dirty, 10000);
    assert.ok(existsSync(site));
    const saved = await state();
    assert.deepEqual(recentList(home), [site]);

    // Within 200 ms of an edit: the file gets the edit, and undoing it leaves work the file lacks.
    await renameLocator('East door');
    keys('ctrl+s');
    await until('the save', async () => !(await state()).dirty, 10000);
    keys('ctrl+z');
    await until('the undo', async () => (await state()).name === 'North door');
    assert.equal((await state()).dirty, true);
    await session().execute(`document.getElementById('titlebar-controls-close').click();`);
    await answerQuestion('Discard');
    assert.equal(await until('the application to end', () => watched.status(), 10000), 0);
    await watched.app.stop().catch(() => undefined);

    // The file holds the saved edit ("East door"); reopened from the recent list after a restart.
    s = await start(home);
    assert.deepEqual(recentList(home), [site]);
    assert.equal(
      (await s.run(`return await window.__vantorTest.app.lifecycle.openProject(args[0]);`, site)).value,
      true,
    );
    const reopened = await state();
    assert.equal(reopened.filePath, site);
    assert.equal(reopened.dirty, false);
    assert.deepEqual(reopened.floors, saved.floors.map(([floor, locators]) => [floor, locators.map(([n, p], i) => [i === 0 ? 'East door' : n, p])]));
    assert.deepEqual(recentList(home), [site]);
  });
});

describe('a project file that would not fit in memory', () => {
  /** One zstd frame of `size` spaces as run-length blocks: a few bytes for every 128 KiB of text. */
  function runLengthFrame(size) {
    const block = 128 * 1024;
    const parts = [Buffer.from([0x28, 0xb5, 0x2f, 0xfd, 0x00, 0x38])];
    for (let left = size; left > 0; ) {
      const n = Math.min(left, block);
      left -= n;
      const header = (left === 0 ? 1 : 0) | (1 << 1) | (n << 3);
      parts.push(Buffer.from([header & 0xff, (header >> 8) & 0xff, (header >> 16) & 0xff, 0x20]));
    }
    return Buffer.concat(parts);
  }

  test('a document of more than 2 GiB is refused as too large, the host staying well below 2 GiB', async () => {
    const phrase = 'bounded e2e phrase';
    const home = makeHome({ passphrase: phrase });
    const huge = join(home.root, 'huge.vt');
    const key = Buffer.concat([Buffer.from(phrase), Buffer.alloc(32 - Buffer.byteLength(phrase))]);
    const nonce = randomBytes(12);
    const cipher = createCipheriv('chacha20-poly1305', key, nonce, { authTagLength: 16 });
    const sealed = Buffer.concat([cipher.update(runLengthFrame(2 ** 31 + 4096)), cipher.final()]);
    writeFileSync(huge, Buffer.concat([sealed, cipher.getAuthTag(), nonce]));

    const s = await start(home);
    const started = Date.now();
    // The open ends when its message is closed.
    await s.run(`window.__opening = window.__vantorTest.app.lifecycle.openProject(args[0]); return true;`, huge);
    await s.waitFor(`!!document.querySelector('kw-modal .failure-reason kw-i18n[key="Project file is too large"]')`, 30000);
    const seconds = (Date.now() - started) / 1000;
    assert.equal(await s.execute(`return document.querySelector('kw-modal .failure-file').textContent`), huge);
    await s.execute(`document.querySelector('kw-modal .footer button.primary').click();`);
    const opened = await s.run(`return await window.__opening;`);
    const peak = Number(/VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${watched.pid()}/status`, 'utf8'))[1]) / 1024;
    console.log(`open of ${statSync(huge).size} bytes standing for 2 GiB of text: refused after ${seconds.toFixed(2)} s, host peak ${peak.toFixed(0)} MiB`);
    assert.equal(opened.value, false);
    assert.equal(JSON.parse(await s.execute('return window.__vantorTest.document()')).name, 'Untitled Project');
    assert.ok(peak < 2048, `the host's memory peaked at ${peak} MiB`);
  });
});
