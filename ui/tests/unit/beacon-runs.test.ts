// Beacon operation runs with fake time: groups in order, step counters, failures and silence
// ending a beacon's run, height attempts, and a failed broadcast stopping the run.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { decodeText } from '../../src/devices/at-text';
import { BEACON_FLAG_HEIGHT_OR_DATA, BEACON_OP_CUSTOM_DATA } from '../../src/devices/beacon-ops';
import { BeaconRuns, groupByChannel, type BeaconStatus } from '../../src/devices/beacon-runs';
import { DeviceFrame } from '../../src/devices/frame';

const A = 'c8:47:80:00:00:0a';
const B = 'c8:47:80:00:00:0b';
const C = 'c8:47:80:00:00:0c';

/** Records what the run sends and shows; `answers` says how each beacon answers each step it hears. */
function harness(answers: Record<string, (chunk: number) => number | undefined> = {}, failAt = Infinity) {
  const sent: string[] = [];
  const statuses: Record<string, string[]> = {};
  let marks = 0;
  const runs: BeaconRuns = new BeaconRuns({
    broadcast: async (data) => {
      if (sent.length >= failAt) throw new Error('UDP link is not bound');
      const frame = DeviceFrame.fromBuffer(data);
      if (!frame) {
        sent.push(decodeText(data));
        return;
      }
      const [id, chunk] = [frame.data[17]!, frame.data[18]!];
      sent.push(`step ${chunk + 1}/${frame.data[19]}`);
      const count = frame.data[25 + frame.data[16]! - 8]!;
      const macs = Array.from({ length: count }, (_, i) => {
        const at = 26 + frame.data[16]! - 8 + 6 * i;
        return Array.from(frame.data.subarray(at, at + 6), (b) => b.toString(16).padStart(2, '0')).join(':');
      });
      for (const mac of macs) {
        const error = answers[mac]?.(chunk);
        if (error !== undefined) setTimeout(() => runs.handleAnswer(mac, { id, chunk, error }), 100);
      }
    },
    markStep: () => marks++,
    setStatus: (mac: string, status: BeaconStatus) => {
      (statuses[mac] ??= []).push(typeof status === 'string' ? status : `${status.step}/${status.total}`);
      return true;
    },
  });
  return { runs, sent, statuses, marks: () => marks };
}

