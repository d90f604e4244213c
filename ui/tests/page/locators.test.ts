// The locator page in Chromium with a fake host: discovery rows, text from devices shown as text,
// the locator menu's commands with their replies, refusals and time-outs, and firmware upgrade.

import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { pagePerTest, type TestWindow } from './app';

const open = pagePerTest();
const TABLE = 'kw-table#locators-table.device-management-table';

const info = (mac: string, model = 'KR140-XL-S', fields: Record<number, string> = {}): string => {
  const f = [model, '192.168.1.20', mac, '', '1.0.7', '0', '26', '0.0.0.0', '0', '0', '255.255.255.0', '192.168.1.1', '01:02:1a:50:51:00:00:00', '5', ''];
  for (const [i, v] of Object.entries(fields)) f[Number(i)] = v;
  return '+OKBLEDEVICE_INFO=' + f.join(',');
};

async function receive(page: Page, addr: string, data: string | number[]): Promise<void> {
  await page.evaluate(
    ({ addr, data }) => {
      const bytes = typeof data === 'string' ? [...new TextEncoder().encode(data)] : data;
      (window as unknown as TestWindow).__fakeHost.emit('udp', { addr, data: bytes });
    },
    { addr, data },
  );
}

/** Datagrams the page sent: [address or "broadcast", text]. */
async function sent(page: Page): Promise<Array<[string, string]>> {
  return page.evaluate(() =>
    (window as unknown as TestWindow).__fakeHost.calls
      .filter((c) => c.name === 'send_udp' || c.name === 'broadcast_udp')
      .map((c) => [
        (c.args['addr'] as string | undefined) ?? 'broadcast',
        new TextDecoder().decode(Uint8Array.from(c.args['data'] as number[])),
      ]),
  );
}

async function clearCalls(page: Page): Promise<void> {
  await page.evaluate(() => ((window as unknown as TestWindow).__fakeHost.calls.length = 0));
}

const cell = (row: number, block: 'left' | 'middle' | 'right', column: number): string =>
  `${TABLE} .kw-table-block.${block} .kw-table-rows > .kw-table-row[data-index="${row}"] > .cell >> nth=${column}`;
const status = (page: Page, row: number): Promise<string | null> => page.textContent(cell(row, 'right', 0));

/** Opens the Devices page with locators 1..n answering (addresses 10.0.0.i:7000). */
async function discover(page: Page, n: number): Promise<void> {
  await page.click('#sidebar-item-devices');
  for (let i = 1; i <= n; i++) await receive(page, `10.0.0.${i}:7000`, info(`c8:47:80:00:00:0${i}`));
  await expect.poll(() => page.locator(`${TABLE} .kw-table-block.left .kw-table-row`).count()).toBe(n + 1);
}

/** Answers the upgrade's confirmation with OK once it shows. */
async function confirmUpgrade(page: Page): Promise<void> {
  await page.waitForSelector('kw-modal .upgrade-message');
  await page.click('kw-modal button.primary');
}

/** Stops the page's clock, so that time-outs fire only when the test moves it on. */
async function pauseClock(page: Page): Promise<void> {
  await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
}

/** Selects rows (plain click then Control clicks) and picks a menu entry. */
async function menu(page: Page, rows: number[], entry: string): Promise<void> {
  for (const [i, row] of rows.entries()) await page.click(cell(row, 'middle', 0), i > 0 ? { modifiers: ['Control'] } : {});
  await page.click(cell(rows[0]!, 'middle', 0), { button: 'right' });
  await page.click(`kw-context-menu #${entry}`);
}

