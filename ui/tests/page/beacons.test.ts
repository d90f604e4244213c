// The beacon page in Chromium with a fake host: scan polling and its pause, rows from reports of
// every type, the scan-channel choice, the three operations with their refusals, counters,
// failures and time-outs, and "Export CSV..." of both device tables.

import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { pagePerTest, type TestWindow } from './app';

const open = pagePerTest();
const TABLE = 'kw-table#beacons-table.device-management-table';
const LOCATOR = '10.0.0.1:7000';
const SCAN = 'AT+BLESCAN_START=31,14';

const A = [0xd4, 0, 0x10, 0, 0, 1];
const B = [0xd4, 0, 0x10, 0, 0, 2];
const C = [0xd4, 0, 0x10, 0, 0, 3];
const D = [0xd4, 0, 0x10, 0, 0, 4];
const macText = (mac: number[]): string => mac.map((b) => b.toString(16).padStart(2, '0')).join(':');

/** A report frame (command 0x82) from the locator with `data` padded to 17 bytes, type last. */
function reportFrame(data: number[], type: number): number[] {
  const payload = [...data, ...Array<number>(17).fill(0)].slice(0, 17);
  payload[16] = type;
  const frame = [0x55, 0, 12 + payload.length, 5, 0xc8, 0x47, 0x80, 0, 0, 1, 0x82, ...payload];
  return [...frame, frame.reduce((a, b) => a ^ b, 0)];
}

/** A type 0 status report: channel index (0-4), 1 Hz, 50 %, −8 dBm, optionally an answer. */
function status(mac: number[], channelIndex = 1, answer?: [number, number, number]): number[] {
  const flags = 0x38 | (answer ? 1 : 0);
  return reportFrame([...mac, 0, flags, 0x50 | channelIndex, 0xf8, ...(answer ?? [0, 0, 0])], 0);
}

async function receive(page: Page, data: number[]): Promise<void> {
  await page.evaluate(
    ({ addr, data }) => (window as unknown as TestWindow).__fakeHost.emit('udp', { addr, data }),
    { addr: LOCATOR, data },
  );
}

/** Broadcasts the page sent, as text for AT commands and as byte lists for frames. */
async function broadcasts(page: Page): Promise<Array<string | number[]>> {
  return page.evaluate(() =>
    (window as unknown as TestWindow).__fakeHost.calls
      .filter((c) => c.name === 'broadcast_udp')
      .map((c) => {
        const data = c.args['data'] as number[];
        return data[0] === 0x55 ? data : new TextDecoder().decode(Uint8Array.from(data));
      }),
  );
}

async function clearCalls(page: Page): Promise<void> {
  await page.evaluate(() => ((window as unknown as TestWindow).__fakeHost.calls.length = 0));
}

const row = (index: number, block: 'left' | 'middle' | 'right'): string =>
  `${TABLE} .kw-table-block.${block} .kw-table-rows > .kw-table-row[data-index="${index}"] > .cell`;
const cells = (page: Page, index: number, block: 'left' | 'middle' | 'right'): Promise<string[]> =>
  page.$$eval(row(index, block), (list) => list.map((c) => c.textContent ?? ''));
const statusOf = async (page: Page, index: number): Promise<string> => (await cells(page, index, 'right'))[0]!;
const rowCount = (page: Page): Promise<number> => page.locator(`${TABLE} .kw-table-block.left .kw-table-rows > .kw-table-row`).count();

async function showBeacons(page: Page): Promise<void> {
  await page.click('#sidebar-item-devices');
  await page.click('#selected-device-type');
  await page.click('#select-device-management-beacons');
  await page.waitForSelector(`${TABLE}:not(.z-0)`);
}

/** Selects rows (plain click then Control clicks) and picks a menu entry. */
async function menu(page: Page, rows: number[], entry: string): Promise<void> {
  for (const [i, r] of rows.entries()) await page.click(`${row(r, 'middle')} >> nth=0`, i > 0 ? { modifiers: ['Control'] } : {});
  await page.click(`${row(rows[0]!, 'middle')} >> nth=0`, { button: 'right' });
  await page.click(`kw-context-menu #${entry}`);
}