const data450 = { type: BEACON_OP_CUSTOM_DATA, flag: BEACON_FLAG_HEIGHT_OR_DATA, data: new Uint8Array(450) };

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('chunked runs', () => {
  it('group by channel in order of first appearance', () => {
    expect(groupByChannel([{ mac: A, channel: '2402' }, { mac: C, channel: '2480' }, { mac: B, channel: '2402' }])).toEqual([
      { channel: '2402', macs: [A, B] },
      { channel: '2480', macs: [C] },
    ]);
  });

  it('count steps to Success, and send each group after its scan command', async () => {
    const h = harness({ [A]: () => 0, [B]: () => 0, [C]: () => 0 });
    const done = h.runs.runChunked(groupByChannel([{ mac: A, channel: '2402' }, { mac: B, channel: '2402' }, { mac: C, channel: '2480' }]), data450);
    await vi.runAllTimersAsync();
    expect(await done).toBe(true);
    expect(h.sent).toEqual([
      'AT+BLESCAN_START=3', 'step 1/3', 'AT+BLESCAN_START=3', 'step 2/3', 'AT+BLESCAN_START=3', 'step 3/3',
      'AT+BLESCAN_START=81', 'step 1/3', 'AT+BLESCAN_START=81', 'step 2/3', 'AT+BLESCAN_START=81', 'step 3/3',
    ]);
    expect(h.statuses[A]).toEqual(['Sending command', '1/3', '2/3', 'Success']);
    expect(h.marks()).toBe(6);
    expect(h.runs.ops.pendingBeaconOps.size).toBe(0);
  });

  it('split a channel of more beacons than one step names into steps of at most 255', async () => {
    const macs = Array.from({ length: 600 }, (_, i) => `d4:00:10:00:${(i >> 8).toString(16).padStart(2, '0')}:${(i & 255).toString(16).padStart(2, '0')}`);
    const h = harness(Object.fromEntries(macs.map((mac) => [mac, () => 0])));
    const groups = groupByChannel(macs.map((mac) => ({ mac, channel: '2402' })));
    expect(groups.map((g) => g.macs.length)).toEqual([255, 255, 90]);
    const done = h.runs.runChunked(groups, { ...data450, data: new Uint8Array(4) });
    await vi.runAllTimersAsync();
    expect(await done).toBe(true);
    expect(h.sent.filter((s) => s.startsWith('step'))).toHaveLength(3);
    expect(macs.filter((mac) => h.statuses[mac]?.at(-1) !== 'Success')).toEqual([]);
  });

  it('leave a late answer to an earlier step alone: the run went on without the beacon', async () => {
    const h = harness({ [A]: (k) => (k === 0 ? undefined : 0) });
    const done = h.runs.runChunked([{ channel: '2402', macs: [A] }], data450, 10_000);
    await vi.advanceTimersByTimeAsync(0);
    const id = h.runs.ops.currentBeaconOpId;
    await vi.runAllTimersAsync();
    await done;
    h.runs.handleAnswer(A, { id, chunk: 0, error: 0 });
    expect(h.statuses[A]).toEqual(['Sending command', 'Timeout']);
  });

  it('end a beacon on an error or silence; the others go on', async () => {
    const h = harness({ [A]: () => 0, [B]: (k) => (k === 1 ? 7 : 0), [C]: (k) => (k === 0 ? 0 : undefined) });
    const done = h.runs.runChunked([{ channel: '2426', macs: [A, B, C] }], data450, 10_000);
    await vi.runAllTimersAsync();
    await done;
    expect(h.statuses[A]).toEqual(['Sending command', '1/3', '2/3', 'Success']);
    expect(h.statuses[B]).toEqual(['Sending command', '1/3', 'Failed']);
    expect(h.statuses[C]).toEqual(['Sending command', '1/3', 'Timeout']);
  });

  it('ignore answers to another operation or chunk; a late answer to the last step still shows', async () => {
    const h = harness({});
    const done = h.runs.runChunked([{ channel: '2402', macs: [A] }], { ...data450, data: new Uint8Array(10) }, 10_000);
    await vi.advanceTimersByTimeAsync(0);
    const id = h.runs.ops.currentBeaconOpId;
    h.runs.handleAnswer(A, { id: (id + 1) % 256, chunk: 0, error: 0 });
    h.runs.handleAnswer(A, { id, chunk: 1, error: 0 });
    await vi.advanceTimersByTimeAsync(10_000);
    await done;
    h.runs.handleAnswer(A, { id, chunk: 0, error: 0 });
    h.runs.handleAnswer(A, { id, chunk: 0, error: 3 });
    expect(h.statuses[A]).toEqual(['Sending command', 'Timeout', 'Success']);
  });

  it('stop when a broadcast fails, leaving the rows as they were', async () => {
    const h = harness({ [A]: () => 0 }, 3);
    const done = h.runs.runChunked([{ channel: '2402', macs: [A] }, { channel: '2480', macs: [B] }], data450);
    await vi.runAllTimersAsync();
    expect(await done).toBe(false);
    expect(h.sent).toEqual(['AT+BLESCAN_START=3', 'step 1/3', 'AT+BLESCAN_START=3']);
    expect(h.statuses[A]).toEqual(['Sending command', '1/3']);
    expect(h.statuses[B]).toBeUndefined();
  });

  it('fail a group without a known channel at once and send nothing for it', async () => {
    const h = harness({ [A]: () => 0 });
    const done = h.runs.runChunked([{ channel: '', macs: [A] }], data450);
    await vi.runAllTimersAsync();
    await done;
    expect(h.sent).toEqual([]);
    expect(h.statuses[A]).toEqual(['Failed']);
  });
});

describe('height runs', () => {
  it('try silent beacons up to three times, 5 s each, then time them out', async () => {
    let heardB = 0;
    const h = harness({ [A]: () => 0, [B]: () => (++heardB === 2 ? 0 : undefined), [C]: () => undefined });
    const done = h.runs.runHeight([{ channel: '2402', macs: [A, B, C] }], Uint8Array.of(0, 15));
    await vi.advanceTimersByTimeAsync(14_999);
    expect(h.statuses[C]).toEqual(['Sending command']);
    await vi.advanceTimersByTimeAsync(1);
    await done;
    expect(h.sent).toEqual(['AT+BLESCAN_START=3', 'step 1/1', 'step 1/1', 'step 1/1']);
    expect(h.statuses).toEqual({
      [A]: ['Sending command', 'Success'],
      [B]: ['Sending command', 'Success'],
      [C]: ['Sending command', 'Timeout'],
    });
  });

  it('end after the first attempt when every beacon answers', async () => {
    const h = harness({ [A]: () => 0 });
    const done = h.runs.runHeight([{ channel: '2480', macs: [A] }], Uint8Array.of(0, 15));
    await vi.advanceTimersByTimeAsync(200);
    expect(await done).toBe(true);
    expect(h.sent).toEqual(['AT+BLESCAN_START=81', 'step 1/1']);
    expect(h.statuses[A]).toEqual(['Sending command', 'Success']);
  });
});