describe('locator discovery', () => {
  it('broadcasts every 5 s while in front, adds and updates rows, and shows device text as text', async () => {
    const page = await open();
    await page.clock.install();
    await page.click('#sidebar-item-devices');
    expect(await page.getAttribute(TABLE, 'class')).not.toContain('z-0');
    await page.clock.runFor(10_000);
    expect((await sent(page)).filter(([to]) => to === 'broadcast')).toHaveLength(3);
    const markup = '<img src=x onerror=alert(1)>';
    await receive(page, '10.0.0.1:7000', info('c8:47:80:00:00:01', 'KR120-S', { 4: markup, 7: '10.1.1.1', 8: '9000', 9: '30' }));
    await receive(page, '10.0.0.2:7000', info('c8:47:80:00:00:02', markup, { 5: '1' }));
    await receive(page, '10.0.0.9:7000', [0xff, 0xfe, 0x00]);
    expect(await page.textContent(cell(0, 'middle', 1))).toBe(markup);
    expect(await page.textContent(cell(1, 'middle', 0))).toBe(markup);
    expect(await page.locator(`${TABLE} img`).count()).toBe(0);
    const middle = (row: number) => page.$$eval(`${TABLE} .kw-table-block.middle .kw-table-rows > .kw-table-row[data-index="${row}"] > .cell`, (cells) => cells.map((c) => c.textContent));
    expect(await middle(0)).toEqual(['KR120-S', markup, '2401,2426', '192.168.1.20', 'YES', '255.255.255.0', '192.168.1.1', '10.1.1.1:9000', '30', '']);
    expect((await middle(1)).slice(2, 5)).toEqual(['0', '192.168.1.20', 'NO']);
    // A later reply of the same MAC updates its row in place.
    await page.clock.runFor(2000);
    await receive(page, '10.0.0.1:7000', info('c8:47:80:00:00:01', 'KR120-S', { 1: '192.168.1.99' }));
    expect(await page.locator(`${TABLE} .kw-table-block.left .kw-table-row`).count()).toBe(3);
    expect(await page.textContent(cell(0, 'middle', 3))).toBe('192.168.1.99');
    // Back to the editor: polling goes on every 7 s.
    await page.click('#sidebar-item-floors');
    await clearCalls(page);
    await page.clock.runFor(20_000);
    expect(await sent(page)).toEqual([['broadcast', 'AT+BLEDEVICE_INFO=?'], ['broadcast', 'AT+BLEDEVICE_INFO=?']]);
    expect(await page.getAttribute(TABLE, 'class')).toContain('z-0');
  });
});

describe('ports', () => {
  it('shows the UDP reply port and the file server port on the Devices page', async () => {
    const page = await open({ host: { udpPort: 40001, httpPort: 40002 } });
    await page.click('#sidebar-item-devices');
    await expect.poll(() => page.textContent('#device-management-ports')).toBe('UDP reply port 40001 · File server port 40002');
  });
});

