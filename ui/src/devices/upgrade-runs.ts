// Firmware upgrades as runs: which locators an upgrade went to, what each one's progress texts
// say of its end, and a watchdog per locator, so that a locator that reboots or drops off the link
// mid-way ends as failed instead of staying "in progress". Plain module: no DOM.

/** A locator that reports nothing for this long has stopped upgrading. */
export const NO_PROGRESS_MS = 60_000;

export type UpgradeOutcome = 'upgraded' | 'failed';

/**
 * The end a locator's progress text reports, if any. Locators word these themselves ("Upgrade
 * successful (…), restarting", "Download failed: …", "Upgrade failed"); a text naming neither
 * is progress.
 */
export function upgradeOutcome(text: string): UpgradeOutcome | undefined {
  if (/fail|error/i.test(text)) return 'failed';
  if (/success/i.test(text)) return 'upgraded';
  return undefined;
}

export interface UpgradeSummary {
  total: number;
  upgraded: number;
  failed: number;
  /** The locators that did not upgrade, in the order they were selected. */
  failedMacs: string[];
}

export interface UpgradeRunHost {
  /** A locator went `NO_PROGRESS_MS` without a report. */
  stalled(mac: string): void;
  /** Every locator of the run has ended. */
  finished(summary: UpgradeSummary): void;
}

export class UpgradeRun {
  private readonly outcomes = new Map<string, UpgradeOutcome | undefined>();
  private readonly timers = new Map<string, ReturnType<typeof setTimeout>>();

  constructor(
    readonly macs: readonly string[],
    private readonly host: UpgradeRunHost,
    private readonly noProgressMs = NO_PROGRESS_MS,
  ) {
    for (const mac of macs) this.outcomes.set(mac, undefined);
  }

  /** Whether `mac` belongs to this run and has not ended yet. */
  waitsFor(mac: string): boolean {
    return this.outcomes.has(mac) && this.outcomes.get(mac) === undefined;
  }

  /** The command went out to `mac`: its watchdog starts. */
  sent(mac: string): void {
    this.watch(mac);
  }

  /** `mac` could not be told (no address, a failed step before it). */
  notSent(mac: string): void {
    this.settle(mac, 'failed');
  }

  /** A progress text from `mac`: an end settles it, anything else restarts its watchdog. */
  report(mac: string, text: string): UpgradeOutcome | undefined {
    if (!this.waitsFor(mac)) return undefined;
    const outcome = upgradeOutcome(text);
    if (outcome) this.settle(mac, outcome);
    else this.watch(mac);
    return outcome;
  }

  private watch(mac: string): void {
    clearTimeout(this.timers.get(mac));
    this.timers.set(
      mac,
      setTimeout(() => {
        this.settle(mac, 'failed');
        this.host.stalled(mac);
      }, this.noProgressMs),
    );
  }

  private settle(mac: string, outcome: UpgradeOutcome): void {
    if (!this.waitsFor(mac)) return;
    clearTimeout(this.timers.get(mac));
    this.timers.delete(mac);
    this.outcomes.set(mac, outcome);
    if ([...this.outcomes.values()].some((o) => o === undefined)) return;
    const failedMacs = this.macs.filter((m) => this.outcomes.get(m) === 'failed');
    this.host.finished({ total: this.macs.length, upgraded: this.macs.length - failedMacs.length, failed: failedMacs.length, failedMacs });
  }

  /** Stops every watchdog (the page goes away). */
  dispose(): void {
    for (const timer of this.timers.values()) clearTimeout(timer);
    this.timers.clear();
  }
}

/** The runs in progress; a locator's reports go to the latest run that waits for it. */
export class UpgradeRuns {
  private readonly runs: UpgradeRun[] = [];

  start(macs: readonly string[], host: UpgradeRunHost, noProgressMs = NO_PROGRESS_MS): UpgradeRun {
    // A new upgrade of a locator supersedes an older one still waiting for it.
    for (const run of this.runs) for (const mac of macs) if (run.waitsFor(mac)) run.notSent(mac);
    const run = new UpgradeRun(macs, {
      stalled: host.stalled,
      finished: (summary) => {
        this.runs.splice(this.runs.indexOf(run), 1);
        host.finished(summary);
      },
    }, noProgressMs);
    this.runs.push(run);
    return run;
  }

  report(mac: string, text: string): UpgradeOutcome | undefined {
    const run = [...this.runs].reverse().find((r) => r.waitsFor(mac));
    return run ? run.report(mac, text) : upgradeOutcome(text);
  }

  dispose(): void {
    for (const run of this.runs) run.dispose();
    this.runs.length = 0;
  }
}
