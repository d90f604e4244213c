// The file-system plug-in in the real application: read-only, limited to the application's own
// directories and to what the user picked in a dialog, in this run and after a restart.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launch, makeHome } from './app.mjs';

const home = makeHome({ passphrase: 'e2e-files' });
const dataDir = join(home.env.XDG_DATA_HOME, 'com.vantor.app');
const picked = join(home.root, 'projects', 'site.vt');
const savedAs = join(home.root, 'projects', 'new', 'saved.vt');
const outside = join(home.root, 'projects', 'not-picked.txt');
let app;

before(async () => {
  mkdirSync(join(home.root, 'projects', 'new'), { recursive: true });
  writeFileSync(picked, 'picked bytes');
  writeFileSync(outside, 'private');
  app = await launch(home.env);
});
after(async () => app?.stop());

const invoke = (name, args) => app.session.invoke(name, args);

async function refused(name, args, pattern) {
  const answer = await invoke(name, args);
  assert.equal(answer.ok, false, `${name} ${JSON.stringify(args)} should be refused`);
  assert.match(answer.error, pattern);
  return answer.error;
}

describe('outside the scope', () => {
  test('reading /etc/passwd is refused with an error naming the path', async () => {
    for (const op of ['read_file', 'read_text_file', 'exists', 'read_text_file_lines']) {
      const error = await refused(`plugin:fs|${op}`, { path: '/etc/passwd' }, /not allowed/);
      assert.ok(error.startsWith(`fs|${op}: `), error);
      assert.ok(error.includes('/etc/passwd'), error);
    }
    await refused('plugin:fs|read_dir', { path: '/etc' }, /not allowed/);
  });

  test('the settings file with the pass phrase is never readable, though in the config directory', async () => {
    const settings = join(home.env.XDG_CONFIG_HOME, 'com.vantor.app', 'settings.json');
    for (const op of ['read_file', 'read_text_file', 'exists', 'read_text_file_lines'])
      await refused(`plugin:fs|${op}`, { path: settings }, /not allowed: it holds the application's settings/);
  });

  test('writing, removing or renaming any file is refused, even in the data directory', async () => {
    const target = join(dataDir, 'written.txt');
    for (const [op, args] of [
      ['write_file', { path: target, data: [1, 2] }],
      ['write_text_file', { path: target, data: 'x' }],
      ['create', { path: target }],
      ['open', { path: target, options: { write: true, create: true } }],
      ['truncate', { path: picked }],
      ['remove', { path: picked }],
      ['rename', { oldPath: picked, newPath: target }],
      ['copy_file', { fromPath: picked, toPath: target }],
    ]) {
      const error = await refused(`plugin:fs|${op}`, args, /not allowed/);
      assert.ok(error.startsWith(`fs|${op} not allowed`), error);
    }
    assert.equal(existsSync(target), false);
    assert.equal(readFileSync(picked, 'utf8'), 'picked bytes');
  });

  test('a file the user never picked, or a link out of the data directory, is refused', async () => {
    mkdirSync(dataDir, { recursive: true });
    symlinkSync('/etc', join(dataDir, 'etc'));
    await refused('plugin:fs|read_text_file', { path: outside }, /not allowed/);
    await refused('plugin:fs|read_text_file', { path: join(dataDir, 'etc', 'passwd') }, /not allowed/);
    await refused('plugin:fs|read_text_file', { path: join(dataDir, '..', '..', 'projects', 'site.vt') }, /not allowed/);
  });

  test('an operation outside the grants is refused; the program commands never are', async () => {
    await refused('plugin:shell|execute', { program: 'sh', args: ['-c', 'true'] }, /^shell\|execute not allowed/);
    await refused('plugin:window|set_always_on_top', { value: true }, /^window\|set_always_on_top not allowed/);
    await refused('plugin:tray|new', {}, /^tray\|new is not supported/);
    await refused('plugin:menu|new', {}, /^menu\|new is not supported/);
    const info = await invoke('get_http_info', {});
    assert.ok(info.ok || !/not allowed|not supported/.test(info.error), info.error);
  });
});

describe('picked in a dialog', () => {
  test('a file picked in the open dialog is readable in this run', async () => {
    await invoke('plugin:test|answer_dialogs', { answers: [picked] });
    const chosen = await invoke('plugin:dialog|open', {
      title: 'Open',
      filters: [{ name: 'VT files', extensions: ['vt'] }],
      defaultPath: home.root,
    });
    assert.deepEqual(chosen, { ok: true, value: picked });
    const shown = (await invoke('plugin:test|dialogs', {})).value.at(-1);
    assert.deepEqual(
      { kind: shown.kind, title: shown.title, filters: shown.filters, defaultPath: shown.defaultPath },
      { kind: 'open', title: 'Open', filters: [{ name: 'VT files', extensions: ['vt'] }], defaultPath: home.root },
    );
    assert.deepEqual(await invoke('plugin:fs|read_text_file', { path: picked }), { ok: true, value: 'picked bytes' });
    assert.deepEqual(await invoke('plugin:fs|read_file', { path: picked }), {
      ok: true,
      value: Buffer.from('picked bytes').toString('base64'),
    });
    // Picking one file opens nothing beside it.
    await refused('plugin:fs|read_text_file', { path: outside }, /not allowed/);
  });

  test('the file chosen in the save dialog can be read back once saved', async () => {
    await invoke('plugin:test|answer_dialogs', { answers: [savedAs] });
    assert.deepEqual(await invoke('plugin:dialog|save', { defaultPath: join(home.root, 'Untitled Project.vt') }), {
      ok: true,
      value: savedAs,
    });
    const text = JSON.stringify({ floors: [] });
    assert.equal((await invoke('save_vt', { path: savedAs, data: text })).ok, true);
    const read = await invoke('plugin:fs|read_file', { path: savedAs });
    assert.equal(read.ok, true, read.error);
    assert.deepEqual(Buffer.from(read.value, 'base64'), readFileSync(savedAs));
  });

  test('a cancelled dialog answers null and grants nothing', async () => {
    await invoke('plugin:test|answer_dialogs', { answers: [null] });
    assert.deepEqual(await invoke('plugin:dialog|open', {}), { ok: true, value: null });
  });

  test('picked files stay readable after a restart', async () => {
    await app.stop();
    app = await launch(home.env);
    assert.deepEqual(await invoke('plugin:fs|read_text_file', { path: picked }), { ok: true, value: 'picked bytes' });
    assert.equal((await invoke('plugin:fs|read_file', { path: savedAs })).ok, true);
    await refused('plugin:fs|read_text_file', { path: outside }, /not allowed/);
    await refused('plugin:fs|read_text_file', { path: '/etc/passwd' }, /not allowed/);
  });
});
