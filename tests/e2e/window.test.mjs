// The window operations of the page's title bar, checked against the X server under openbox:
// maximise, restore, minimise, a drag started from the page (driven with xdotool, because
// WebDriver's input never reaches the window manager), and a close asked by the window manager.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, describe, test } from 'node:test';
import { launch, makeHome } from './app.mjs';
import { xdotool as x } from './input.mjs';

const home = makeHome();
let app;
after(async () => app?.stop());


/** The application's main window: the largest visible window titled "Vantor". */
function appWindow() {
  let ids = [];
  try {
    ids = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Vantor$'], {
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'ignore'],
    }).split('\n').filter(Boolean);
  } catch {
    return undefined; // xdotool fails when nothing matches
  }
  const found = [];
  for (const id of ids) {
    try {
      found.push({ id, ...geometry(id) });
    } catch {
      // Destroyed between the search and this look: it is gone.
    }
  }
  return found.sort((a, b) => b.width * b.height - a.width * a.height)[0];
}

// Looking while a window is being destroyed can fail too: gone means not found twice.
async function windowGone() {
  if (appWindow()) return false;
  await sleep(200);
  return !appWindow();
}

function geometry(id) {
  const shell = Object.fromEntries(
    x('getwindowgeometry', '--shell', id).split('\n').map((line) => line.split('=')),
  );
  return { x: Number(shell.X), y: Number(shell.Y), width: Number(shell.WIDTH), height: Number(shell.HEIGHT) };
}

function netWmState(id) {
  return execFileSync('xprop', ['-id', id, '_NET_WM_STATE'], { encoding: 'utf8' });
}

async function until(what, check, timeoutMs = 5000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

async function ok(name, args = {}) {
  const answer = await app.session.invoke(name, args);
  assert.equal(answer.ok, true, `${name}: ${answer.error}`);
  return answer.value;
}

describe('window operations from the page', () => {
  test('a drag started from the page moves the window with the pointer', async () => {
    app = await launch(home.env);
    // What the title bar does: start the drag on the first move with the button held.
    await app.session.execute(`
      document.addEventListener('mousemove', (e) => {
        if (!(e.buttons & 1) || window.__dragStarted) return;
        window.__dragStarted = true;
        window.__vantorTest.invoke('plugin:window|start_dragging', {})
          .then(() => { window.__dragAnswer = 'ok'; }, (err) => { window.__dragAnswer = String(err); });
      });`);
    const before = await until('the window', () => appWindow());
    const start = { x: before.x + 300, y: before.y + 200 };
    x('mousemove', '--sync', String(start.x), String(start.y));
    await sleep(200);
    x('mousedown', '1');
    x('mousemove', '--sync', String(start.x + 5), String(start.y + 5));
    await until('the drag to start', () => app.session.execute('return window.__dragAnswer'));
    assert.equal(await app.session.execute('return window.__dragAnswer'), 'ok');
    await sleep(300);
    for (let step = 1; step <= 10; step++) {
      x('mousemove', '--sync', String(start.x + 5 + 20 * step), String(start.y + 5 + 15 * step));
      await sleep(30);
    }
    x('mouseup', '1');
    const moved = await until('the window to move', () => {
      const now = appWindow();
      return now && now.x !== before.x ? now : undefined;
    });
    assert.ok(Math.abs(moved.x - before.x - 200) <= 10, `moved ${moved.x - before.x} across`);
    assert.ok(Math.abs(moved.y - before.y - 150) <= 10, `moved ${moved.y - before.y} down`);
  });

  test('start_dragging without a held button is refused', async () => {
    const answer = await app.session.invoke('plugin:window|start_dragging', {});
    assert.deepEqual(answer, { ok: false, error: 'window|start_dragging: no mouse button is held down' });
  });

  test('operations name the one window and web view there is', async () => {
    assert.equal(await ok('plugin:window|is_maximized', { label: 'main' }), false);
    for (const [name, what] of [['plugin:window|maximize', 'window'], ['plugin:webview|webview_size', 'web view']]) {
      const answer = await app.session.invoke(name, { label: 'other' });
      assert.equal(answer.ok, false);
      assert.match(answer.error, new RegExp(`there is no ${what} named other$`));
    }
  });

  test('maximise, restore and toggle', async () => {
    const { id, width } = appWindow();
    assert.equal(width, 1200);
    await ok('plugin:window|maximize');
    await until('maximised', () => /MAXIMIZED_VERT/.test(netWmState(id)) && geometry(id).width === 1600);
    assert.equal(await until('is_maximized', () => ok('plugin:window|is_maximized')), true);
    await ok('plugin:window|unmaximize');
    await until('restored', () => !/MAXIMIZED/.test(netWmState(id)) && geometry(id).width === 1200);
    assert.equal(await ok('plugin:window|is_maximized'), false);
    await ok('plugin:window|toggle_maximize');
    await until('maximised again', () => geometry(id).width === 1600);
    await ok('plugin:window|toggle_maximize');
    await until('restored again', () => geometry(id).width === 1200);
  });

  test('a close asked by the window manager goes to the page while intercepted', async () => {
    const { id } = appWindow();
    // Count the requests where the host hands events to the page, and keep them from the frame,
    // which would otherwise answer by closing the window (nothing is unsaved). Each is
    // acknowledged, as the page's own listener does, or the host closes the window after 5 s.
    await app.session.execute(`
      window.__closeRequests = 0;
      const deliver = window.__vantorHost.deliver;
      window.__vantorHost.deliver = (batch) => {
        for (const [event, payload] of batch)
          if (event === 'window-close-requested')
            void window.__vantorTest.invoke('plugin:window|acknowledge_close', { id: payload.id });
        window.__closeRequests += batch.filter(([e]) => e === 'window-close-requested').length;
        deliver(batch.filter(([e]) => e !== 'window-close-requested'));
      };`);
    await ok('plugin:window|intercept_close', { enabled: true });
    x('windowactivate', '--sync', id);
    x('key', 'alt+F4');
    await until('the close request', () => app.session.execute('return window.__closeRequests === 1'));
    assert.equal(appWindow()?.id, id, 'the window is still open');
  });

  test('minimise', async () => {
    const { id } = appWindow();
    await ok('plugin:window|minimize');
    await until('minimised', () => /HIDDEN/.test(netWmState(id)));
    assert.equal(await until('is_minimized', () => ok('plugin:window|is_minimized')), true);
  });

  test('close always closes, even while closes are intercepted', async () => {
    // The page ends with the window, so neither the call's answer nor the script's may arrive.
    await app.session
      .execute(`void window.__vantorTest.invoke('plugin:window|close', {});`)
      .catch(() => undefined);
    await until('the window to go', windowGone);
    await app.stop();
    app = undefined;
  });

  test('without interception a close asked by the window manager closes the window', async () => {
    app = await launch(home.env);
    const { id } = await until('the window', () => appWindow());
    x('windowactivate', '--sync', id);
    x('key', 'alt+F4');
    await until('the window to go', windowGone);
  });
});
