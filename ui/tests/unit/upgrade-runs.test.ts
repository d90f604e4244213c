// Firmware upgrade runs with fake time: what progress texts say of the end, the no-progress
// watchdog, a newer upgrade taking a locator over, and the summary once every locator has ended.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { NO_PROGRESS_MS, upgradeOutcome, UpgradeRuns, type UpgradeSummary } from '../../src/devices/upgrade-runs';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('progress texts', () => {
  it.each([
    ['Downloading 40%', undefined],
    ['', undefined],
    ['Upgrade successful (1024 bytes), restarting', 'upgraded'],
    ['Upgrade failed', 'failed'],
    ['Download failed: cannot connect: Connection refused', 'failed'],
    ['ERROR 3', 'failed'],
  ])('%j ends as %s', (text, outcome) => {
    expect(upgradeOutcome(text)).toBe(outcome);
  });
});

describe('upgrade runs', () => {
  function harness() {
    const stalled: string[] = [];
    const summaries: UpgradeSummary[] = [];
    const runs = new UpgradeRuns();
    const start = (macs: string[]) => runs.start(macs, { stalled: (mac) => stalled.push(mac), finished: (s) => summaries.push(s) });
    return { runs, start, stalled, summaries };
  }

  it('fail a locator that reports nothing for 60 s, each report starting the wait again, then sum up', () => {
    const h = harness();
    const run = h.start(['a', 'b', 'c', 'd', 'e']);
    for (const mac of ['a', 'b', 'c', 'd']) run.sent(mac);
    run.notSent('e');
    vi.advanceTimersByTime(NO_PROGRESS_MS - 1);
    h.runs.report('a', 'Downloading 50%');
    h.runs.report('b', 'Upgrade successful (10 bytes), restarting');
    h.runs.report('c', 'Upgrade failed');
    vi.advanceTimersByTime(1);
    expect(h.stalled).toEqual(['d']);
    expect(h.summaries).toEqual([]);
    vi.advanceTimersByTime(NO_PROGRESS_MS - 2);
    h.runs.report('a', 'Upgrade successful (10 bytes), restarting');
    // Reports after the end change nothing.
    h.runs.report('b', 'Upgrade failed');
    vi.advanceTimersByTime(NO_PROGRESS_MS);
    expect(h.stalled).toEqual(['d']);
    expect(h.summaries).toEqual([{ total: 5, upgraded: 2, failed: 3, failedMacs: ['c', 'd', 'e'] }]);
  });

  it('hand a locator to the newer run when it is upgraded again before the first ends', () => {
    const h = harness();
    const first = h.start(['a', 'b']);
    first.sent('a');
    first.sent('b');
    const second = h.start(['b']);
    second.sent('b');
    h.runs.report('b', 'Upgrade successful (10 bytes), restarting');
    h.runs.report('a', 'Upgrade successful (10 bytes), restarting');
    expect(h.summaries).toEqual([
      { total: 1, upgraded: 1, failed: 0, failedMacs: [] },
      { total: 2, upgraded: 1, failed: 1, failedMacs: ['b'] },
    ]);
  });
});
