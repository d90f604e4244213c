// Dialogs, message boxes, the opener, page links, the clipboard and events in the real
// application, through the page's own bridge.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, before, beforeEach, describe, test } from 'node:test';
import { launch, makeHome } from './app.mjs';

const home = makeHome();
let app;
let s;

before(async () => {
  mkdirSync(join(home.root, 'Documents'));
  app = await launch(home.env);
  s = app.session;
});
after(async () => app?.stop());
beforeEach(async () => {
  await s.invoke('plugin:test|reset', {});
});

async function ok(name, args = {}) {
  const answer = await s.invoke(name, args);
  assert.equal(answer.ok, true, `${name}: ${answer.error}`);
  return answer.value;
}

const shownDialogs = () => ok('plugin:test|dialogs');

/** Polls `expression` in the page until it is truthy (the page may be held by a box meanwhile). */
async function pageValue(expression) {
  for (let i = 0; i < 50; i++) {
    await sleep(100);
    const value = await s.execute(`return ${expression};`).catch(() => undefined);
    if (value) return value;
  }
  throw new Error(`the page never had ${expression}`);
}

async function click(selector, modifierKey) {
  const found = await s.cmd('POST', '/element', { using: 'css selector', value: selector });
  const element = Object.values(found)[0];
  if (!modifierKey) return s.cmd('POST', `/element/${element}/click`, {});
  return s.cmd('POST', '/actions', {
    actions: [
      { type: 'key', id: 'keys', actions: [{ type: 'keyDown', value: modifierKey }, { type: 'pause' }, { type: 'pause' }, { type: 'keyUp', value: modifierKey }] },
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', origin: { 'element-6066-11e4-a52e-4f735466cecf': element }, x: 0, y: 0 },
          { type: 'pointerDown', button: 0 },
          { type: 'pointerUp', button: 0 },
        ],
      },
    ],
  });
}

describe('message boxes', () => {
  test('alert shows as a native box and the page goes on once it is pressed', async () => {
    await ok('plugin:test|answer_dialogs', { answers: [true] });
    await s.execute('setTimeout(() => { alert("Project saved"); window.__alertDone = true; }, 0);');
    assert.equal(await pageValue('window.__alertDone'), true);
    assert.deepEqual(await shownDialogs(), [
      { id: 1, kind: 'page-alert', title: 'Vantor', message: 'Project saved', level: 'info', buttons: ['OK'], shown: true, answer: true },
    ]);
  });

  test('confirm answers with the button pressed', async () => {
    await ok('plugin:test|answer_dialogs', { answers: [false, 'OK'] });
    await s.execute('setTimeout(() => { window.__confirms = [confirm("Discard?"), confirm("Really?")]; }, 0);');
    assert.deepEqual(await pageValue('window.__confirms'), [false, true]);
    assert.deepEqual((await shownDialogs()).map((d) => [d.kind, d.message, d.buttons, d.shown]), [
      ['page-confirm', 'Discard?', ['Cancel', 'OK'], true],
      ['page-confirm', 'Really?', ['Cancel', 'OK'], true],
    ]);
  });

  test('ask, confirm and message through the dialog plug-in, with the page own labels', async () => {
    await ok('plugin:test|answer_dialogs', { answers: ['Replace', 'No', true] });
    assert.equal(await ok('plugin:dialog|ask', { message: 'Replace it?', okLabel: 'Replace', cancelLabel: 'Keep', kind: 'warning' }), true);
    assert.equal(await ok('plugin:dialog|ask', { message: 'Again?' }), false);
    assert.equal(await ok('plugin:dialog|message', { message: 'Failed to save project', title: 'Save', kind: 'error' }), null);
    const shown = await shownDialogs();
    assert.deepEqual(shown.map((d) => [d.kind, d.title, d.buttons, d.level]), [
      ['ask', 'Vantor', ['Keep', 'Replace'], 'warning'],
      ['ask', 'Vantor', ['No', 'Yes'], 'info'],
      ['message', 'Save', ['OK'], 'error'],
    ]);
  });

  test('a box stays open until the test answers it', async () => {
    await s.execute(`window.__vantorTest.invoke('plugin:dialog|confirm', { message: 'Wait' })
      .then((v) => { window.__late = { v }; });`);
    await sleep(300);
    let [box] = await shownDialogs();
    assert.equal(box.shown, true);
    assert.equal('answer' in box, false);
    await ok('plugin:test|answer_dialogs', { answers: [true] });
    assert.deepEqual(await pageValue('window.__late'), { v: true });
  });

  test('argument errors name the operation and the key', async () => {
    const answer = await s.invoke('plugin:dialog|message', {});
    assert.deepEqual(answer, { ok: false, error: 'dialog|message: missing argument `message`' });
  });
});

