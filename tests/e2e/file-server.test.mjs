// The file server in the real application: it serves only files the page may read itself, and
// get_http_info reaches the page with its members in order. Also the bulk endpoint, which answers
// plug-in operations under the same grants and scope as the message path, with bytes as bytes.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launch, makeHome } from './app.mjs';

const home = makeHome({ passphrase: 'e2e-file-server' });
const settings = join(home.env.XDG_CONFIG_HOME, 'com.vantor.app', 'settings.json');
const firmware = join(home.root, 'images', 'firmware.bin');
const firmwareBytes = Buffer.from(Array.from({ length: 300_000 }, (_, i) => (i * 31 + (i >> 8)) % 256));
let app;

before(async () => {
  mkdirSync(join(home.root, 'images'), { recursive: true });
  writeFileSync(firmware, firmwareBytes);
  app = await launch(home.env);
});
after(async () => app?.stop());

const invoke = (name, args) => app.session.invoke(name, args);

async function pick(path) {
  await invoke('plugin:test|answer_dialogs', { answers: [path] });
  assert.deepEqual(await invoke('plugin:dialog|open', {}), { ok: true, value: path });
}

/** The raw reply of the message handler: the answer's JSON text as the host wrote it. */
function rawAnswerText(name) {
  return app.session.run(
    `return await window.webkit.messageHandlers.vantor.postMessage({ kind: 'invoke', name: args[0], args: '{}' });`,
    name,
  );
}

describe('add_file', () => {
  test('refuses paths the page may not read, and leaves the table as it was', async () => {
    for (const path of ['/etc/passwd', settings, join(home.root, 'images', '..', 'images', 'firmware.bin')])
      assert.deepEqual(await invoke('add_file', { filename: 'fw.bin', path }), { ok: false, error: 'Error reading file' });
    const { value: info } = await invoke('get_http_info', {});
    const response = await fetch(`http://127.0.0.1:${info.port}/fw.bin`);
    assert.equal(response.status, 404);
  });

  test('serves a file picked in the open dialog byte for byte', async () => {
    await pick(firmware);
    // The answer names what was registered, for the user to check before any locator fetches it.
    assert.deepEqual(await invoke('add_file', { filename: 'fw.bin', path: firmware }), {
      ok: true,
      value: { size: firmwareBytes.length, sha256: createHash('sha256').update(firmwareBytes).digest('hex') },
    });
    const { value: info } = await invoke('get_http_info', {});
    const response = await fetch(`http://127.0.0.1:${info.port}/fw.bin`);
    assert.equal(response.status, 200);
    assert.ok(Buffer.from(await response.arrayBuffer()).equals(firmwareBytes));
  });
});

test('get_http_info reaches the page as {"port", "local_addrs"}, in that order', async () => {
  const raw = await rawAnswerText('get_http_info');
  assert.equal(raw.ok, true, raw.error);
  assert.match(raw.value, /^\{"port":\d+,"local_addrs":\[/);
  const keys = await app.session.run(`return Object.keys(await window.__vantorTest.invoke('get_http_info', {}));`);
  assert.deepEqual(keys, { ok: true, value: ['port', 'local_addrs'] });
});

describe('the bulk endpoint', () => {
  const bulk = (name, args) =>
    app.session.run(
      `const answer = await window.__vantorTest.invokeBulk(args[0], args[1]);
       return answer instanceof ArrayBuffer ? { bytes: [...new Uint8Array(answer)] } : answer;`,
      name,
      args,
    );

  test('answers a file the page may read as bytes', async () => {
    await pick(firmware);
    const answer = await bulk('plugin:fs|read_file', { path: firmware });
    assert.equal(answer.ok, true, answer.error);
    assert.ok(Buffer.from(answer.value.bytes).equals(firmwareBytes));
  });

  test('applies the same grants, scope and command table as the message path', async () => {
    for (const [name, args] of [
      ['plugin:fs|read_file', { path: '/etc/passwd' }],
      ['plugin:fs|read_file', { path: settings }],
      ['plugin:fs|write_file', { path: firmware, data: [1] }],
      ['plugin:shell|execute', { program: 'sh' }],
      ['no_such_command', {}],
      ['Open_vt', { path: firmware }],
    ]) {
      const viaMessage = await invoke(name, args);
      const viaBulk = await bulk(name, args);
      assert.equal(viaMessage.ok, false, name);
      assert.deepEqual(viaBulk, viaMessage, `${name} ${JSON.stringify(args)}`);
    }
  });

  test('takes no path from the URL and answers only POST', async () => {
    const answers = await app.session.run(`
      const get = await fetch('/__bulk/open_vt');
      const inUrl = await fetch('/__bulk/open_vt?path=' + encodeURIComponent(args[0]), { method: 'POST', body: '{"args":{}}' });
      return [get.status, inUrl.status, await inUrl.text()];`, settings);
    assert.equal(answers.ok, true, answers.error);
    const [getStatus, inUrlStatus, inUrlText] = answers.value;
    assert.equal(getStatus, 405);
    assert.equal(inUrlStatus, 422);
    assert.doesNotMatch(inUrlText, /projectPassphrase|e2e-file-server/);
  });
});
