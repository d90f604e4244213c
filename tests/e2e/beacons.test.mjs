// The beacon page of the real application against 1,000 substitute beacons heard by two devsim
// locators in the test's network namespace, in English: the table filled from their reports, a
// report the test sends itself, the scan-channel choice, operation runs with counters, failures,
// time-outs and one run per channel, the Height dialog, and "Export CSV..." read back by Python.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { createSocket } from 'node:dgram';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { appBinary, launch, makeHome, logStatuses, useEnglish } from './app.mjs';
import * as input from './input.mjs';
import { xdotool } from './input.mjs';

const devsimBinary = join(dirname(appBinary), 'tools', 'devsim', 'devsim');
const BEACONS = 1000;
const TABLE = 'kw-table#beacons-table';
// devsim's beacon j (from 0) is of report type j % 4; the last one answers every step with an error.
const beaconMac = (j) =>
  j % 4 === 2
    ? `aa:00:00:00:${[(j + 1) >> 8, (j + 1) & 255].map((b) => b.toString(16).padStart(2, '0')).join(':')}`
    : `d4:00:10:${[(j + 1) >> 16, ((j + 1) >> 8) & 255, (j + 1) & 255].map((b) => b.toString(16).padStart(2, '0')).join(':')}`;
const ANSWERING = [beaconMac(0), beaconMac(4)];
const SILENT = beaconMac(1); // type 1 beacons do not answer operations
const ERRING = beaconMac(BEACONS - 1);
const OWN = '0a:0b:0c:0d:0e:0f'; // the beacon of the report this test sends itself

const home = makeHome();
let devsim;
let app;
let s;
// Hears the application's broadcasts beside devsim: [text or bytes], and where the app listens.
const heard = [];
let appAddress;
const ear = createSocket({ type: 'udp4', reuseAddr: true });

