// How the application ends: a page that cannot answer a close request (stuck in a loop, its web
// process killed) never keeps the window open, and a save under way when the window closes still
// finishes before the process exits. The application runs under a small wrapper that records its
// process id and exit status.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { afterEach, describe, test } from 'node:test';
import { launch, launchWatched, makeHome, until } from './app.mjs';
import { keys, windowId } from './input.mjs';

let app;
afterEach(async () => {
  await app?.stop();
  app = undefined;
});

/** Starts the application through a wrapper that tells its pid and, once ended, its status. */
async function watch(home) {
  const watched = await launchWatched(home);
  app = watched.app;
  return watched;
}

/** Alt+F4 through the window manager; answers when it was pressed. */
function closeFromWindowManager() {
  keys('alt+F4');
  return Date.now();
}

/** The process ids below `pid`, found through /proc. */
function descendants(pid) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const found = [];
  const walk = (p) => {
    for (const [child, parent] of parents) if (parent === p) found.push(child), walk(child);
  };
  walk(pid);
  return found;
}

/** The name of process `pid`, or undefined once it has ended (a zombie has ended). */
function processName(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    if (stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3) === 'Z') return undefined;
    return stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
  } catch {
    return undefined;
  }
}

/**
 * Kills, at once, the driver `child`, the processes below it, and `others` (pid → name, taken
 * earlier: an application that ended leaves its web processes to whoever adopts them).
 */
async function killTree(child, others) {
  const named = new Map(others);
  for (const pid of [...descendants(child.pid), child.pid]) named.set(pid, processName(pid));
  for (const [pid, name] of named) {
    if (name === undefined || processName(pid) !== name) continue;
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // gone meanwhile
    }
  }
  if (child.exitCode === null && child.signalCode === null) await new Promise((r) => child.once('exit', r));
}

async function interceptCloses() {
  const answer = await app.session.invoke('plugin:window|intercept_close', { enabled: true });
  assert.equal(answer.ok, true, answer.error);
}

describe('a page that cannot answer a close request', () => {
  test('stuck in an endless loop: the window closes within six seconds', async () => {
    const home = makeHome();
    const watched = await watch(home);
    await interceptCloses();
    // The page loops for ever from the moment it asks for it, before it sees the close request.
    // Nothing waits on the page from then on (WebDriver would wait for ever on it): the host
    // marks the file "page-stuck" once it has sent the loop, and the driver and whatever the
    // application leaves behind are killed rather than asked to end.
    const driver = app.session.driver.child;
    const started = descendants(watched.pid()).map((pid) => [pid, processName(pid)]);
    const session = app.session;
    app = { stop: () => killTree(driver, started) };
    session.execute(`void window.__vantorTest.invoke('plugin:test|spin_page', {});`).catch(() => undefined);
    await until('the page to be stuck', () => existsSync(join(home.env.XDG_DATA_HOME, 'com.vantor.app', 'page-stuck')), 15000);
    const pressed = closeFromWindowManager();
    const status = await until('the application to end', () => watched.status(), 6000);
    const took = Date.now() - pressed;
    assert.ok(took >= 4500, `closed after ${took} ms (status ${status}): the page had five seconds to acknowledge`);
    assert.notEqual(status, 0, 'a close forced past the page is not a clean exit');
    const web = started.filter(([, name]) => name?.startsWith('WebKitWebProces'));
    assert.ok(web.length > 0, 'the web process was found');
    await until('the stuck web process to end with the application', () =>
      web.every(([pid, name]) => processName(pid) !== name),
    1000);
  });

  test('its web process killed: the window closes at once', async () => {
    const home = makeHome();
    const watched = await watch(home);
    await interceptCloses();
    const web = descendants(watched.pid()).filter((pid) => processName(pid)?.startsWith('WebKitWebProces'));
    assert.ok(web.length > 0, 'the web process was found');
    for (const pid of web) process.kill(pid, 'SIGKILL');
    await sleep(500);
    const pressed = closeFromWindowManager();
    await until('the application to end', () => watched.status(), 6000);
    assert.ok(Date.now() - pressed < 6000);
  });

  test('a page that acknowledges keeps the window open for as long as it asks', async () => {
    const home = makeHome();
    const watched = await watch(home);
    await interceptCloses();
    // The frame would close at once (nothing is unsaved): hold the request as a question would.
    await app.session.execute(`
      const deliver = window.__vantorHost.deliver;
      window.__vantorHost.deliver = (batch) => {
        for (const [event, payload] of batch)
          if (event === 'window-close-requested') {
            window.__closeRequests = (window.__closeRequests ?? 0) + 1;
            void window.__vantorTest.invoke('plugin:window|acknowledge_close', { id: payload.id });
          }
        deliver(batch.filter(([e]) => e !== 'window-close-requested'));
      };`);
    closeFromWindowManager();
    await until('the request', () => app.session.execute('return window.__closeRequests === 1'), 5000);
    await sleep(6500);
    assert.equal(watched.status(), undefined, 'the application still runs');
    assert.ok(windowId());
  });
});

describe('closing the window while a save runs', () => {
  test('the save finishes, leaves no temporary file, and the application exits cleanly', async () => {
    const home = makeHome({ passphrase: 'e2e-closing' });
    // The testing build holds each save's written copy this long before it replaces the file, so
    // that the close surely comes while the save is under way.
    home.env.VANTOR_TEST_SAVE_HOLD_MS = '1500';
    const watched = await watch(home);
    const file = join(home.root, 'big.vt');
    writeFileSync(file, 'the previous version');
    // A document of 20 MB, of which the page keeps a digest to compare after the restart.
    const digest = await app.session.run(`
      const chars = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
      let seed = 99;
      const part = Array.from({ length: 1 << 20 }, () => chars[(seed = (seed * 1103515245 + 12345) >>> 0) % 64]).join('');
      window.__doc = JSON.stringify({ floors: [{ name: 'closing', pictures: [{ src: 'data:image/png;base64,' + part.repeat(20) }] }] });
      const hash = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(window.__doc));
      return [...new Uint8Array(hash)].map((b) => b.toString(16).padStart(2, '0')).join('');`);
    assert.equal(digest.ok, true, digest.error);
    await app.session.execute(`window.__vantorTest.invoke('save_vt', { path: arguments[0], data: window.__doc });`, file);
    // Close as soon as the save is writing its temporary file.
    await until(
      'the save to be under way',
      () => readdirSync(home.root).some((name) => name.includes('.vantor-save-')),
      20000,
    );
    await app.session.execute(`void window.__vantorTest.invoke('plugin:window|close', {});`).catch(() => undefined);
    const status = await until('the application to end', () => watched.status(), 40000);
    assert.equal(status, 0);
    assert.deepEqual(readdirSync(home.root).filter((name) => name.includes('.vantor-save-')), []);
    await app.stop();

    // The file holds the new document: opened by the application itself.
    app = await launch(home.env);
    const reopened = await app.session.run(`
      const text = await window.__vantorTest.invoke('open_vt', { path: args[0] });
      const hash = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text));
      return [...new Uint8Array(hash)].map((b) => b.toString(16).padStart(2, '0')).join('');`, file);
    assert.deepEqual(reopened, digest);
  });
});
