// The main window as the window manager sees it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, test } from 'node:test';
import { launch, makeHome } from './app.mjs';

let app;
before(async () => {
  app = await launch(makeHome().env);
});
after(async () => app?.stop());

function x11(...args) {
  return execFileSync(args[0], args.slice(1), { encoding: 'utf8' });
}

test('one undecorated window of 1200 × 700 titled Vantor', async () => {
  const ids = x11('xdotool', 'search', '--sync', '--onlyvisible', '--classname', 'com.vantor.app')
    .trim()
    .split('\n');
  assert.equal(ids.length, 1);
  const props = x11('xprop', '-id', ids[0], 'WM_NAME', '_MOTIF_WM_HINTS');
  assert.match(props, /WM_NAME\(\w+\) = "Vantor"/);
  // Motif hints: flags bit 1 says the decorations field is set, and it is 0.
  const hints = props.match(/_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = (.*)/)[1].split(',').map((v) => Number(v.trim()));
  assert.equal(hints[0] & 2, 2);
  assert.equal(hints[2], 0);
  const geometry = x11('xwininfo', '-id', ids[0]);
  assert.match(geometry, /Width: 1200\b/);
  assert.match(geometry, /Height: 700\b/);
});

test('the page fills the window', async () => {
  const size = await app.session.execute('return [window.innerWidth, window.innerHeight];');
  assert.deepEqual(size, [1200, 700]);
});
