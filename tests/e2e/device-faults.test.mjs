// The locator page of the real application against substitute locators that misbehave the way
// sites see it: one reports its MAC in capitals with dashes, one restarts part-way through a
// firmware download and never says how it ended. Frame commands still reach every locator, and
// the interrupted upgrade ends as failed instead of staying in progress.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { appBinary, launch, logStatuses, makeHome, useEnglish } from './app.mjs';

const devsimBinary = join(dirname(appBinary), 'tools', 'devsim', 'devsim');
const TABLE = 'kw-table#locators-table';
const PLAIN = 'c8:47:80:00:00:01';
const ODD = 'C8-47-80-00-00-02';
const REBOOTING = 'c8:47:80:00:00:03';

const home = makeHome();
let devsim;
let app;
let s;

before(async () => {
  devsim = spawn(devsimBinary, ['--locators', '3', '--rebooting', '1', '--odd-macs', '1', '--reset-ms', '1500'], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  app = await launch(home.env);
  s = app.session;
  await useEnglish(s);
  await logStatuses(s, TABLE);
  await s.execute(`document.querySelector('#sidebar-item-devices').click();`);
  await s.waitFor(`document.querySelector('${TABLE}').fixedLeftValues().length === 3`, 10000);
});
after(async () => {
  await app?.stop();
  devsim?.kill();
});

/** Selects the rows of `macs` (a click, then Control clicks) and picks `entry` from their menu. */
async function runMenu(macs, entry) {
  await s.execute(
    `const t = document.querySelector('${TABLE}');
     const text = (html) => { const c = document.createElement('template'); c.innerHTML = html; return c.content.textContent; };
     const cell = (mac) => {
       const index = t.fixedLeftValues().findIndex((r) => text(r[0]) === mac);
       return t.querySelector('.kw-table-block.middle .kw-table-row[data-index="' + index + '"] .cell');
     };
     arguments[0].forEach((mac, i) => cell(mac).dispatchEvent(new MouseEvent('click', { bubbles: true, ctrlKey: i > 0 })));
     const r = cell(arguments[0][0]).getBoundingClientRect();
     cell(arguments[0][0]).dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, clientX: r.x + 5, clientY: r.y + 5 }));`,
    macs,
  );
  await s.waitFor(`document.querySelector('kw-context-menu #${entry}') !== null`);
  await s.execute(`document.querySelector('kw-context-menu #${entry}').click();`);
}

const waitForStatus = async (mac, keyOrText, timeoutMs) => {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const written = await s.execute('return window.__statusLog[arguments[0]] ?? [];', mac);
    if (written.at(-1) === keyOrText) return;
    if (Date.now() > end) throw new Error(`${mac} has Status ${JSON.stringify(written)}, not ending in "${keyOrText}"`);
    await new Promise((r) => setTimeout(r, 250));
  }
};

describe('misbehaving locators', () => {
  test('a MAC reported with dashes in capitals takes frame commands like any other', async () => {
    await runMenu([ODD, PLAIN], 'heartbeat');
    await s.waitFor(`document.querySelector('kw-modal #heartbeat-address') !== null`);
    await s.execute(`
      const dialog = document.querySelector('kw-modal');
      dialog.querySelector('#heartbeat-address').value = '10.0.0.1:7000';
      dialog.querySelector('#heartbeat-interval').value = '30';
      dialog.querySelector('button.primary').click();`);
    await waitForStatus(ODD, 'Configured successfully', 5000);
    await waitForStatus(PLAIN, 'Configured successfully', 5000);
  });

  test('a locator that restarts mid-upgrade ends "Upgrade failed (no progress)"; the run is summed up', async () => {
    const path = join(home.root, 'firmware.bin');
    writeFileSync(path, randomBytes(64 * 1024));
    await s.invoke('plugin:test|answer_dialogs', { answers: [path] });
    await runMenu([PLAIN, REBOOTING], 'dfu');
    await s.waitFor(`document.querySelector('kw-modal .upgrade-message .digest') !== null`, 5000);
    await s.execute(`document.querySelector('kw-modal button.primary').click();`);
    await waitForStatus(PLAIN, 'Upgrade successful (65536 bytes), restarting', 20000);
    await waitForStatus(REBOOTING, 'Upgrade failed (no progress)', 75000);
    await s.waitFor(`document.querySelector('kw-modal .upgrade-summary') !== null`, 5000);
    assert.equal(
      await s.execute(`return document.querySelector('kw-modal .upgrade-summary .status-danger').textContent;`),
      '1 of 2 upgraded, 1 failed',
    );
    // Back after its restart, it is online again: its row still says how the upgrade ended.
    const log = await s.execute('return window.__statusLog[arguments[0]];', REBOOTING);
    assert.deepEqual(log.filter((v, i, all) => v !== all[i - 1]).slice(-3), ['Sending command', 'Downloading 0%', 'Upgrade failed (no progress)']);
  });
});