/** The step frames among the broadcasts: [operation type, id, chunk, count, flag, chunk bytes, target MACs]. */
function steps(sent: Array<string | number[]>) {
  return sent.flatMap((d) => {
    if (typeof d === 'string') return [];
    const p = d.slice(11, -1);
    const length = p[16]! - 8;
    const m = p[25 + length]!;
    const targets = Array.from({ length: m }, (_, i) => macText(p.slice(26 + length + 6 * i, 32 + length + 6 * i)));
    return [{ type: p[1], id: p[17]!, chunk: p[18]!, count: p[19], flag: p[24], data: p.slice(25, 25 + length), targets }];
  });
}

describe('beacon reports', () => {
  it('scans every 5 s while in front and fills rows from reports of types 0 to 3, each update in its own row', async () => {
    const page = await open();
    await page.clock.install();
    await showBeacons(page);
    await page.clock.runFor(10_000);
    expect((await broadcasts(page)).filter((d) => d === SCAN)).toHaveLength(3);

    await receive(page, status(A));
    await receive(page, reportFrame([0, 0, 0, 0, 0, 0, 0x12, 0x34, 0x58, 0x40], 2));
    await receive(page, reportFrame([...B, 0, 0, 0xb0, 0x95], 1));
    await receive(page, reportFrame([...C, 0, 0, 0x51, 0xf8], 4));
    expect(await rowCount(page)).toBe(3);
    expect(await cells(page, 0, 'left')).toEqual(['d4:00:10:00:00:01']);
    expect(await cells(page, 0, 'middle')).toEqual(['2402', '1Hz', '-8dBm', '50%', 'NO', '', '']);
    expect(await cells(page, 1, 'left')).toEqual(['aa:00:00:00:12:34']);
    expect(await cells(page, 1, 'middle')).toEqual(['2480', '5Hz', '-20dBm', '80%', 'NO', 'IDLE', '']);
    expect(await cells(page, 2, 'middle')).toEqual(['2426', '5', '-8', '90', 'YES', 'MOVING', '']);

    // A height report of A writes its Height and Datetime only, in A's row only.
    await page.evaluate(() => {
      const t = document.querySelector('kw-table#beacons-table') as HTMLElement & Record<string, unknown>;
      const w = window as unknown as { __touched: number[] };
      w.__touched = [];
      for (const name of ['setValues', 'setFixedLeftValues', 'setFixedRightValues', 'addValues']) {
        const original = (t[name] as (...a: unknown[]) => void).bind(t);
        t[name] = (index: number, ...rest: unknown[]) => (w.__touched.push(index), original(index, ...rest));
      }
    });
    await page.clock.runFor(2000);
    await receive(page, reportFrame([...A, 6, 0, 15], 0));
    await receive(page, reportFrame([...A, 6, 0xff, 0xfd], 3));
    expect(new Set(await page.evaluate(() => (window as unknown as { __touched: number[] }).__touched))).toEqual(new Set([0]));
    expect(await cells(page, 0, 'middle')).toEqual(['2402', '1Hz', '-8dBm', '50%', 'NO', '', '-0.3']);
    expect((await cells(page, 0, 'right'))[1]).not.toBe((await cells(page, 1, 'right'))[1]);

    // Behind the editor: no more scans (the locator list goes on discovering).
    await page.click('#sidebar-item-floors');
    await clearCalls(page);
    await page.clock.runFor(20_000);
    expect((await broadcasts(page)).filter((d) => d !== 'AT+BLEDEVICE_INFO=?')).toEqual([]);
  });

  it('keeps only the chosen scan channel, clearing the table when the choice changes', async () => {
    const page = await open();
    await showBeacons(page);
    await receive(page, status(A));
    expect(await rowCount(page)).toBe(1);
    await page.click('#selected-scan-channel');
    await page.click('[id="select-device-management-scan-channel"][data-id="3"]');
    expect(await page.textContent('#selected-scan-channel')).toContain('2426');
    expect(await rowCount(page)).toBe(0);
    await receive(page, status(A, 1));
    await receive(page, reportFrame([...A, 6, 0, 15], 0)); // no channel: dropped too
    expect(await rowCount(page)).toBe(0);
    await receive(page, status(B, 2));
    expect(await cells(page, 0, 'left')).toEqual(['d4:00:10:00:00:02']);
  });

  it('writes a delivered batch of reports into the table once: new rows in one go, each changed row once', async () => {
    const page = await open();
    await showBeacons(page);
    await page.evaluate(() => {
      const t = document.querySelector('kw-table#beacons-table') as HTMLElement & Record<string, unknown>;
      const w = window as unknown as { __writes: string[] };
      w.__writes = [];
      for (const name of ['addFixedLeftValues', 'addValues', 'addFixedRightValues', 'setValues', 'setFixedRightValues']) {
        const original = (t[name] as (...a: unknown[]) => void).bind(t);
        t[name] = (...args: unknown[]) => (w.__writes.push(`${name} ${typeof args[0] === 'number' ? args[0] : (args[0] as unknown[]).length}`), original(...args));
      }
    });
    const deliver = (frames: number[][]) =>
      page.evaluate(
        async ({ addr, frames }) => {
          (window as unknown as { __writes: string[] }).__writes.length = 0;
          const host = (window as unknown as { __vantorHost: { deliver(batch: Array<[string, unknown]>): void } }).__vantorHost;
          host.deliver(frames.map((data) => ['udp', { addr, data }]));
          // The table is written when the task that delivered the batch is over.
          await new Promise((r) => setTimeout(r, 0));
          return (window as unknown as { __writes: string[] }).__writes;
        },
        { addr: LOCATOR, frames },
      );
    const height = (mac: number[], decimetres: number) => reportFrame([...mac, 6, 0, decimetres], 0);

    // Three new beacons, A reported again twice: one append per column block, with A's latest height.
    expect(await deliver([status(A), status(B), height(A, 12), status(C), height(A, 15)])).toEqual([
      'addFixedLeftValues 3',
      'addValues 3',
      'addFixedRightValues 3',
    ]);
    expect(await cells(page, 0, 'middle')).toEqual(['2402', '1Hz', '-8dBm', '50%', 'NO', '', '1.5']);
    // A hundred reports of A and C: each of their rows written once, B's not at all.
    const reports = Array.from({ length: 100 }, (_, i) => height(i % 2 ? C : A, 20 + (i >> 1)));
    expect((await deliver(reports)).filter((w) => w.startsWith('set'))).toEqual(['setValues 0', 'setValues 2']);
    expect([(await cells(page, 0, 'middle'))[6], (await cells(page, 2, 'middle'))[6]]).toEqual(['6.9', '6.9']);
  });

  it('shows on the Devices page how many datagrams the host dropped, as its latest total', async () => {
    const page = await open();
    const dropped = (count: number) =>
      page.evaluate((count) => (window as unknown as TestWindow).__fakeHost.emit('events-dropped', { count }), count);
    await dropped(12);
    expect(await page.isHidden('.statusbar-dropped')).toBe(true); // the editor is in front
    await showBeacons(page);
    expect(await page.textContent('.statusbar-dropped')).toBe('Datagrams dropped12');
    await dropped(4096);
    expect(await page.textContent('#statusbar-dropped')).toBe('4096');
    await page.click('#sidebar-item-floors');
    expect(await page.isHidden('.statusbar-dropped')).toBe(true);
  });
});

