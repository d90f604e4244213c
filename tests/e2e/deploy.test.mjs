// Deployment from the real application to substitute engines on loopback: the restart paths, the
// uploaded bytes against the saved file, a slow 50 MB upload with its percentage, a log-in that
// never answers, and the content-security policy for engine addresses. One application serves
// every test; each test points the page at an engine of its own.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launch, makeHome } from './app.mjs';
import { startEngine as startEngineWith } from './engine.mjs';

const PASSWORD = 'e2e engine password';
const home = makeHome({ passphrase: 'e2e-deploy-phrase' });
const configDir = join(home.env.XDG_CONFIG_HOME, 'com.vantor.app');
const dataDir = join(home.env.XDG_DATA_HOME, 'com.vantor.app');
const projectPath = join(dataDir, 'site.vt');
let app;
const startEngine = (...args) => startEngineWith({ password: PASSWORD, configDir }, ...args);

before(async () => {
  mkdirSync(dataDir, { recursive: true });
  app = await launch(home.env);
  // The status texts are compared in English.
  await app.session.execute(`localStorage.setItem('__KwI18n__', 'en-US');
    window.__oldPage = true;
    setTimeout(() => location.reload(), 50);`);
  for (let tries = 0; ; tries++) {
    try {
      await app.session.waitFor(
        `!window.__oldPage && document.documentElement.dataset.started === 'true' && window.__vantorTest?.app !== undefined`,
      );
      break;
    } catch (e) {
      if (tries > 20) throw e; // a look during the reload fails; the next one sees the new page
    }
  }
  // The start-up project, saved as a user would: its first save asks where, answered by the test seam.
  await app.session.waitFor('!!window.__vantorTest.app.history');
  assert.deepEqual(await app.session.invoke('plugin:test|answer_dialogs', { answers: [projectPath] }), { ok: true, value: null });
  const saved = await app.session.run(
    `const t = window.__vantorTest;
     const saved = await t.app.history.save();
     document.querySelector('#sidebar-item-deploy').click();
     return saved && t.app.project.filePath;`,
  );
  assert.deepEqual(saved, { ok: true, value: projectPath });
});

after(async () => {
  await app?.stop();
});

const page = (script, ...args) => app.session.execute(script, ...args);

/** Types the engine's address and password into the service card and saves them. */
async function useEngine(url, password = PASSWORD) {
  // A save button shows "Saved" for 3 s after the last save and takes no press meanwhile.
  await app.session.waitFor(`!document.querySelector('#saveBtn').disabled`);
  const before = savedDigest();
  await page(
    `for (const [id, value] of [['#tqsUrl', arguments[0]], ['#password', arguments[1]]]) {
       const input = document.querySelector(id);
       input.value = value;
       input.dispatchEvent(new Event('input', { bubbles: true }));
     }
     document.querySelector('#saveBtn').click();`,
    url,
    password,
  );
  await app.session.waitFor(`document.querySelector('#saveBtn').textContent === 'Saved'`);
  assert.notEqual(savedDigest(), before, 'the settings were saved to the project file');
}

// A line's text without its failure reason, its class, and the reason (empty when it has none).
const statusLinesWithReasons = () =>
  page(`return [...document.querySelectorAll('#deployStatus .item')].map((l) => {
    const reason = l.querySelector('.reason')?.textContent ?? '';
    return [l.textContent.slice(0, l.textContent.length - reason.length), l.className, reason];
  });`);
const statusLines = async () => (await statusLinesWithReasons()).map(([text, className]) => [text, className]);

/** Presses Deploy and waits until the button is back; the status lines and the seconds taken. */
async function runDeploy(timeoutMs = 60_000) {
  const started = Date.now();
  const buttonAt = () => page(`const r = document.querySelector('#deployBtn').getBoundingClientRect(); return [r.x, r.y];`);
  const before = await buttonAt();
  await page(`document.querySelector('#deployBtn').click();`);
  await app.session.waitFor(`document.querySelector('#deployStatus .item') !== null`);
  await app.session.waitFor(`!document.querySelector('#deployBtn').disabled`, timeoutMs);
  // However many lines and reasons the status list shows, the button stays where it was.
  assert.deepEqual(await buttonAt(), before);
  return { lines: await statusLines(), seconds: (Date.now() - started) / 1000 };
}

const documentText = () => page('return JSON.stringify(window.__vantorTest.app.project.vtData);');
const savedDigest = () => createHash('sha256').update(readFileSync(projectPath)).digest('hex');
const paths = (log) => log.requests.filter((r) => r.method !== 'OPTIONS').map((r) => `${r.method} ${r.path}`);

