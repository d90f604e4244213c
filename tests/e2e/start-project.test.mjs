// The project file named on the command line in the real application: the page learns it through
// its bridge and can open it; options and later arguments are never taken as the path.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { launch, makeHome } from './app.mjs';

const home = makeHome();
const documents = join(home.root, 'Documents');
const site = join(documents, 'site.vt');
const document = { id: 'p1', name: 'Site', floors: [], kept: { by: 'the file' } };
let app;
after(async () => app?.stop());

async function relaunch(args) {
  await app?.stop();
  app = await launch(home.env, {}, args);
  return app.session;
}

async function answer(session, name, args = {}) {
  return session.invoke(name, args);
}

test('a saved project named at start reaches the page, which opens it; an option or a later argument does not', async () => {
  mkdirSync(documents);
  let s = await relaunch([]);
  assert.deepEqual(await answer(s, 'start_project_path'), { ok: true, value: null });
  assert.deepEqual(await answer(s, 'save_vt', { path: site, data: JSON.stringify(document) }), { ok: true, value: null });

  s = await relaunch([site, join(documents, 'other.vt')]);
  const named = await answer(s, 'start_project_path');
  assert.deepEqual(named, { ok: true, value: site });
  const opened = await answer(s, 'open_vt', { path: named.value });
  assert.equal(opened.ok, true, opened.error);
  assert.deepEqual(JSON.parse(opened.value), document);

  s = await relaunch(['-psn_0_1', site]);
  assert.deepEqual(await answer(s, 'start_project_path'), { ok: true, value: null });
});

test('a missing project named at start is answered as named and fails to open', async () => {
  const missing = join(documents, 'missing.vt');
  const s = await relaunch([missing]);
  assert.deepEqual(await answer(s, 'start_project_path'), { ok: true, value: missing });
  const opened = await answer(s, 'open_vt', { path: missing });
  assert.equal(opened.ok, false);
});