describe('beacon operations', () => {
  it('custom data: refused until it is hex pairs, then sent in chunks with counters, Failed and Timeout', async () => {
    const page = await open();
    await page.clock.install();
    await showBeacons(page);
    for (const mac of [A, B, C]) await receive(page, status(mac));
    await menu(page, [0, 1, 2], 'send-custom-data');
    await clearCalls(page);
    for (const text of ['0A 1B 2', '0A  1B', 'zz', '']) {
      await page.fill('kw-modal #custom-data', text);
      await page.click('kw-modal button.primary');
      expect(await page.textContent('kw-modal .alarm')).toBe('Custom Data must be a hexadecimal string.');
    }
    expect((await broadcasts(page)).filter((d) => d !== SCAN)).toEqual([]);
    const data = Array.from({ length: 450 }, (_, i) => i & 0xff);
    await page.fill('kw-modal #custom-data', data.map((b) => b.toString(16).padStart(2, '0')).join(' '));
    expect(await page.textContent('kw-modal .alarm')).toBe('');
    await page.click('kw-modal button.primary');
    await expect.poll(() => page.locator('kw-modal .modal-box').count()).toBe(0);
    await expect.poll(async () => steps(await broadcasts(page)).length).toBe(1);
    const [first] = steps(await broadcasts(page));
    expect(first).toMatchObject({ type: 10, chunk: 0, count: 3, flag: 3, targets: [macText(A), macText(B), macText(C)] });
    expect(first!.data).toEqual(data.slice(0, 200));
    expect((await broadcasts(page)).find((d) => d !== SCAN)).toBe('AT+BLESCAN_START=3');
    expect(await statusOf(page, 0)).toBe('Sending command…');

    // A answers, B refuses, C stays silent; an answer to another step changes nothing.
    await receive(page, status(A, 1, [first!.id, 1, 0]));
    await receive(page, status(A, 1, [first!.id, 0, 0]));
    await receive(page, status(B, 1, [first!.id, 0, 1]));
    expect([await statusOf(page, 0), await statusOf(page, 1), await statusOf(page, 2)]).toEqual(['1/3', 'Failed', 'Sending command…']);
    // Scans wait for 5 s after a step, then resume.
    await clearCalls(page);
    await page.clock.runFor(3000);
    expect(await broadcasts(page)).toEqual([]);
    await page.clock.runFor(7000);
    expect((await broadcasts(page)).filter((d) => d === SCAN).length).toBeGreaterThan(0);
    expect(await statusOf(page, 2)).toBe('Timeout');
    await expect.poll(async () => steps(await broadcasts(page)).length).toBe(1);
    expect(steps(await broadcasts(page))[0]).toMatchObject({ chunk: 1 });
    // Only A waits for the second step: answers of the others change nothing.
    await receive(page, status(B, 1, [first!.id, 1, 0]));
    await receive(page, status(C, 1, [first!.id, 1, 0]));
    await receive(page, status(A, 1, [first!.id, 1, 0]));
    expect([await statusOf(page, 0), await statusOf(page, 1), await statusOf(page, 2)]).toEqual(['2/3', 'Failed', 'Timeout']);
    await expect.poll(async () => steps(await broadcasts(page)).length).toBe(2);
    const last = steps(await broadcasts(page))[1]!;
    expect(last.data).toEqual(data.slice(400));
    await receive(page, status(A, 1, [first!.id, 2, 0]));
    expect(await statusOf(page, 0)).toBe('Success');
    expect(await page.getAttribute(`${row(1, 'right')} >> kw-i18n`, 'class')).toBe('status-error');
  });

  it('configure: prefilled from the selection, one run per channel in order of first appearance', async () => {
    const page = await open();
    await showBeacons(page);
    await receive(page, status(A, 1));
    await receive(page, status(D, 3));
    await receive(page, status(B, 1));
    await menu(page, [0, 1, 2], 'configure');
    expect(await page.textContent('kw-modal #selected-channel')).toBe('2402');
    expect(await page.textContent('kw-modal #selected-frequency')).toBe('1');
    expect(await page.textContent('kw-modal #selected-power')).toBe('-8');
    await page.click('kw-modal #selected-power');
    await page.click('kw-modal [id="power"][data-id="4"]');
    expect(await page.textContent('kw-modal #selected-power')).toBe('4');
    await clearCalls(page);
    await page.click('kw-modal button.primary');
    await expect.poll(async () => steps(await broadcasts(page)).length).toBe(1);
    const [first] = steps(await broadcasts(page));
    expect(first).toMatchObject({ type: 10, flag: 1, count: 1, data: [2, 0, 7, 4], targets: [macText(A), macText(B)] });
    await receive(page, status(A, 1, [first!.id, 0, 0]));
    await receive(page, status(B, 1, [first!.id, 0, 0]));
    await expect.poll(async () => steps(await broadcasts(page)).length).toBe(2);
    const sent = await broadcasts(page);
    expect(sent.filter((d) => typeof d === 'string' && d !== SCAN)).toEqual(['AT+BLESCAN_START=3', 'AT+BLESCAN_START=81']);
    expect(steps(sent)[1]).toMatchObject({ targets: [macText(D)] });
    expect(steps(sent)[1]!.id).toBe((first!.id + 1) % 256);
  });

  it('height: metres with one decimal, point or comma; refused otherwise; three attempts, then Timeout', async () => {
    const page = await open();
    await page.clock.install();
    await showBeacons(page);
    await receive(page, status(A));
    await receive(page, status(B));
    await receive(page, reportFrame([...A, 6, 0, 15], 0));
    await menu(page, [0, 1], 'height');
    expect(await page.inputValue('kw-modal #height')).toBe('1.5');
    await clearCalls(page);
    for (const [text, message] of [
      ['abc', 'Height must be in metres with at most one decimal'],
      ['1.55', 'Height must be in metres with at most one decimal'],
      ['4000', 'Height must be between -3276.8 and 3276.7 m'],
    ]) {
      await page.fill('kw-modal #height', text!);
      expect(await page.textContent('kw-modal #height-error')).toBe(message);
      await page.click('kw-modal button.primary');
      expect(await page.locator('kw-modal').count()).toBe(1);
    }
    expect((await broadcasts(page)).filter((d) => d !== SCAN)).toEqual([]);
    await page.fill('kw-modal #height', '-1,5');
    expect(await page.textContent('kw-modal #height-error')).toBe('');
    await page.click('kw-modal button.primary');
    await expect.poll(async () => steps(await broadcasts(page)).length).toBe(1);
    const [first] = steps(await broadcasts(page));
    expect(first).toMatchObject({ type: 5, flag: 3, count: 1, data: [0xff, 0xf1], targets: [macText(A), macText(B)] });
    await receive(page, status(A, 1, [first!.id, 0, 0]));
    expect(await statusOf(page, 0)).toBe('Success');
    for (const attempts of [2, 3]) {
      await page.clock.runFor(5000);
      await expect.poll(async () => steps(await broadcasts(page)).length).toBe(attempts);
    }
    // The same step each time, only the silent beacon still waiting for it.
    expect(new Set(steps(await broadcasts(page)).map((s) => s.id)).size).toBe(1);
    expect(await statusOf(page, 1)).toBe('Sending command…');
    await page.clock.runFor(5000);
    await expect.poll(() => statusOf(page, 1)).toBe('Timeout');
    expect(await statusOf(page, 0)).toBe('Success');
  });
});

