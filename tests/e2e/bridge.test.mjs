// The page bridge in the real application: assets, content policy, commands and their errors.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launch, makeHome } from './app.mjs';

const passphrase = 'e2e-test-phrase';
let app;
let home;

before(async () => {
  home = makeHome({ passphrase });
  app = await launch(home.env);
});
after(async () => app?.stop());

describe('page', () => {
  test('loads from the embedded assets of the application origin', async () => {
    const page = await app.session.execute(`return {
      href: location.href,
      title: document.title,
      sheets: [...document.styleSheets].map((s) => s.href),
      scripts: [...document.scripts].map((s) => s.src),
    };`);
    assert.equal(page.href, 'app://localhost/index.html');
    assert.equal(page.title, 'Vantor');
    assert.deepEqual(page.sheets, ['app://localhost/app.css']);
    assert.deepEqual(page.scripts, ['app://localhost/app.js']);
  });

  test('serves nothing but its assets', async () => {
    const statuses = await app.session.run(`
      const paths = ['/etc/passwd', '/../../../../etc/passwd', '/missing.js', '/__bulk/open_vt'];
      const out = [];
      for (const p of paths) out.push((await fetch(p)).status);
      return out;`);
    assert.deepEqual(statuses.value, [404, 404, 404, 405]);
  });

  test('runs no script slipped in through text or markup', async () => {
    const result = await app.session.run(`
      const div = document.createElement('div');
      div.innerHTML = '<img src="x" onerror="window.__slipped = 1">';
      document.body.append(div);
      const s = document.createElement('script');
      s.textContent = 'window.__slipped = 2';
      document.body.append(s);
      let evalBlocked = false;
      try { eval('1'); } catch { evalBlocked = true; }
      await new Promise((r) => setTimeout(r, 300));
      div.remove(); s.remove();
      return { slipped: window.__slipped ?? null, evalBlocked };`);
    assert.deepEqual(result.value, { slipped: null, evalBlocked: true });
  });
});

describe('commands', () => {
  test('save_vt then open_vt returns the text, and the file decrypts independently', async () => {
    const file = join(home.root, 'plan.vt');
    const text = JSON.stringify({ floors: [{ name: '一楼 <b>&</b>', size: [20, 10] }] });
    const saved = await app.session.invoke('save_vt', { path: file, data: text });
    assert.deepEqual(saved, { ok: true, value: null });
    const opened = await app.session.invoke('open_vt', { path: file });
    assert.deepEqual(opened, { ok: true, value: text });
    const decrypted = execFileSync('python3', [
      join(import.meta.dirname, '..', 'tools', 'vtfile.py'), 'decrypt', file, passphrase,
    ]);
    assert.equal(decrypted.toString('utf8'), text);
  });

  test('an argument error names the key and the command', async () => {
    const answer = await app.session.invoke('open_vt', {});
    assert.equal(answer.ok, false);
    assert.match(answer.error, /`path`/);
    assert.match(answer.error, /open_vt/);
  });

  test('save_vt without data touches no file', async () => {
    const file = join(home.root, 'untouched.vt');
    const answer = await app.session.invoke('save_vt', { path: file });
    assert.equal(answer.ok, false);
    assert.match(answer.error, /`data`/);
    assert.equal(existsSync(file), false);
  });

  for (const name of ['no_such_command', 'Open_vt', 'OPEN_VT']) {
    test(`unknown command ${name} is rejected as not found`, async () => {
      const answer = await app.session.invoke(name, { path: '/tmp/x' });
      assert.equal(answer.ok, false);
      assert.match(answer.error, /not found/);
    });
  }

  test('an open failure answers the operating system error', async () => {
    const answer = await app.session.invoke('open_vt', { path: join(home.root, 'missing.vt') });
    assert.equal(answer.ok, false);
    assert.match(answer.error, /No such file or directory/);
  });

  test('coverage points are answered inline as 32 points', async () => {
    const answer = await app.session.invoke('generate_coverage_points', {
      locatorPoint: { x: 1, y: 2, z: 3 },
      rotate: [0, 0, 0],
      availableAngle: 0.5,
    });
    assert.equal(answer.ok, true);
    assert.equal(answer.value.length, 32);
    assert.deepEqual(Object.keys(answer.value[0]), ['x', 'y', 'z']);
  });
});
