// A project opened from the command line in a folder outside the application's own, as a file
// manager opens it: Deploy uploads exactly that file, and Save As with a name typed without
// ".vt" asks before it replaces the file of that name.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launch, makeHome } from './app.mjs';
import { startEngine } from './engine.mjs';

const PASSWORD = 'opened project password';
const home = makeHome({ passphrase: 'e2e-opened-phrase' });
const configDir = join(home.env.XDG_CONFIG_HOME, 'com.vantor.app');
const siteDir = mkdtempSync(join(tmpdir(), 'vantor-site-'));
const site = join(siteDir, 'site.vt');
const digest = () => createHash('sha256').update(readFileSync(site)).digest('hex');
let app;
let engine;

before(async () => {
  engine = await startEngine({ password: PASSWORD, configDir }, '--state', 'not-installed');
  // The file is written by one run and opened by the next, named on its command line.
  app = await launch(home.env);
  await app.session.waitFor('!!window.__vantorTest.project()?.floor', 30000);
  const document = JSON.parse(await app.session.execute('return window.__vantorTest.document()'));
  document.name = 'Opened site';
  document.tqsServer = { url: engine.url, password: PASSWORD };
  assert.deepEqual(await app.session.invoke('save_vt', { path: site, data: JSON.stringify(document) }), { ok: true, value: null });
  await app.stop();
  app = await launch(home.env, {}, [site]);
  await app.session.waitFor(`window.__vantorTest.project()?.vtData.name === 'Opened site'`, 30000);
  await app.session.execute(`localStorage.setItem('__KwI18n__', 'en-US');`);
});

after(async () => app?.stop());

test('Deploy uploads the project file opened from outside the application folders, byte for byte', async () => {
  const s = app.session;
  await s.execute(`document.querySelector('#sidebar-item-deploy').click();`);
  await s.waitFor(`document.querySelector('#tqsUrl').value === ${JSON.stringify(engine.url)}`);
  await s.execute(`document.querySelector('#deployBtn').click();`);
  await s.waitFor(`document.querySelectorAll('#deployStatus .item.green').length === 3
    || document.querySelector('#deployStatus .item.red') !== null`, 30000);
  const lines = await s.execute(`return [...document.querySelectorAll('#deployStatus .item')].map((l) => l.className);`);
  assert.deepEqual(lines, ['item green', 'item green', 'item green']);
  const log = await engine.log();
  assert.equal(log.uploads.length, 1);
  assert.equal(log.uploads[0].opened, true);
  assert.equal(log.uploads[0].sha256, digest());
  assert.equal(log.uploads[0].bytes, readFileSync(site).length);
});

test('Save As "site" over an existing site.vt asks first; No keeps the file, Replace writes it', async () => {
  const s = app.session;
  const before = digest();
  const typed = join(siteDir, 'site');
  const saveAs = () => s.run('return window.__vantorTest.app.history.saveAs();');
  await s.execute(`window.__vantorTest.app.project.vtData.name = 'Renamed site';`);

  assert.deepEqual(await s.invoke('plugin:test|answer_dialogs', { answers: [typed, false] }), { ok: true, value: null });
  assert.deepEqual(await saveAs(), { ok: true, value: false });
  const question = (await s.invoke('plugin:test|dialogs', {})).value.at(-1);
  assert.equal(question.kind, 'replace');
  assert.match(question.message, /site\.vt/);
  assert.equal(question.answer, false);
  assert.equal(digest(), before, 'the file is unchanged');

  assert.deepEqual(await s.invoke('plugin:test|answer_dialogs', { answers: [typed, true] }), { ok: true, value: null });
  assert.deepEqual(await saveAs(), { ok: true, value: true });
  assert.notEqual(digest(), before);
  assert.equal(await s.execute('return window.__vantorTest.app.project.filePath;'), site);
  const opened = await s.invoke('open_vt', { path: site });
  assert.equal(JSON.parse(opened.value).name, 'Renamed site');
});