describe('failures that stay', () => {
  it('keeps Timeout across Refresh, and "Retry failed" runs the operation again on that beacon only', async () => {
    const page = await open();
    await page.clock.install();
    await showBeacons(page);
    await receive(page, status(A));
    await receive(page, status(B));
    await menu(page, [0, 1], 'configure');
    await clearCalls(page);
    await page.click('kw-modal button.primary');
    await expect.poll(async () => steps(await broadcasts(page)).length).toBe(1);
    const [first] = steps(await broadcasts(page));
    await receive(page, status(A, 1, [first!.id, 0, 0]));
    await page.clock.runFor(10_000);
    await expect.poll(() => statusOf(page, 1)).toBe('Timeout');
    await page.click('#device-management-refresh');
    await receive(page, status(B));
    await receive(page, status(A));
    expect([await statusOf(page, 0), await statusOf(page, 1)]).toEqual(['Timeout', 'Success']);
    await clearCalls(page);
    await page.click('#device-management-retry-failed');
    await expect.poll(async () => steps(await broadcasts(page)).length).toBe(1);
    expect(steps(await broadcasts(page))[0]).toMatchObject({ data: first!.data, targets: [macText(B)] });
  });
});

describe('a run that cannot go on', () => {
  it('ends the rows it had not reached as Failed when a broadcast fails', async () => {
    const page = await open();
    await showBeacons(page);
    await receive(page, status(A, 1));
    await receive(page, status(B, 3));
    await page.evaluate(() => ((window as unknown as TestWindow).__fakeHost.state.udpUnbound = true));
    await menu(page, [0, 1], 'configure');
    await page.click('kw-modal button.primary');
    await expect.poll(() => statusOf(page, 0)).toBe('Failed');
    expect(await statusOf(page, 1)).toBe('Failed');
  });
});