before(async () => {
  await new Promise((resolve) => ear.bind(8880, '0.0.0.0', resolve));
  ear.on('message', (data, from) => {
    appAddress = from;
    heard.push(data[0] === 0x55 ? [...data] : data.toString('latin1'));
  });
  devsim = spawn(devsimBinary, ['--locators', '2', '--beacons', String(BEACONS), '--erring-beacons', '1'], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  app = await launch(home.env);
  s = app.session;
  await useEnglish(s);
  await logStatuses(s, TABLE);
});
after(async () => {
  await app?.stop();
  devsim?.kill();
  ear.close();
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
/** Moves the real pointer to the middle of the element. */
const pointAt = (selector) => input.pointAt(s, selector);
const click = (selector) => input.click(s, selector);

const rowCount = () => s.execute(`return document.querySelector('${TABLE}').fixedLeftValues().length;`);

// Scrolls the row of a MAC into view (arguments[0]) and answers a selector of its cells in `block`.
const SHOW_ROW = `
  const t = document.querySelector('${TABLE}');
  const index = t.fixedLeftValues().findIndex((r) => r[0] === arguments[0]);
  if (index < 0) return null;
  t.onScroll({ deltaX: 0, deltaY: -1e9 });
  t.onScroll({ deltaX: 0, deltaY: index * 24 - 200 });
  const cells = (block) => '${TABLE} .kw-table-block.' + block + ' .kw-table-rows > .kw-table-row[data-index="' + index + '"] > .cell';`;

async function showRow(m) {
  const selector = await s.execute(`${SHOW_ROW} return index < 0 ? null : cells('middle');`, m);
  assert.ok(selector, `${m} has a row`);
  return selector;
}

/** The middle cells of `m` as shown. */
const middleOf = async (m) => s.execute(`return [...document.querySelectorAll(arguments[0])].map((c) => c.textContent);`, await showRow(m));

/** Selects the rows of `list` with a click and Control clicks, then picks `entry` from their menu. */
async function runMenu(list, entry) {
  // A row made by a height or sensor report has no Channel until the beacon's next status report.
  await s.waitFor(
    `(() => { const t = document.querySelector('${TABLE}'); const macs = t.fixedLeftValues().map((r) => r[0]);
       return ${JSON.stringify(list)}.every((m) => { const i = macs.indexOf(m); return i >= 0 && t.values()[i][0] !== ''; }); })()`,
    10000,
  );
  const selected = () =>
    s.execute(`const t = document.querySelector('${TABLE}'); return t.getSelectedRowIndices().map((i) => t.fixedLeftValues()[i][0]);`);
  // A click the busy page missed is made again.
  for (let attempt = 0; attempt < 3; attempt++) {
    for (const [i, m] of list.entries()) {
      await pointAt(await showRow(m));
      if (i === 0) xdotool('click', '1');
      else xdotool('keydown', 'ctrl', 'click', '1', 'keyup', 'ctrl');
    }
    if ([...(await selected())].sort().join() === [...list].sort().join()) break;
  }
  assert.deepEqual([...(await selected())].sort(), [...list].sort());
  await pointAt(await showRow(list[0]));
  xdotool('click', '3');
  await s.waitFor(`document.querySelector('kw-context-menu #${entry}') !== null`);
  await click(`kw-context-menu #${entry}`);
  await s.waitFor(`document.querySelector('kw-modal .modal-box') !== null`);
}

const statusLog = (m) => s.execute('return window.__statusLog[arguments[0]] ?? [];', m);
/** The Statuses a row went through (repeats count once). */
const steps = async (m) => (await statusLog(m)).filter((v, i, all) => v !== '' && v !== all[i - 1]);

async function waitForStatus(m, keyOrText, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const written = await statusLog(m);
    if (written.at(-1) === keyOrText) return;
    if (Date.now() > end) throw new Error(`${m} has Status ${JSON.stringify(written)}, not ending in "${keyOrText}"`);
    await sleep(250);
  }
}

/** A beacon report frame (0x82) from locator 02:.. with `data` padded to 17 bytes. */
function report(data, type) {
  const payload = [...data, ...Array(17).fill(0)].slice(0, 17);
  payload[16] = type;
  const frame = [0x55, 0, 12 + payload.length, 5, 2, 2, 2, 2, 2, 2, 0x82, ...payload];
  return Buffer.from([...frame, frame.reduce((a, b) => a ^ b, 0)]);
}
const ownReport = (b7, b8, b9) => report([0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0, b7, b8, b9], 0);
const sendToApp = (bytes) => new Promise((resolve, reject) => ear.send(bytes, appAddress.port, appAddress.address, (e) => (e ? reject(e) : resolve())));

/** Step frames heard since `from`: {type, id, chunk, count, data, targets}. */
function stepsHeard(from = 0) {
  return heard.slice(from).flatMap((d) => {
    if (typeof d === 'string' || d[10] !== 0x8c) return [];
    const p = d.slice(11, -1);
    const length = p[16] - 8;
    const m = p[25 + length];
    const targets = Array.from({ length: m }, (_, i) =>
      p.slice(26 + length + 6 * i, 32 + length + 6 * i).map((b) => b.toString(16).padStart(2, '0')).join(':'),
    );
    return [{ type: p[1], id: p[17], chunk: p[18], count: p[19], data: p.slice(25, 25 + length), targets }];
  });
}
/** What was heard since `from`, frames as "step <targets>", scans left out. */
const sequence = (from) =>
  heard.slice(from).flatMap((d) => {
    if (typeof d === 'string') return d === 'AT+BLESCAN_START=31,14' || !d.startsWith('AT+BLESCAN') ? [] : [d];
    return d[10] === 0x8c ? [`step ${stepsHeard(heard.indexOf(d))[0].targets.join(' ')}`] : [];
  });

async function chooseScanChannel(index) {
  await click('#selected-scan-channel');
  await click(`[id="select-device-management-scan-channel"][data-id="${index}"]`);
}

describe('beacon page', () => {
  test('the reports of 1,000 beacons fill the table, and a report of our own shows its texts', async () => {
    await click('#sidebar-item-devices');
    await click('#selected-device-type');
    await click('#select-device-management-beacons');
    await s.waitFor(`!document.querySelector('${TABLE}').classList.contains('z-0')`);
    await s.waitFor(`document.querySelector('${TABLE}').fixedLeftValues().length >= ${BEACONS}`, 20000);
    assert.ok(appAddress, 'the application broadcast its scan');
    await sendToApp(ownReport(0x38, 0x51, 0xf8));
    await s.waitFor(`document.querySelector('${TABLE}').fixedLeftValues().some((r) => r[0] === '${OWN}')`);
    assert.deepEqual((await middleOf(OWN)).slice(0, 5), ['2402', '1Hz', '-8dBm', '50%', 'NO']);
    // Devsim's kinds of report all reach their rows: a type 2 beacon by its short MAC, sensors and height.
    assert.deepEqual((await middleOf(beaconMac(2)))[0], '2402');
    await s.waitFor(`document.querySelector('${TABLE}').fixedLeftValues().length === ${BEACONS + 1}`);
  });

  test('with scan channel 2426 chosen, a report of a beacon on 2402 leaves the table unchanged', async () => {
    await chooseScanChannel(3);
    await s.waitFor(`document.querySelector('#selected-scan-channel').textContent.includes('2426')`);
    assert.equal(await rowCount(), 0);
    await sendToApp(ownReport(0x38, 0x51, 0xf8));
    await sleep(2500); // devsim's beacons on 2402 report meanwhile too
    assert.equal(await rowCount(), 0);
    await sendToApp(ownReport(0x38, 0x52, 0xf8));
    await s.waitFor(`document.querySelector('${TABLE}').fixedLeftValues().length === 1`);
    await chooseScanChannel(0);
    await s.waitFor(`document.querySelector('${TABLE}').fixedLeftValues().length >= ${BEACONS}`, 20000);
  });

  test('custom data of 450 bytes: 1/3, 2/3, Success on answering beacons, Failed and Timeout on the others', async () => {
    const targets = [...ANSWERING, ERRING, SILENT];
    const from = heard.length;
    await runMenu(targets, 'send-custom-data');
    const bytes = Array.from({ length: 450 }, (_, i) => (i * 7) & 255);
    await s.execute(
      `const input = document.querySelector('kw-modal #custom-data');
       input.value = arguments[0];
       input.dispatchEvent(new Event('input', { bubbles: true }));
       document.querySelector('kw-modal button.primary').click();`,
      bytes.map((b) => b.toString(16).padStart(2, '0')).join(' '),
    );
    for (const m of ANSWERING) await waitForStatus(m, 'Success', 30000);
    await waitForStatus(SILENT, 'Timeout', 30000);
    for (const m of ANSWERING) assert.deepEqual(await steps(m), ['In queue', 'Sending command', '1/3', '2/3', 'Success']);
    assert.deepEqual(await steps(ERRING), ['In queue', 'Sending command', 'Failed']);
    assert.deepEqual(await steps(SILENT), ['In queue', 'Sending command', 'Timeout']);
    const sent = stepsHeard(from);
    assert.deepEqual(sent.map((f) => [f.chunk, f.count, f.data.length]), [[0, 3, 200], [1, 3, 200], [2, 3, 50]]);
    assert.deepEqual([].concat(...sent.map((f) => f.data)), bytes);
    // Nothing more for the one that failed, even though the later steps went out.
    await sleep(1000);
    assert.deepEqual(await steps(ERRING), ['In queue', 'Sending command', 'Failed']);
  });

  test('a selection on two channels runs once per channel, in order, after AT+BLESCAN_START=3 and =81', async () => {
    const [onFirst, moved] = ANSWERING;
    // Move one beacon to 2480 first.
    await runMenu([moved], 'configure');
    await click('kw-modal #selected-channel');
    await s.waitFor(`document.querySelector('kw-modal .kw-dropdown-menu.open') !== null`);
    await s.execute(`document.querySelector('kw-modal [id="channel"][data-id="2480"]').click();`);
    assert.equal(await s.execute(`return document.querySelector('kw-modal #selected-channel').textContent;`), '2480');
    await s.execute(`document.querySelector('kw-modal button.primary').click();`);
    await waitForStatus(moved, 'Success');
    await s.waitFor(`(() => { const t = document.querySelector('${TABLE}'); const i = t.fixedLeftValues().findIndex((r) => r[0] === '${moved}'); return t.values()[i][0] === '2480'; })()`, 15000);

    const from = heard.length;
    await runMenu([onFirst, moved], 'configure');
    assert.equal(await s.execute(`return document.querySelector('kw-modal #selected-channel').textContent;`), '2402');
    await s.execute(`document.querySelector('kw-modal button.primary').click();`);
    await waitForStatus(onFirst, 'Success');
    await waitForStatus(moved, 'Success');
    assert.deepEqual(sequence(from), ['AT+BLESCAN_START=3', `step ${onFirst}`, 'AT+BLESCAN_START=81', `step ${moved}`]);
  });

  test('Height: 1.5 goes out as the field 15; "abc" and 4000 are refused in the dialog', async () => {
    const target = ANSWERING[0];
    await runMenu([target], 'height');
    const from = heard.length;
    for (const [text, message] of [
      ['abc', 'Height must be in metres with at most one decimal'],
      ['4000', 'Height must be between -3276.8 and 3276.7 m'],
    ]) {
      const shown = await s.execute(
        `const input = document.querySelector('kw-modal #height');
         input.value = arguments[0];
         input.dispatchEvent(new Event('input', { bubbles: true }));
         document.querySelector('kw-modal button.primary').click();
         return document.querySelector('kw-modal #height-error').textContent;`,
        text,
      );
      assert.equal(shown, message);
      assert.ok(await s.execute(`return document.querySelector('kw-modal .modal-box') !== null;`), 'the dialog stays');
    }
    await s.execute(`
      const input = document.querySelector('kw-modal #height');
      input.value = '1.5';
      input.dispatchEvent(new Event('input', { bubbles: true }));
      document.querySelector('kw-modal button.primary').click();`);
    await waitForStatus(target, 'Success');
    const sent = stepsHeard(from);
    assert.equal(sent.length, 1);
    assert.deepEqual({ type: sent[0].type, data: sent[0].data, targets: sent[0].targets }, { type: 5, data: [0, 15], targets: [target] });
  });

  test('Export CSV of the beacon table reads back in Python with the cells the table shows', async () => {
    // A still table: the beacons go quiet first.
    devsim.kill();
    await sleep(2000);
    const count = await rowCount();
    assert.ok(count >= BEACONS);

    // Cancelled: nothing written; a folder as the target: the page says the write failed.
    const path = join(home.root, 'beacons export.csv');
    await s.invoke('plugin:test|answer_dialogs', { answers: [null, home.root, path] });
    await click('#device-management-export-csv');
    await sleep(1000);
    assert.equal(existsSync(path), false);
    await click('#device-management-export-csv');
    await s.waitFor(`document.querySelector('kw-modal .content')?.textContent === 'The CSV file could not be written'`);
    await s.execute(`document.querySelector('kw-modal button.primary').click();`);
    await s.waitFor(`document.querySelector('kw-modal') === null`);
    await click('#device-management-export-csv');
    for (let i = 0; i < 200 && !existsSync(path); i++) await sleep(100);
    assert.ok(existsSync(path), 'the export was written');
    const dialogs = (await s.invoke('plugin:test|dialogs', {})).value.filter((d) => d.kind === 'save');
    assert.match(dialogs.at(-1).defaultPath, /^beacons-\d{4}-\d{2}-\d{2}\.csv$/);

    const shown = await s.execute(`
      const t = document.querySelector('${TABLE}');
      const box = document.createElement('div');
      document.body.append(box);
      const text = (html) => { box.innerHTML = html; return box.textContent; };
      const header = [...t.querySelectorAll('.kw-table-header .cell')].map((c) => c.textContent);
      const rows = t.fixedLeftValues().map((left, i) => [...left, ...t.values()[i], ...t.fixedRightValues()[i]].map(text));
      box.remove();
      return [header, ...rows];`);
    const read = JSON.parse(
      execFileSync('python3', ['-c', `
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    rows = list(csv.reader(f))
unguard = lambda c: c[1:] if c[:1] == "'" and c[1:2] in ('=', '+', '-', '@', '\\t', '\\r') else c
print(json.dumps([[unguard(c) for c in row] for row in rows]))
`, path], { encoding: 'utf8' }),
    );
    assert.equal(readFileSync(path).subarray(0, 3).toString('hex'), 'efbbbf');
    assert.equal(read.length, count + 1);
    assert.deepEqual(read, shown);
    assert.ok(read.some((row) => row[6].startsWith('-') || row[3].startsWith('-')), 'guarded cells were among them');
  });
});