describe('opener and page links', () => {
  before(async () => {
    await s.execute(`
      for (const [id, href, target] of [
        ['blank-link', 'https://example.com/manual', '_blank'],
        ['plain-link', 'https://example.com/away', ''],
        ['ctrl-link', 'mailto:support@example.com', ''],
        ['file-link', 'file:///etc/passwd', '_blank'],
      ]) {
        const a = document.createElement('a');
        a.id = id; a.href = href; a.textContent = id;
        if (target) a.target = target;
        // Above the application's frame, so that clicks reach the links.
        a.style.position = 'fixed';
        a.style.zIndex = '2147483647';
        a.style.left = '400px';
        a.style.top = 200 + 40 * document.querySelectorAll('a[id$="-link"]').length + 'px';
        a.style.background = 'white';
        document.body.append(a);
      }`);
  });

  test('open_url hands web, mail and phone addresses on and refuses the rest', async () => {
    await ok('plugin:opener|open_url', { url: 'https://example.com/docs' });
    await ok('plugin:opener|open_url', { url: 'tel:+4930123456' });
    for (const url of ['file:///etc/passwd', 'javascript:alert(1)', 'app://localhost/index.html']) {
      const answer = await s.invoke('plugin:opener|open_url', { url });
      assert.equal(answer.ok, false, url);
      assert.match(answer.error, /^opener\|open_url: /);
    }
    assert.deepEqual(await ok('plugin:test|opened'), [
      { kind: 'url', target: 'https://example.com/docs' },
      { kind: 'url', target: 'tel:+4930123456' },
    ]);
  });

  test('a target=_blank or Ctrl-clicked link opens outside and the page stays', async () => {
    await click('#blank-link');
    await click('#ctrl-link', '\uE009');
    await sleep(300);
    assert.equal(await s.execute('return location.href'), 'app://localhost/index.html');
    assert.deepEqual(await ok('plugin:test|opened'), [
      { kind: 'url', target: 'https://example.com/manual' },
      { kind: 'url', target: 'mailto:support@example.com' },
    ]);
  });

  test('a plain link, a file link or a script never replaces the page', async () => {
    await click('#plain-link');
    await click('#file-link');
    await s.execute('window.open("https://example.com/popup"); location.href = "https://example.com/script";');
    await sleep(500);
    assert.equal(await s.execute('return location.href'), 'app://localhost/index.html');
    assert.equal(await s.execute('return document.getElementById("blank-link") !== null'), true);
    assert.deepEqual(await ok('plugin:test|opened'), []);
  });

  test('reveal shows an existing item only', async () => {
    await ok('plugin:opener|reveal_item_in_dir', { path: join(home.root, 'Documents') });
    assert.deepEqual(await ok('plugin:test|opened'), [{ kind: 'reveal', target: join(home.root, 'Documents') }]);
    assert.equal((await s.invoke('plugin:opener|reveal_item_in_dir', { path: join(home.root, 'missing') })).ok, false);
  });
});

describe('small services', () => {
  test('clipboard text written by the page is on the clipboard', async () => {
    await ok('plugin:clipboard|write_text', { text: 'AABBCCDDEEFF' });
    assert.equal(await ok('plugin:test|clipboard_text'), 'AABBCCDDEEFF');
    assert.equal((await s.invoke('plugin:clipboard|read_text', {})).ok, false);
  });

  test('events emitted by the page come back through the host, any text as it was', async () => {
    const text = "it's \\ \" \n\r\t \u2028\u2029 \u0000 ✓ 𝄞 </script> ')) alert(1)";
    const got = await s.run(`
      const got = [];
      const stop = window.__vantorTest.listen('project/ping', (e) => got.push(e.payload));
      await window.__vantorTest.invoke('plugin:event|listen', { event: 'project/ping' });
      await window.__vantorTest.invoke('plugin:event|emit', { event: 'project/ping', payload: { n: 1 } });
      await window.__vantorTest.invoke('plugin:event|emit_to', { target: 'main', event: 'project/ping', payload: 2 });
      await window.__vantorTest.invoke('plugin:event|emit', { event: 'project/ping', payload: { text: args[0] } });
      await new Promise((r) => setTimeout(r, 300));
      stop();
      return got;`, text);
    assert.deepEqual(got, { ok: true, value: [{ n: 1 }, 2, { text }] });
    assert.equal((await s.invoke('plugin:event|emit_to', { target: 'settings', event: 'x' })).ok, false);
  });

  test('facts about the system, the application and its directories', async () => {
    assert.equal(await ok('plugin:os|platform'), 'linux');
    assert.equal(await ok('plugin:os|family'), 'unix');
    assert.equal(await ok('plugin:app|name'), 'Vantor');
    assert.equal(await ok('plugin:app|version'), '0.1.5');
    assert.equal(await ok('plugin:path|resolve_directory', { directory: 'document' }), join(home.root, 'Documents'));
    assert.equal(
      await ok('plugin:path|resolve_directory', { directory: 'appData' }),
      join(home.env.XDG_DATA_HOME, 'com.vantor.app'),
    );
    assert.equal(await ok('plugin:path|join', { paths: [join(home.root, 'Documents'), 'Untitled Project.vt'] }),
      join(home.root, 'Documents', 'Untitled Project.vt'));
    assert.deepEqual(await ok('plugin:webview|webview_size'), await ok('plugin:window|inner_size'));
  });
});