describe('the other device type in front', () => {
  it('answers of a run still end in their rows while the locators are shown; new beacons wait for the page', async () => {
    const page = await open();
    await showBeacons(page);
    await receive(page, status(A));
    await menu(page, [0], 'configure');
    await clearCalls(page);
    await page.click('kw-modal button.primary');
    await expect.poll(async () => steps(await broadcasts(page)).length).toBe(1);
    const [step] = steps(await broadcasts(page));
    await page.click('#selected-device-type');
    await page.click('#select-device-management-locators');
    await receive(page, status(A, 1, [step!.id, 0, 0]));
    await receive(page, status(B));
    await page.click('#selected-device-type');
    await page.click('#select-device-management-beacons');
    expect(await statusOf(page, 0)).toBe('Success');
    expect(await rowCount(page)).toBe(1);
  });
});

describe('Export CSV...', () => {
  it('hands the beacon table to the host as CSV text in the current language', async () => {
    const page = await open({ storedLanguage: 'de-DE' });
    await showBeacons(page);
    await receive(page, status(A));
    await receive(page, reportFrame([...B, 8, 0xff, 2, 3], 0));
    await page.click('#device-management-export-csv');
    await expect.poll(() => page.evaluate(() => (window as unknown as TestWindow).__fakeHost.calls.filter((c) => c.name === 'plugin:export|save_csv').length)).toBe(1);
    const args = await page.evaluate(() => (window as unknown as TestWindow).__fakeHost.calls.find((c) => c.name === 'plugin:export|save_csv')!.args);
    expect(args['defaultName']).toMatch(/^beacons-\d{4}-\d{2}-\d{2}\.csv$/);
    const lines = (args['text'] as string).split('\r\n');
    expect(lines[0]!.startsWith('\uFEFFMAC,Kanal,')).toBe(true);
    expect(lines[1]).toMatch(/^d4:00:10:00:00:01,2402,1Hz,'-8dBm,50%,NO,,,,\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
    expect(lines[2]).toMatch(/^d4:00:10:00:00:02,,,,,,"'-1,2,3",,,/);
    expect(lines).toHaveLength(4);
  });

  it('exports the locator table, and a failed write shows a message', async () => {
    const page = await open({ host: { exportError: 'could not write /x.csv: Permission denied' } });
    await page.click('#sidebar-item-devices');
    const info = '+OKBLEDEVICE_INFO=KR130-S,192.168.1.20,c8:47:80:00:00:01,,=1+1,0,26,0.0.0.0,0,0,255.255.255.0,192.168.1.1,,,';
    await page.evaluate((data) => (window as unknown as TestWindow).__fakeHost.emit('udp', { addr: '10.0.0.1:7000', data }), [...new TextEncoder().encode(info)]);
    await page.click('#device-management-export-csv');
    await page.waitForSelector('kw-modal');
    expect(await page.textContent('kw-modal .content')).toBe('The CSV file could not be written');
    const args = await page.evaluate(() => (window as unknown as TestWindow).__fakeHost.calls.find((c) => c.name === 'plugin:export|save_csv')!.args);
    expect(args['defaultName']).toMatch(/^locators-/);
    const [header, first] = (args['text'] as string).split('\r\n');
    expect(header).toBe('\uFEFFMAC,Model,Version,Scan Channel,IP,DHCP,Subnet Mask,Default Gateway,NAT Address,NAT Heartbeat Interval,Planned Locator,Status,Datetime');
    expect(first!.startsWith("c8:47:80:00:00:01,KR130-S,'=1+1,0,192.168.1.20,YES,")).toBe(true);
  });
});
