// The key-value store in the real application: what the page saves is there after a restart,
// and a damaged store.json neither stops the application nor gets lost.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { launch, makeHome } from './app.mjs';

const home = makeHome();
const dataDir = join(home.env.XDG_DATA_HOME, 'com.vantor.app');
const storeFile = join(dataDir, 'store.json');
const store = { path: 'store.json' };
let app;
after(async () => app?.stop());

async function relaunch() {
  await app?.stop();
  app = await launch(home.env);
  return app.session;
}

async function ok(session, name, args) {
  const answer = await session.invoke(name, args);
  assert.equal(answer.ok, true, `${name}: ${answer.error}`);
  return answer.value;
}

describe('store.json', () => {
  test('recentProjects written and saved is there after a restart', async () => {
    let s = await relaunch();
    await ok(s, 'plugin:store|load', { ...store, autoSave: false, defaults: { recentProjects: [] } });
    assert.deepEqual(await ok(s, 'plugin:store|get', { ...store, key: 'recentProjects' }), { value: [], exists: true });
    await ok(s, 'plugin:store|set', { ...store, key: 'recentProjects', value: ['/p/b.vt', '/p/a.vt'] });
    assert.equal(existsSync(storeFile), false, 'auto-save is off: nothing is written before save');
    await ok(s, 'plugin:store|save', store);
    assert.deepEqual(JSON.parse(readFileSync(storeFile, 'utf8')), { recentProjects: ['/p/b.vt', '/p/a.vt'] });

    s = await relaunch();
    await ok(s, 'plugin:store|load', { ...store, autoSave: false, defaults: { recentProjects: [] } });
    assert.deepEqual(await ok(s, 'plugin:store|get', { ...store, key: 'recentProjects' }), {
      value: ['/p/b.vt', '/p/a.vt'],
      exists: true,
    });
  });

  test('a hand-damaged store.json is kept as a backup and the store starts empty', async () => {
    const damaged = '{"recentProjects": ["/p/b.vt", ';
    writeFileSync(storeFile, damaged);
    const s = await relaunch();
    assert.equal(await s.execute('return location.href'), 'app://localhost/index.html');
    await ok(s, 'plugin:store|load', { ...store, autoSave: false, defaults: { recentProjects: [] } });
    assert.deepEqual(await ok(s, 'plugin:store|get', { ...store, key: 'recentProjects' }), { value: [], exists: true });
    const backups = readdirSync(dataDir).filter((f) => f.startsWith('store.json.corrupt-'));
    assert.equal(backups.length, 1);
    assert.equal(readFileSync(join(dataDir, backups[0]), 'utf8'), damaged);

    // The store works on as usual.
    await ok(s, 'plugin:store|set', { ...store, key: 'recentProjects', value: ['/p/c.vt'] });
    await ok(s, 'plugin:store|save', store);
    assert.deepEqual(JSON.parse(readFileSync(storeFile, 'utf8')), { recentProjects: ['/p/c.vt'] });
  });

  test('a store outside the data directory is refused', async () => {
    const answer = await app.session.invoke('plugin:store|load', { path: '../../escape.json' });
    assert.equal(answer.ok, false);
    assert.match(answer.error, /^store\|load: .*plain file name/);
  });
});
