// The locator page of the real application against 50 substitute locators in the test's network
// namespace, in English: discovery, text from devices shown as text, restart, configuration
// answered, refused and timed out, and a firmware upgrade checked byte for byte by devsim.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createHash, randomBytes } from 'node:crypto';
import { writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { appBinary, launch, makeHome, logStatuses, useEnglish } from './app.mjs';
import * as input from './input.mjs';
import { xdotool } from './input.mjs';

const devsimBinary = join(dirname(appBinary), 'tools', 'devsim', 'devsim');
// 50 locators that answer at once, and one that answers every command 8 s late.
const LOCATORS = 51;
const PROMPT = 50;
const MARKUP = '<img src=x onerror=alert(1)>';
// devsim gives misbehaviours to the last locators: #51 slow (answers long after the time-out),
// #50 erring (refuses configuration), #49 reports markup as model and version.
const mac = (i) => `c8:47:80:00:00:${i.toString(16).padStart(2, '0')}`;
const SLOW = mac(51);
const ERRING = mac(50);
const MARKED = mac(49);

const home = makeHome();
let devsim;
let devsimOut = '';
let app;
let s;

before(async () => {
  devsim = spawn(
    devsimBinary,
    ['--locators', String(LOCATORS), '--slow', '1', '--delay', '8000', '--erring', '1', '--markup', '1', '--reset-ms', '1500', '--chunk', '16384'],
    { stdio: ['ignore', 'pipe', 'inherit'] },
  );
  devsim.stdout.on('data', (chunk) => (devsimOut += chunk));
  app = await launch(home.env);
  s = app.session;
  await useEnglish(s);
  await logStatuses(s, TABLE);
});
after(async () => {
  await app?.stop();
  devsim?.kill();
});

const TABLE = 'kw-table.device-management-table';
/** Moves the real pointer to the middle of the element. */
const pointAt = (selector) => input.pointAt(s, selector);

/** The rows' MACs in table order (from the table's store: only rows in sight have elements). */
const macs = () => s.execute(`return document.querySelector('${TABLE}').fixedLeftValues().map((r) => r[0]);`);

// Scrolls the row of a MAC into view (arguments[0]) and answers a selector of its cells in `block`.
const SHOW_ROW = `
  const t = document.querySelector('${TABLE}');
  const index = t.fixedLeftValues().findIndex((r) => r[0] === arguments[0]);
  if (index < 0) return null;
  t.onScroll({ deltaX: 0, deltaY: -1e9 });
  t.onScroll({ deltaX: 0, deltaY: index * 24 - 200 });
  const cells = (block) => '${TABLE} .kw-table-block.' + block + ' .kw-table-rows > .kw-table-row[data-index="' + index + '"] > .cell';`;

const statusOf = (m) => s.execute(`${SHOW_ROW} return index < 0 ? null : document.querySelector(cells('right')).textContent;`, m);
/** The Status keys and texts the page has written for `m`, in order. */
const statusLog = (m) => s.execute('return window.__statusLog[arguments[0]] ?? [];', m);

/** Waits until the latest Status written for `m` is `keyOrText` (a message key or a locator's text). */
const waitForStatus = async (m, keyOrText, timeoutMs = 15000) => {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const written = await statusLog(m);
    if (written.at(-1) === keyOrText) return;
    if (Date.now() > end) throw new Error(`${m} has Status ${JSON.stringify(written)}, not ending in "${keyOrText}"`);
    await new Promise((r) => setTimeout(r, 250));
  }
};

/** Scrolls the row of `m` into view and returns a selector for its middle cells. */
async function showRow(m) {
  const selector = await s.execute(`${SHOW_ROW} return index < 0 ? null : cells('middle');`, m);
  assert.ok(selector, `${m} has a row`);
  return selector;
}

/** Selects the rows of `list` with a click and Control clicks, then picks `entry` from their menu. */
async function runMenu(list, entry) {
  for (const [i, m] of list.entries()) {
    await pointAt(await showRow(m));
    if (i === 0) xdotool('click', '1');
    else xdotool('keydown', 'ctrl', 'click', '1', 'keyup', 'ctrl');
  }
  await pointAt(await showRow(list[0]));
  xdotool('click', '3');
  await s.waitFor(`document.querySelector('kw-context-menu #${entry}') !== null`);
  await pointAt(`kw-context-menu #${entry}`);
  xdotool('click', '1');
}

