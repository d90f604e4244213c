// The project file named on the command line in the real application: the window starts with
// that project's plan on the stage and the path first in the recent list; a file that cannot be
// opened is reported over a new project; options and later arguments are never taken as the path.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { launch, makeHome } from './app.mjs';

const home = makeHome();
const documents = join(home.root, 'Documents');
const storeFile = join(home.env.XDG_DATA_HOME, 'com.vantor.app', 'store.json');
const site = join(documents, 'site.vt');
let app;
after(async () => app?.stop());

async function relaunch(args) {
  await app?.stop();
  app = await launch(home.env, {}, args);
  await app.session.waitFor('!!(window.__vantorTest.project() && window.__vantorTest.project().floor)', 30000);
  return app.session;
}

/** What the stage shows: the project's name and file, the floor on show and its locators' bodies. */
const shown = (s) =>
  s.execute(`const p = window.__vantorTest.project();
    return { name: p.vtData.name, filePath: p.filePath ?? null, floor: p.floor.name,
             locators: p.locatorLayer.find('.editable').map((body) => body.id()).sort() };`);

// The dialog's message is shown in the page's language through its key.
const FAILURE = 'kw-modal kw-i18n[key="Failed to open project"]';
const failureDialogs = (s) =>
  s.execute(`return document.querySelectorAll(${JSON.stringify(FAILURE)}).length;`);

test('a saved project named at start is the plan on the stage and first in the recent list', async () => {
  mkdirSync(documents);
  let s = await relaunch([]);
  assert.deepEqual(await s.invoke('start_project_path'), { ok: true, value: null });
  // The start-up plan, changed so that it cannot be mistaken for a new project's.
  const document = JSON.parse(await s.execute('return window.__vantorTest.document()'));
  document.name = 'Site';
  document.kept = { by: 'the file' };
  const floor = document.floors[0];
  floor.name = 'Ground';
  floor.locators = floor.locators.slice(0, 2);
  assert.deepEqual(await s.invoke('save_vt', { path: site, data: JSON.stringify(document) }), { ok: true, value: null });

  // Only the first argument counts.
  s = await relaunch([site, join(documents, 'other.vt')]);
  assert.deepEqual(await s.invoke('start_project_path'), { ok: true, value: site });
  await s.waitFor(`window.__vantorTest.project().vtData.name === 'Site'`, 30000);
  assert.deepEqual(await shown(s), { name: 'Site', filePath: site, floor: 'Ground',
    locators: floor.locators.map((l) => l.id).sort() });
  assert.deepEqual(JSON.parse(await s.execute('return window.__vantorTest.document()')), document);
  assert.equal(await s.execute('return window.__vantorTest.history().canUndo()'), false);
  assert.equal(await failureDialogs(s), 0);
  assert.deepEqual(JSON.parse(readFileSync(storeFile, 'utf8')).recentProjects, [site]);

  // An option is never the path, even before one.
  s = await relaunch(['-psn_0_1', site]);
  assert.deepEqual(await s.invoke('start_project_path'), { ok: true, value: null });
  assert.equal((await shown(s)).filePath, null);
});

test('a missing project named at start shows "Failed to open project" over a new project', async () => {
  const missing = join(documents, 'missing.vt');
  const s = await relaunch([missing]);
  assert.deepEqual(await s.invoke('start_project_path'), { ok: true, value: missing });
  await s.waitFor(`!!document.querySelector(${JSON.stringify(FAILURE)})`, 30000);
  assert.equal(await failureDialogs(s), 1);
  const plan = await shown(s);
  assert.equal(plan.filePath, null);
  assert.equal(plan.name, 'Untitled Project');
  assert.deepEqual(JSON.parse(readFileSync(storeFile, 'utf8')).recentProjects, [site]);
});