describe('locator commands', () => {
  it('restart: sending, restarting, restarted on the next reply, and a time-out 1000 ms after sending', async () => {
    const page = await open();
    await page.clock.install();
    await discover(page, 3);
    await pauseClock(page);
    await clearCalls(page);
    await menu(page, [0, 2], 'restart');
    expect(await status(page, 0)).toBe('Sending command…');
    expect(await page.getAttribute(`${cell(0, 'right', 0)} >> kw-i18n`, 'class')).toBe('status-warning');
    expect(await sent(page)).toEqual([
      ['10.0.0.1:7000', 'AT+BLE_RESET'],
      ['10.0.0.3:7000', 'AT+BLE_RESET'],
    ]);
    await receive(page, '10.0.0.1:7000', '+OKBLE_RESET');
    expect(await status(page, 0)).toBe('Restarting...');
    await page.clock.runFor(999);
    expect(await status(page, 2)).toBe('Sending command…');
    await page.clock.runFor(1);
    expect(await status(page, 2)).toBe('Restart timeout');
    expect(await page.getAttribute(`${cell(2, 'right', 0)} >> kw-i18n`, 'class')).toBe('status-danger');
    expect(await status(page, 1)).toBe('');
    await receive(page, '10.0.0.1:7000', info('c8:47:80:00:00:01'));
    expect(await status(page, 0)).toBe('Restarted');
    await receive(page, '10.0.0.1:7000', info('c8:47:80:00:00:01'));
    expect(await status(page, 0)).toBe('Restarted');
  });

  it('network and heartbeat dialogs refuse values the bytes cannot hold, then report each result', async () => {
    const page = await open();
    await page.clock.install();
    await discover(page, 2);
    await pauseClock(page);
    await menu(page, [0, 1], 'network');
    await page.click('kw-modal #dhcp');
    await page.fill('kw-modal #ip', '192.168.1.256');
    await page.click('kw-modal button.primary');
    expect(await page.textContent('kw-modal .alarm')).toBe('IP is invalid');
    // Nothing went out: the rows say nothing about a command.
    expect(await status(page, 1)).toBe('');
    await page.fill('kw-modal #ip', '192.168.1.50');
    expect(await page.textContent('kw-modal .alarm')).toBe('');
    await clearCalls(page);
    await page.click('kw-modal button.primary');
    expect(await page.locator('kw-modal').count()).toBe(0);
    const frames = await page.evaluate(() =>
      (window as unknown as TestWindow).__fakeHost.calls.filter((c) => c.name === 'send_udp').map((c) => c.args['data'] as number[]),
    );
    expect(frames.map((f) => f.slice(11, 24))).toEqual([
      [192, 168, 1, 50, 255, 255, 255, 0, 192, 168, 1, 1, 1],
      [192, 168, 1, 51, 255, 255, 255, 0, 192, 168, 1, 1, 1],
    ]);
    // Locator 1 accepts, locator 2 refuses (result 0).
    const reply = (mac: number[], result: number): number[] => {
      const frame = [0x55, 0, 13, 5, ...mac, 0x85, result];
      return [...frame, frame.reduce((a, b) => a ^ b, 0)];
    };
    await receive(page, '10.0.0.1:7000', reply([0xc8, 0x47, 0x80, 0, 0, 1], 1));
    await receive(page, '10.0.0.2:7000', reply([0xc8, 0x47, 0x80, 0, 0, 2], 0));
    // The applied settings are stored, so that they survive a restart.
    expect([await status(page, 0), await status(page, 1)]).toEqual(['Saving...', 'Configuration failed']);
    expect((await sent(page)).at(-1)).toEqual(['10.0.0.1:7000', 'AT+BLESAVE_CFG']);
    await receive(page, '10.0.0.1:7000', '+OKBLESAVE_CFG');
    expect(await status(page, 0)).toBe('Configured successfully');
    expect(await page.textContent(cell(0, 'middle', 4))).toBe('NO');

    await menu(page, [1], 'heartbeat');
    await page.fill('kw-modal #heartbeat-address', '10.0.0.5:65536');
    await page.fill('kw-modal #heartbeat-interval', '30');
    await page.click('kw-modal button.primary');
    expect(await page.textContent('kw-modal .alarm')).toBe('NAT Address is invalid');
    await page.fill('kw-modal #heartbeat-address', '10.0.0.5:9000');
    await page.click('kw-modal button.primary');
    await page.clock.runFor(1000);
    expect(await status(page, 1)).toBe('Configuration timeout');
  });

  it('scan channels: the ticked set is sent as a mask, then saved; MAC change renames the row', async () => {
    const page = await open();
    await page.clock.install();
    await page.click('#sidebar-item-devices');
    await receive(page, '10.0.0.1:7000', info('c8:47:80:00:00:01', 'KR120-S', { 13: '4' }));
    await menu(page, [0], 'scan-channel');
    // Prefilled with 2426; tick 2402 and 2480, untick 2426.
    for (const c of ['2402', '2480', '2426']) await page.click(`kw-modal kw-checkbox[data-id="${c}"]`);
    await clearCalls(page);
    await page.click('kw-modal button.primary');
    expect(await sent(page)).toEqual([['10.0.0.1:7000', 'AT+SET_BLECHANNEL=01:02:1a:50:51:00:00:00,10,14']]);
    await receive(page, '10.0.0.1:7000', '+OKSET_BLECHANNEL');
    expect(await status(page, 0)).toBe('Saving...');
    expect((await sent(page)).at(-1)).toEqual(['10.0.0.1:7000', 'AT+BLESAVE_CFG']);
    await receive(page, '10.0.0.1:7000', '+OKBLESAVE_CFG');
    expect(await status(page, 0)).toBe('Configured successfully');
    expect(await page.textContent(cell(0, 'middle', 2))).toBe('2402,2480');

    await menu(page, [0], 'copy-mac');
    await menu(page, [0], 'mac');
    expect(await page.inputValue('kw-modal #mac')).toBe('c84780000001');
    await page.fill('kw-modal #mac', 'C8478000001');
    await page.click('kw-modal button.primary');
    expect(await page.textContent('kw-modal .alarm')).toBe('MAC must be valid');
    await page.fill('kw-modal #mac', 'C847800000AA');
    await page.click('kw-modal button.primary');
    const frame = [0x55, 0, 13, 5, 0xc8, 0x47, 0x80, 0, 0, 1, 0x83, 1];
    await receive(page, '10.0.0.1:7000', [...frame, frame.reduce((a, b) => a ^ b, 0)]);
    expect(await page.textContent(cell(0, 'left', 0))).toBe('c8:47:80:00:00:aa');
    expect(await status(page, 0)).toBe('Configured and restarting');
    await receive(page, '10.0.0.1:7000', info('c8:47:80:00:00:aa'));
    expect(await status(page, 0)).toBe('Restarted');
    const clipboard = await page.evaluate(() =>
      (window as unknown as TestWindow).__fakeHost.calls.filter((c) => c.name === 'plugin:clipboard|write_text').map((c) => c.args['text']),
    );
    expect(clipboard).toEqual(['c84780000001']);
  });

  it('scan channels a model cannot keep are refused before anything is sent', async () => {
    const page = await open();
    await page.click('#sidebar-item-devices');
    await receive(page, '10.0.0.1:7000', info('c8:47:80:00:00:01', 'KR140-XL-S'));
    await receive(page, '10.0.0.2:7000', info('c8:47:80:00:00:02', 'KR120-S', { 13: '4' }));
    await clearCalls(page);
    await menu(page, [0, 1], 'scan-channel');
    // Prefilled with 2426, which both scan.
    await page.click('kw-modal kw-checkbox[data-id="2401"]');
    await page.click('kw-modal button.primary');
    expect(await page.textContent('kw-modal .alarm')).toBe('Some selected locators scan one channel only: choose one channel');
    await page.click('kw-modal kw-checkbox[data-id="2426"]');
    expect(await page.textContent('kw-modal .alarm')).toBe('');
    await page.click('kw-modal kw-checkbox[data-id="2401"]');
    await page.click('kw-modal button.primary');
    expect(await page.textContent('kw-modal .alarm')).toBe('Choose at least one channel');
    expect(await sent(page)).toEqual([]);
    await page.click('kw-modal kw-checkbox[data-id="2480"]');
    await page.click('kw-modal button.primary');
    await expect.poll(() => page.locator('kw-modal').count()).toBe(0);
    expect(await sent(page)).toEqual([
      ['10.0.0.1:7000', 'AT+SET_BLECHANNEL=01:02:1a:50:51:00:00:00,8,14'],
      ['10.0.0.2:7000', 'AT+SET_BLECHANNEL=01:02:1a:50:51:00:00:00,8,14'],
    ]);
  });

  it('device-unique values: one MAC for one row only, static addresses numbered upwards or refused', async () => {
    const page = await open();
    await page.clock.install();
    await discover(page, 3);
    await pauseClock(page);
    await clearCalls(page);
    await menu(page, [0, 1], 'mac');
    expect(await page.textContent('kw-modal')).toContain('Select one locator to change its MAC address');
    expect(await page.locator('kw-modal #mac').count()).toBe(0);
    await page.click('kw-modal button.primary');
    expect([await status(page, 0), await status(page, 1)]).toEqual(['', '']);

    await menu(page, [0, 1, 2], 'network');
    await page.click('kw-modal #dhcp');
    expect(await page.isVisible('kw-modal #ip-numbering')).toBe(true);
    await page.fill('kw-modal #ip', '192.168.1.253');
    await page.click('kw-modal button.primary');
    expect(await page.textContent('kw-modal .alarm')).toBe('The numbered addresses leave the subnet');
    await page.fill('kw-modal #ip', '192.168.1.50');
    await page.click('kw-modal button.primary');
    expect(await page.locator('kw-modal').count()).toBe(0);
    const frames = await page.evaluate(() =>
      (window as unknown as TestWindow).__fakeHost.calls.filter((c) => c.name === 'send_udp').map((c) => [c.args['addr'], (c.args['data'] as number[]).slice(11, 15).join('.')]),
    );
    expect(frames).toEqual([
      ['10.0.0.1:7000', '192.168.1.50'],
      ['10.0.0.2:7000', '192.168.1.51'],
      ['10.0.0.3:7000', '192.168.1.52'],
    ]);
  });

  it('frame commands read MACs with dashes or capitals, and report a row whose MAC is unusable without ending the others', async () => {
    const page = await open();
    await page.clock.install();
    await page.click('#sidebar-item-devices');
    const macs = ['C8-47-80-00-00-01', 'c8:47:80:00:00', 'C8:47:80:00:00:0A'];
    for (const [i, mac] of macs.entries()) await receive(page, `10.0.0.${i + 1}:7000`, info(mac));
    await expect.poll(() => page.locator(`${TABLE} .kw-table-block.left .kw-table-row`).count()).toBe(4);
    await pauseClock(page);
    await clearCalls(page);
    await menu(page, [0, 1, 2], 'heartbeat');
    await page.fill('kw-modal #heartbeat-address', '');
    await page.fill('kw-modal #heartbeat-interval', '');
    await page.click('kw-modal button.primary');
    const frames = await page.evaluate(() =>
      (window as unknown as TestWindow).__fakeHost.calls.filter((c) => c.name === 'send_udp').map((c) => [c.args['addr'], (c.args['data'] as number[]).slice(4, 10)]),
    );
    expect(frames).toEqual([
      ['10.0.0.1:7000', [0xc8, 0x47, 0x80, 0, 0, 1]],
      ['10.0.0.3:7000', [0xc8, 0x47, 0x80, 0, 0, 0x0a]],
    ]);
    expect(await status(page, 1)).toBe('The locator reports no usable MAC address');
    const reply = [0x55, 0, 13, 5, 0xc8, 0x47, 0x80, 0, 0, 0x0a, 0x89, 1];
    await receive(page, '10.0.0.3:7000', [...reply, reply.reduce((a, b) => a ^ b, 0)]);
    expect(await status(page, 2)).toBe('Saving...');
  });

  it('nothing stays in progress: late replies count, unsent rows say so, a silent upgrade fails after 60 s', async () => {
    const page = await open({ host: { dialogs: { open: ['/fw/a.bin'] } } });
    await page.clock.install();
    await discover(page, 2);
    await pauseClock(page);
    await menu(page, [0], 'restart');
    await page.clock.runFor(1000);
    expect(await status(page, 0)).toBe('Restart timeout');
    await page.clock.runFor(5000);
    await receive(page, '10.0.0.1:7000', '+OKBLE_RESET');
    expect(await status(page, 0)).toBe('Restarting...');

    // Locator 2 is reset to factory settings: its address is gone until it answers again.
    await menu(page, [1], 'reset-factory');
    await page.click('kw-modal button.primary');
    await receive(page, '10.0.0.2:7000', '+OKBLE_FACTORY');
    await clearCalls(page);
    await menu(page, [0, 1], 'dfu');
    // The host's answers come through timers of the stopped clock.
    await expect.poll(async () => (await page.clock.runFor(1), page.locator('kw-modal .upgrade-message').count())).toBe(1);
    await confirmUpgrade(page);
    await expect.poll(async () => (await page.clock.runFor(1), (await sent(page)).length)).toBe(1);
    expect([await status(page, 0), await status(page, 1)]).toEqual(['Sending command…', 'Not sent: waiting for the locator to answer again']);
    // Locator 1 keeps answering discovery (so it stays online) but reports no progress.
    const answering = async (ms: number): Promise<void> => {
      for (let t = 0; t < ms; t += 1000) {
        await receive(page, '10.0.0.1:7000', info('c8:47:80:00:00:01'));
        await page.clock.runFor(1000);
      }
    };
    await answering(30_000);
    await receive(page, '10.0.0.1:7000', '+OKBLE_UPDATE=Downloading 10%');
    await answering(59_000);
    expect(await status(page, 0)).toBe('Downloading 10%');
    await answering(1000);
    expect(await status(page, 0)).toBe('Upgrade failed (no progress)');
    expect(await page.getAttribute(`${cell(0, 'right', 0)} >> kw-i18n`, 'class')).toBe('status-danger');
  });

  it('upgrade: confirmation names image and locators, empty or unreadable images are refused, the end is summed up', async () => {
    const images = { open: ['/fw/empty.bin', '/fw/gone.bin', '/fw/v2.bin', '/fw/v2.bin'] };
    const page = await open({ host: { dialogs: images, imageSizes: { '/fw/empty.bin': 0, '/fw/v2.bin': 123456 }, unreadable: ['/fw/gone.bin'] } });
    await discover(page, 2);
    await clearCalls(page);
    for (const [file, message] of [['/fw/empty.bin', 'The firmware image is empty (0 bytes)'], ['/fw/gone.bin', 'The firmware image could not be read']]) {
      await menu(page, [0, 1], 'dfu');
      await page.waitForSelector('kw-modal .upgrade-message');
      expect(await page.textContent('kw-modal .upgrade-message')).toBe(message + file);
      await page.click('kw-modal button.primary');
      await expect.poll(() => page.locator('kw-modal').count()).toBe(0);
    }
    // Cancel at the confirmation: nothing is sent, no row changes.
    await menu(page, [0, 1], 'dfu');
    await page.waitForSelector('kw-modal .upgrade-message');
    const facts = await page.$$eval('kw-modal .fact', (list) => list.map((f) => f.textContent));
    expect(facts).toEqual(['Firmware image:v2.bin', 'Size:123,456 bytes', `SHA-256:${'ab'.repeat(32)}`, 'Locators:c8:47:80:00:00:01, c8:47:80:00:00:02']);
    await page.click('kw-modal button:not(.primary)');
    await expect.poll(() => page.locator('kw-modal').count()).toBe(0);
    expect([await sent(page), await status(page, 0)]).toEqual([[], '']);

    await menu(page, [0, 1], 'dfu');
    await confirmUpgrade(page);
    await expect.poll(async () => (await sent(page)).length).toBe(2);
    await receive(page, '10.0.0.1:7000', '+OKBLE_UPDATE=Upgrade successful (123456 bytes), restarting');
    await receive(page, '10.0.0.2:7000', '+OKBLE_UPDATE=Download failed: HTTP 404');
    expect(await page.getAttribute(`${cell(0, 'right', 0)} >> span`, 'class')).toBe('status-success');
    expect(await page.getAttribute(`${cell(1, 'right', 0)} >> span`, 'class')).toBe('status-danger');
    await page.waitForSelector('kw-modal .upgrade-summary');
    expect(await page.textContent('kw-modal .upgrade-summary .status-danger')).toBe('1 of 2 upgraded, 1 failed');
    expect(await page.textContent('kw-modal .upgrade-summary .fact')).toBe('Failed:c8:47:80:00:00:02');
  });

  it('failures stay across Refresh, and "Retry failed" sends the last operation again to the rows that failed', async () => {
    const page = await open();
    await page.clock.install();
    await discover(page, 3);
    await pauseClock(page);
    await page.click('#device-management-retry-failed');
    expect(await page.textContent('kw-modal .content')).toBe('No row of the last operation failed');
    await page.click('kw-modal button.primary');
    await expect.poll(() => page.locator('kw-modal').count()).toBe(0);
    await menu(page, [0, 1, 2], 'network');
    await page.click('kw-modal #dhcp');
    await page.fill('kw-modal #ip', '192.168.1.50');
    await page.click('kw-modal button.primary');
    const reply = (i: number, result: number): number[] => {
      const frame = [0x55, 0, 13, 5, 0xc8, 0x47, 0x80, 0, 0, i, 0x85, result];
      return [...frame, frame.reduce((a, b) => a ^ b, 0)];
    };
    await receive(page, '10.0.0.1:7000', reply(1, 1));
    await receive(page, '10.0.0.1:7000', '+OKBLESAVE_CFG');
    await receive(page, '10.0.0.2:7000', reply(2, 0));
    await page.clock.runFor(1000);
    const statuses = async () => [await status(page, 0), await status(page, 1), await status(page, 2)];
    const after = ['Configured successfully', 'Configuration failed', 'Configuration timeout'];
    expect(await statuses()).toEqual(after);

    await page.click('#device-management-refresh');
    for (const i of [3, 1, 2]) await receive(page, `10.0.0.${i}:7000`, info(`c8:47:80:00:00:0${i}`));
    expect([await status(page, 0), await status(page, 1), await status(page, 2)]).toEqual([after[2], after[0], after[1]]);

    await clearCalls(page);
    await page.click('#device-management-retry-failed');
    const frames = await page.evaluate(() =>
      (window as unknown as TestWindow).__fakeHost.calls.filter((c) => c.name === 'send_udp').map((c) => [c.args['addr'], (c.args['data'] as number[]).slice(11, 15).join('.')]),
    );
    // Each with the address it was given the first time.
    expect(frames).toEqual([
      ['10.0.0.2:7000', '192.168.1.51'],
      ['10.0.0.3:7000', '192.168.1.52'],
    ]);
    expect(await status(page, 0)).toBe('Sending command…');
  });

  it('upgrade reports reach their rows while the beacons are shown', async () => {
    const page = await open({ host: { dialogs: { open: ['/fw/a.bin'] } } });
    await discover(page, 1);
    await clearCalls(page);
    await menu(page, [0], 'dfu');
    await confirmUpgrade(page);
    await expect.poll(async () => (await sent(page)).length).toBe(1);
    await page.click('#selected-device-type');
    await page.click('#select-device-management-beacons');
    await receive(page, '10.0.0.1:7000', '+OKBLE_UPDATE=Downloading 60%');
    await page.click('#selected-device-type');
    await page.click('#select-device-management-locators');
    expect(await status(page, 0)).toBe('Downloading 60%');
  });

  it('firmware upgrade registers the picked image and tells each addressed locator where it is', async () => {
    const page = await open({ host: { dialogs: { open: ['/fw/a.bin'] }, httpPort: 53124 } });
    await discover(page, 2);
    await receive(page, '10.0.0.1:7000', '+OKBLE_RESET'); // not awaited: ignored
    await page.click('#device-management-refresh');
    await receive(page, '10.0.0.2:7000', info('c8:47:80:00:00:02'));
    await receive(page, '10.0.0.3:7000', info('c8:47:80:00:00:03'));
    // Row 0 (locator 2) and row 1 (locator 3); locator 1 has no row or address since the refresh.
    await clearCalls(page);
    await menu(page, [0, 1], 'dfu');
    await confirmUpgrade(page);
    await expect.poll(async () => (await sent(page)).length).toBe(2);
    const calls = await page.evaluate(() => (window as unknown as TestWindow).__fakeHost.calls);
    const dialog = calls.find((c) => c.name === 'plugin:dialog|open')!.args;
    expect(dialog).toMatchObject({ title: 'BIN', filters: [{ name: 'Pictures', extensions: ['bin'] }] });
    const added = calls.find((c) => c.name === 'add_file')!.args;
    expect(added).toMatchObject({ path: '/fw/a.bin' });
    expect(added['filename']).toMatch(/^[0-9a-f]{24}\.bin$/);
    expect(await sent(page)).toEqual([
      ['10.0.0.2:7000', `AT+BLE_UPDATE=:53124/${added['filename'] as string}`],
      ['10.0.0.3:7000', `AT+BLE_UPDATE=:53124/${added['filename'] as string}`],
    ]);
    await receive(page, '10.0.0.3:7000', '+OKBLE_UPDATE=Downloading 40% <b>');
    expect(await status(page, 1)).toBe('Downloading 40% <b>');
    await receive(page, '10.0.0.3:7000', '+OKBLE_UPDATE=');
    expect(await status(page, 1)).toBe('');
  });
});