describe('deploy', () => {
  test('to a running engine: stop, wait for NOT_INSTALLED, start; the upload is the saved file', async () => {
    const engine = await startEngine();
    await useEngine(engine.url);
    const { lines } = await runDeploy();
    assert.deepEqual(lines, [
      ['Connecting to Server...OK', 'item green'],
      ['Uploading Files...OK', 'item green'],
      ['Restarting Service...OK', 'item green'],
    ]);
    const log = await engine.log();
    const sequence = paths(log);
    assert.deepEqual(sequence.slice(0, 4), ['POST /api/auth', 'PUT /api/vt', 'GET /api/status/master', 'PUT /api/uninstall/master']);
    // 1.5 s to stop, checked a second apart: two more state checks; OK once the engine reports
    // the service running (0.3 s after the start: one check).
    assert.deepEqual(sequence.slice(4), [
      'GET /api/status/master',
      'GET /api/status/master',
      'PUT /api/install/master',
      'GET /api/status/master',
    ]);
    assert.equal(log.uploads.length, 1);
    assert.equal(log.uploads[0].opened, true);
    assert.equal(log.uploads[0].sha256, savedDigest());
    // Every request was preflighted and allowed.
    assert.ok(log.requests.some((r) => r.method === 'OPTIONS' && r.outcome === '204'));
  });

  test('to an engine whose service is not installed: no stop request', async () => {
    const engine = await startEngine('--state', 'not-installed');
    await useEngine(engine.url);
    const { lines } = await runDeploy();
    assert.deepEqual(lines.map(([text]) => text.endsWith('OK')), [true, true, true]);
    assert.deepEqual(paths(await engine.log()), [
      'POST /api/auth',
      'PUT /api/vt',
      'GET /api/status/master',
      'PUT /api/install/master',
      'GET /api/status/master',
    ]);
  });

  test('to an engine stuck in RUNNING: the third step fails after five checks a second apart', async () => {
    const engine = await startEngine('--stuck-running');
    await useEngine(engine.url);
    const before = await documentText();
    const { lines, seconds } = await runDeploy();
    assert.deepEqual(lines.at(-1), ['Restarting Service...ERROR', 'item red']);
    assert.equal((await statusLinesWithReasons()).at(-1)[2], 'The service did not stop (state RUNNING after 5 checks)');
    const sequence = paths(await engine.log());
    assert.equal(sequence.filter((p) => p === 'GET /api/status/master').length, 6);
    assert.ok(!sequence.includes('PUT /api/install/master'));
    assert.ok(seconds >= 5 && seconds < 15, `${seconds} s`);
    assert.equal(await documentText(), before);
  });

  test('a log-in that never answers shows ERROR after about 10 s, the document unchanged', async () => {
    const engine = await startEngine('--fault', 'auth=hang');
    await useEngine(engine.url);
    const before = await documentText();
    const { lines, seconds } = await runDeploy();
    assert.deepEqual(lines, [['Connecting to Server...ERROR', 'item red']]);
    assert.equal((await statusLinesWithReasons())[0][2], 'The engine did not answer in time (10 s)');
    assert.ok(seconds >= 9.5 && seconds < 14, `${seconds} s`);
    assert.equal(await documentText(), before);
  });

  test('a 50 MB project to an engine that reads slowly shows a rising percentage, then OK', async () => {
    const engine = await startEngine('--state', 'not-installed', '--read-rate', String(8 << 20));
    await useEngine(engine.url);
    // Random bytes as a model: a saved file of about 50 MB that zstd cannot shrink.
    // Built in pieces: each script call has 30 s.
    await page('window.__parts = [];');
    for (let piece = 0; piece < 11; piece++) {
      const made = await app.session.run(`
        const chunk = new Uint8Array(49152);
        for (let i = 0; i < 100; i++) {
          crypto.getRandomValues(chunk);
          window.__parts.push(btoa(String.fromCharCode.apply(null, chunk)));
        }
        return window.__parts.length;`);
      assert.equal(made.ok, true, made.error);
    }
    const made = await app.session.run(`
      const t = window.__vantorTest;
      t.app.project.vtData.glb = { dataUrl: 'data:application/octet-stream;base64,' + window.__parts.join(''), size: '49.50 MB' };
      window.__parts = [];
      return t.app.history.save();`);
    assert.deepEqual(made, { ok: true, value: true });
    const size = readFileSync(projectPath).length;
    assert.ok(size > 50e6, `${size} bytes`);
    // Record every text the upload line shows.
    await page(`
      window.__shown = [];
      new MutationObserver(() => {
        const line = document.querySelectorAll('#deployStatus .item')[1];
        if (line && window.__shown.at(-1) !== line.textContent) window.__shown.push(line.textContent);
      }).observe(document.querySelector('#deployStatus'), { subtree: true, childList: true, characterData: true });`);
    const { lines } = await runDeploy(120_000);
    assert.deepEqual(lines.map(([text]) => text), ['Connecting to Server...OK', 'Uploading Files...OK', 'Restarting Service...OK']);
    const shown = await page('return window.__shown;');
    const percents = shown.map((text) => /(\d+)%$/.exec(text)).filter(Boolean).map((m) => Number(m[1]));
    assert.ok(percents.length >= 5, JSON.stringify(shown));
    for (let i = 1; i < percents.length; i++) assert.ok(percents[i] >= percents[i - 1], JSON.stringify(percents));
    assert.ok(percents.at(-1) > percents[0]);
    assert.equal(shown.at(-1), 'Uploading Files...OK');
    const log = await engine.log();
    assert.equal(log.uploads[0].bytes, size);
    assert.equal(log.uploads[0].sha256, savedDigest());
  });

  // Each failure shows its reason beside its ERROR.
  for (const [name, engineArgs, options, lastLine, reason] of [
    ['an engine that is down', null, {}, 'Connecting to Server...ERROR', 'The engine could not be reached'],
    ['a wrong password', [], { password: 'not the password' }, 'Connecting to Server...ERROR',
      'The engine refused the log-in (HTTP 401: wrong password)'],
    ['an engine that cannot open the project', ['--passphrase', 'another phrase'], {}, 'Uploading Files...ERROR',
      /^The engine refused the upload \(HTTP 400: not a project file: .+\)$/],
    ['a service that never comes up', ['--state', 'not-installed', '--start-fails'], {}, 'Restarting Service...ERROR',
      'The service did not start (state NOT_INSTALLED after 10 checks) The service is stopped.'],
    ['a start refused after the stop', ['--stop-ms', '100', '--fault', 'start=500'], {}, 'Restarting Service...ERROR',
      'The engine refused to start the service (HTTP 500: internal error) The service is stopped.'],
  ]) {
    test(`shows why it failed on ${name}`, async () => {
      const engine = engineArgs ? await startEngine(...engineArgs) : { url: 'http://127.0.0.1:9' };
      await useEngine(engine.url, options.password);
      const { lines } = await runDeploy();
      const [text, className, shown] = (await statusLinesWithReasons()).at(-1);
      assert.deepEqual([text, className], [lastLine, 'item red']);
      if (typeof reason === 'string') assert.equal(shown, reason);
      else assert.match(shown, reason);
      const offered = await page(`return !document.querySelector('#startServiceBtn').hidden;`);
      assert.equal(offered, /stopped/.test(shown), 'Start Service is offered when the service was left stopped');
      if (!offered) return;
      // Offered again after another refused attempt, on a line of its own.
      await page(`document.querySelector('#startServiceBtn').click();`);
      await app.session.waitFor(`document.querySelectorAll('#deployStatus .item').length === ${lines.length + 1}
        && document.querySelector('#deployStatus .item:last-child .result').textContent !== ''`, 30_000);
      assert.deepEqual((await statusLines()).at(-1), ['Starting Service...ERROR', 'item red']);
      assert.equal(await page(`return document.querySelector('#startServiceBtn').hidden;`), false);
    });
  }

  test('settings typed but not saved: asked first; deploying without saving uses them and leaves the file', async () => {
    const saved = await startEngine('--state', 'not-installed');
    const typed = await startEngine('--state', 'not-installed');
    await useEngine(saved.url);
    const before = savedDigest();
    await page(`const input = document.querySelector('#tqsUrl');
      input.value = arguments[0];
      input.dispatchEvent(new Event('input', { bubbles: true }));
      document.querySelector('#deployBtn').click();`, typed.url);
    await app.session.waitFor(`document.querySelector('kw-modal kw-i18n[key="deploy-settings-differ"]') !== null`);
    await page(`[...document.querySelectorAll('kw-modal button')]
      .find((b) => b.querySelector('kw-i18n[key="Deploy without saving"]')).click();`);
    await app.session.waitFor(`document.querySelectorAll('#deployStatus .item.green').length === 3`, 30_000);
    assert.equal((await typed.log()).uploads.length, 1);
    assert.equal(paths(await saved.log()).length, 0);
    assert.equal(savedDigest(), before);
    assert.equal((await typed.log()).uploads[0].sha256, before);
  });

  test('engine addresses: http reaches the engine, other schemes fail the check and are kept out by the page policy', async () => {
    const engine = await startEngine();
    const outcome = await app.session.run(
      `const [url] = args;
       const violations = [];
       document.addEventListener('securitypolicyviolation', (e) => violations.push(e.effectiveDirective));
       const reached = (await fetch(url + '/sim/log')).ok;
       try { new WebSocket(url.replace('http:', 'ws:')); } catch (e) { violations.push('thrown ' + e.name); }
       await new Promise((r) => setTimeout(r, 300));
       const input = document.querySelector('#tqsUrl');
       input.value = url.replace('http:', 'ftp:');
       document.querySelector('#password').value = 'x';
       document.querySelector('#checkBtn').click();
       await new Promise((r) => setTimeout(r, 300));
       return { reached, violations, check: document.querySelector('#checkBtn').textContent };`,
      engine.url,
    );
    assert.equal(outcome.ok, true, outcome.error);
    assert.equal(outcome.value.reached, true);
    assert.ok(outcome.value.violations.length > 0, JSON.stringify(outcome.value));
    assert.equal(outcome.value.check, 'Failed');
    assert.equal(paths(await engine.log()).length, 0);
  });
});
