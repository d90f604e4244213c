// Unsaved work survives a killed application: after an edit and 3 s the process is killed with
// SIGKILL; the next start offers the work, and restoring it shows the edit, unsaved, under the
// project's file path. An instance started beside a live one never offers that one's work.
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, test } from 'node:test';
import { launch, launchWatched, makeHome, until } from './app.mjs';

const home = makeHome();
const recoveryDir = join(home.env.XDG_DATA_HOME, 'com.vantor.app', 'recovery');
const running = [];
after(async () => {
  for (const app of running) await app.stop().catch(() => undefined);
});

const recoveryFiles = () => {
  try {
    return readdirSync(recoveryDir).filter((name) => name.endsWith('.recovery'));
  } catch {
    return [];
  }
};

async function started(session) {
  await session.waitFor('!!(window.__vantorTest.history && window.__vantorTest.history())', 30000);
  return session;
}

/** Renames the first locator of the floor shown as the property editor does. */
function renameLocator(session, name) {
  return session.execute(
    `const project = window.__vantorTest.project();
     const locator = project.floor.locators[0];
     const prev = { floorId: project.floor.id, index: 0, name: locator.name };
     locator.name = arguments[0];
     window.__vantorTest.history().push([{ type: 'locator', id: locator.id, data: { prev, curr: { ...prev, name: arguments[0] } } }]);`,
    name,
  );
}

const state = (session) =>
  session.execute(`const h = window.__vantorTest.history(), p = window.__vantorTest.project();
    return { dirty: h.dirty(), filePath: p.filePath ?? null, name: p.floor?.locators[0]?.name ?? null };`);

const offerText = (session) =>
  session.execute(`const q = document.querySelector('kw-modal .recovery-question'); return q ? q.textContent : null;`);

test('work killed with SIGKILL is offered at the next start and restored unsaved under its path; a live instance keeps its own', async () => {
  const documents = join(home.root, 'Documents');
  mkdirSync(documents);
  const site = join(documents, 'site.vt');

  // A saved project, then an edit, then 3 s.
  const first = await launchWatched(home);
  running.push(first.app);
  let s = await started(first.app.session);
  assert.equal((await s.invoke('plugin:test|answer_dialogs', { answers: [site] })).ok, true);
  assert.equal((await s.run('return await window.__vantorTest.history().saveAs();')).value, true);
  assert.deepEqual(recoveryFiles(), [], 'nothing unsaved, nothing written');
  // Long strings (sent to the host apart from the rest) in a member the editor does not know, with
  // text that JSON escapes; written once with them new, once more after an edit.
  await s.execute(`const long = 'é 😀 "q" \\\\ \\n \\u0001 '.repeat(20000);
    window.__vantorTest.project().vtData.keptAside = { pictures: [long, long + '!', long], short: 'x' };`);
  await renameLocator(s, 'First write');
  await sleep(3000);
  await renameLocator(s, 'Kept across a crash');
  await sleep(3000);
  assert.equal(recoveryFiles().length, 1);
  const written = await s.execute('return JSON.stringify(window.__vantorTest.project().vtData);');
  process.kill(first.pid(), 'SIGKILL');
  await until('the killed run to end', () => first.status(), 10000);

  // The next start offers it: when, and the project's file name, as text.
  const second = await launchWatched(home);
  running.push(second.app);
  s = await started(second.app.session);
  const offer = await until('the offer', () => offerText(s).then((text) => text ?? undefined), 15000);
  assert.match(offer, /site\.vt/);
  assert.match(offer, /\d{4}-\d\d-\d\d \d\d:\d\d:\d\d/);
  await s.execute(`document.querySelector('kw-modal button.primary').click();`);
  await until('the restored project', async () => (await state(s)).name === 'Kept across a crash', 10000);
  assert.deepEqual(await state(s), { dirty: true, filePath: site, name: 'Kept across a crash' });
  assert.ok(written.length > 600000);
  assert.equal(await s.execute('return JSON.stringify(window.__vantorTest.project().vtData);'), written);
  assert.equal(recoveryFiles().length, 1, 'the restored work stays in a recovery file until saved');

  // More work in the live run; an instance started beside it offers nothing.
  await renameLocator(s, 'Live work');
  await sleep(3000);
  const third = await launch(home.env);
  running.push(third);
  const t = await started(third.session);
  await sleep(2000);
  assert.equal(await offerText(t), null, 'the live run keeps its work');
  assert.equal(second.status(), undefined);
  assert.equal(recoveryFiles().length, 1);

  // Saved: nothing is left to recover. The long strings the recovery writes sent are not sent
  // again, and the file holds the text a save of the whole document writes.
  await s.execute(`window.__bulkBodies = [];
    const pageFetch = window.fetch;
    window.fetch = (input, init) => {
      if (String(input).includes('/__bulk/')) window.__bulkBodies.push([String(input), String(init?.body ?? '').length]);
      return pageFetch(input, init);
    };`);
  assert.equal((await s.run('return await window.__vantorTest.history().save();')).value, true);
  await until('the recovery file to go', () => recoveryFiles().length === 0, 5000);
  const bodies = await s.execute('return window.__bulkBodies;');
  assert.deepEqual(bodies.map(([url]) => url.replace(/.*\/__bulk\//, '')), ['save_vt']);
  assert.ok(bodies[0][1] < 100000, `the save sent ${bodies[0][1]} characters`);
  const document = await s.execute('return JSON.stringify(window.__vantorTest.project().vtData);');
  const whole = join(documents, 'whole.vt');
  assert.equal((await s.invoke('save_vt', { path: whole, data: document })).ok, true);
  for (const path of [site, whole]) assert.equal((await s.invoke('open_vt', { path })).value, document, path);
});