describe('locator page', () => {
  test('pressing Devices lists the 50 answering locators within 6 s', async () => {
    await pointAt('#sidebar-item-devices');
    const start = Date.now();
    xdotool('click', '1');
    await s.waitFor(`document.querySelector('${TABLE}').fixedLeftValues().length >= ${PROMPT}`, 6000);
    console.log(`${PROMPT} rows after ${Date.now() - start} ms`);
    const listed = new Set(await macs());
    for (let i = 1; i <= PROMPT; i++) assert.ok(listed.has(mac(i)), `${mac(i)} listed`);
    // The late one comes too.
    await s.waitFor(`document.querySelector('${TABLE}').fixedLeftValues().length === ${LOCATORS}`, 15000);
    // Header texts are English.
    assert.equal(await s.execute(`return document.querySelector('${TABLE} .kw-table-block.right .kw-table-header .cell').textContent;`), 'Status');
  });

  test('model and version text with markup shows as text, and nothing runs', async () => {
    const cells = await s.execute(`return [...document.querySelectorAll(arguments[0])].slice(0, 2).map((c) => c.textContent);`, await showRow(MARKED));
    assert.deepEqual(cells, [MARKUP, MARKUP]);
    assert.equal(await s.execute(`return document.querySelectorAll('${TABLE} img').length;`), 0);
    const shown = await s.invoke('plugin:test|dialogs', {});
    assert.deepEqual(shown.value.filter((d) => d.kind === 'page-alert'), []);
  });

  test('restart: "Restarting..." then "Restarted"; a locator answering too late shows "Restart timeout"', async () => {
    const [a, b] = (await macs()).filter((m) => ![SLOW, ERRING, MARKED].includes(m));
    await runMenu([a, b, SLOW], 'restart');
    const sent = await s.execute('return performance.now();');
    await waitForStatus(SLOW, 'Restart timeout', 7000).catch(async (e) => {
      throw new Error(`${e.message}; ${await s.execute('return performance.now();') - sent} ms after the menu`);
    });
    // Back after devsim's 1.5 s of silence, at the next discovery.
    await waitForStatus(a, 'Restarted', 15000);
    await waitForStatus(b, 'Restarted', 15000);
    // As shown, in English.
    assert.equal(await statusOf(a), 'Restarted');
    // The Statuses each row went through (repeats of one Status, such as two marks, count once).
    const steps = async (m) => (await statusLog(m)).filter((v, i, all) => v !== '' && v !== all[i - 1]);
    for (const m of [a, b]) assert.deepEqual(await steps(m), ['Sending command', 'Restarting', 'Restarted']);
    // The late answer, 8 s after the command, still sets the row to what the locator reports.
    await waitForStatus(SLOW, 'Restarting', 15000);
    assert.deepEqual((await steps(SLOW)).slice(0, 3), ['Sending command', 'Restart timeout', 'Restarting']);
  });

  test('network settings: configured, refused and timed out, each on its row', async () => {
    const [a] = (await macs()).filter((m) => ![SLOW, ERRING, MARKED].includes(m));
    await runMenu([a, ERRING, SLOW], 'network');
    await s.waitFor(`document.querySelector('kw-modal #dhcp') !== null`);
    await s.execute(`
      const dialog = document.querySelector('kw-modal');
      if (dialog.querySelector('#dhcp').getAttribute('checked') !== 'true') dialog.querySelector('#dhcp').click();
      dialog.querySelector('button.primary').click();`);
    await waitForStatus(a, 'Configured successfully', 3000);
    await waitForStatus(ERRING, 'Configuration failed', 3000);
    await waitForStatus(SLOW, 'Configuration timeout', 7000);
  });

  test('scan channels: saved on one locator, refused by another, timed out on a third', async () => {
    const [, a] = (await macs()).filter((m) => ![SLOW, ERRING, MARKED].includes(m));
    await runMenu([a, ERRING, SLOW], 'scan-channel');
    await s.waitFor(`document.querySelector('kw-modal kw-checkbox') !== null`);
    // One channel, which every model keeps.
    await s.execute(`
      for (const box of document.querySelectorAll('kw-modal kw-checkbox')) if (box.getAttribute('checked') === 'true') box.click();
      document.querySelector('kw-modal kw-checkbox[data-id="2402"]').click();
      document.querySelector('kw-modal button.primary').click();`);
    await waitForStatus(a, 'Configured successfully', 3000);
    await waitForStatus(ERRING, 'Configuration timeout', 3000);
    await waitForStatus(SLOW, 'Configuration timeout', 7000);
  });

  test('a heartbeat port above 65535 is refused in the dialog', async () => {
    const [a] = (await macs()).filter((m) => ![SLOW, ERRING, MARKED].includes(m));
    await runMenu([a], 'heartbeat');
    await s.waitFor(`document.querySelector('kw-modal #heartbeat-address') !== null`);
    const alarm = await s.execute(`
      const dialog = document.querySelector('kw-modal');
      dialog.querySelector('#heartbeat-address').value = '10.0.0.1:70000';
      dialog.querySelector('#heartbeat-interval').value = '30';
      dialog.querySelector('button.primary').click();
      return dialog.querySelector('.alarm').textContent;`);
    assert.equal(alarm, 'NAT Address is invalid');
    await s.execute(`
      const dialog = document.querySelector('kw-modal');
      dialog.querySelector('#heartbeat-address').value = '10.0.0.1:7000';
      dialog.querySelector('button.primary').click();`);
    await waitForStatus(a, 'Configured successfully', 3000);
  });

  test('firmware upgrade of 2 locators: progress in the table, the image received byte for byte', async () => {
    const image = randomBytes(200 * 1024);
    const path = join(home.root, 'firmware.bin');
    writeFileSync(path, image);
    const sha = createHash('sha256').update(image).digest('hex');
    const [a, b] = (await macs()).filter((m) => ![SLOW, ERRING, MARKED].includes(m)).slice(2);
    await s.invoke('plugin:test|answer_dialogs', { answers: [path] });
    await runMenu([a, b], 'dfu');
    await s.waitFor(`document.querySelector('kw-modal .upgrade-message .digest') !== null`, 5000);
    const facts = await s.execute(`return [...document.querySelectorAll('kw-modal .fact .value')].map((v) => v.textContent);`);
    assert.deepEqual(facts, ['firmware.bin', `${image.length.toLocaleString('en-US')} bytes`, sha, `${a}, ${b}`]);
    await s.execute(`document.querySelector('kw-modal button.primary').click();`);
    await waitForStatus(a, `Upgrade successful (${image.length} bytes), restarting`, 20000);
    await waitForStatus(b, `Upgrade successful (${image.length} bytes), restarting`, 20000);
    await s.waitFor(`document.querySelector('kw-modal .upgrade-summary') !== null`, 5000);
    assert.equal(await s.execute(`return document.querySelector('kw-modal .upgrade-summary').textContent;`), '2 of 2 upgraded, 0 failed');
    await s.execute(`document.querySelector('kw-modal .upgrade-summary').closest('kw-modal').querySelector('button.primary').click();`);
    await s.waitFor(`document.querySelector('kw-modal') === null`, 5000);
    const seen = [...(await statusLog(a)), ...(await statusLog(b))];
    assert.ok([...seen].some((t) => /^Downloading \d+%$/.test(t)), `progress seen: ${[...seen].join(' | ')}`);
    const dialog = (await s.invoke('plugin:test|dialogs', {})).value.at(-1);
    assert.equal(dialog.title, 'BIN');
    assert.deepEqual(dialog.filters.map((f) => f.extensions), [['bin']]);
    for (const m of [a, b]) {
      const line = devsimOut.split('\n').find((l) => l.startsWith(`locator ${m} downloaded`));
      assert.ok(line, `devsim reported the download of ${m}`);
      assert.match(line, new RegExp(`^locator ${m} downloaded :\\d+/[0-9a-f]{24}\\.bin ${image.length} bytes sha256 ${sha}$`));
    }
  });

  test('binding a row to a planned locator sets its MAC, undo clears it, and the plan marks it online', async () => {
    const [m] = (await macs()).filter((x) => ![SLOW, ERRING, MARKED].includes(x)).slice(4);
    const planned = () => s.execute('return window.__vantorTest.project().vtData.floors[0].locators.map((l) => l.mac ?? "");');
    const before = await planned();
    assert.ok(before.every((mac) => mac === ''), JSON.stringify(before));
    await runMenu([m], 'bind-plan');
    await s.waitFor(`document.querySelector('kw-modal .bind-candidates') !== null`);
    await s.execute(`document.querySelector('kw-modal button.primary').click();`);
    await s.waitFor(`window.__vantorTest.project().vtData.floors[0].locators.some((l) => l.mac === ${JSON.stringify(m)})`);
    const bound = (await planned()).indexOf(m);
    // The Planned Locator cell follows once the history entry has landed.
    const plannedCell = () => s.execute(`${SHOW_ROW} return document.querySelectorAll(cells('middle'))[9]?.textContent;`, m);
    for (let i = 0; i < 20 && (await plannedCell()) === ''; i++) await new Promise((r) => setTimeout(r, 250));
    assert.equal(await plannedCell(), 'Untitled Floor / Untitled Locator');
    // Back on the stage, the bound locator carries its online mark.
    await pointAt('#sidebar-item-floors');
    xdotool('click', '1');
    const id = await s.execute(`return window.__vantorTest.project().vtData.floors[0].locators[${bound}].id;`);
    await s.waitFor(`!!window.__vantorTest.stage().findOne('#online-${id}')?.isVisible()`, 5000);
    await s.execute('return window.__vantorTest.history().undo();');
    await s.waitFor(`window.__vantorTest.project().vtData.floors[0].locators[${bound}].mac === ''`);
    await s.waitFor(`!window.__vantorTest.stage().findOne('#online-${id}')`, 5000);
  });
});
