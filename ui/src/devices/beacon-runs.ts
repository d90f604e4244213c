// Beacon operation runs: the selected beacons grouped by their channel, each group sent its steps
// through one broadcast per step, and each beacon's answer matched to the step it waits for. The
// page shows the statuses; this module keeps no DOM.

import { atScanForOperation, textBytes } from './at-text';
import type { BeaconAnswer } from './beacon-report';
import { BeaconOps, BEACON_FLAG_HEIGHT_OR_DATA, BEACON_OP_HEIGHT, BEACON_STEP_TARGETS } from './beacon-ops';

export const STEP_TIMEOUT_MS = 10_000;
export const HEIGHT_ATTEMPT_MS = 5000;
export const HEIGHT_ATTEMPTS = 3;

export type BeaconStatus = 'In queue' | 'Sending command' | 'Timeout' | 'Success' | 'Failed' | { step: number; total: number };

export interface SelectedBeacon {
  mac: string;
  /** The row's Channel text. */
  channel: string;
}

export interface BeaconGroup {
  channel: string;
  macs: string[];
}

export interface BeaconRunHost {
  broadcast(data: Uint8Array): Promise<void>;
  /** Marks an operation step, so that scan polling holds its broadcasts for a while. */
  markStep(): void;
  /** Shows a status in the beacon's row; false when the beacon has no row. */
  setStatus(mac: string, status: BeaconStatus): boolean;
}

export interface BeaconOperationData {
  type: number;
  flag: number;
  data: Uint8Array;
}

/**
 * The distinct channels of the selection in order of first appearance, each with its beacons in
 * selection order; a channel with more beacons than one step can name is split into groups of
 * that many, run one after another.
 */
export function groupByChannel(selection: readonly SelectedBeacon[], perGroup = BEACON_STEP_TARGETS): BeaconGroup[] {
  const groups = new Map<string, string[]>();
  for (const { mac, channel } of selection) {
    const macs = groups.get(channel) ?? [];
    macs.push(mac);
    groups.set(channel, macs);
  }
  return [...groups].flatMap(([channel, macs]) =>
    Array.from({ length: Math.ceil(macs.length / perGroup) }, (_, k) => ({ channel, macs: macs.slice(k * perGroup, (k + 1) * perGroup) })),
  );
}

export class BeaconRuns {
  readonly ops = new BeaconOps();
  /** Steps that timed out, by beacon: a late answer to an operation's last step still shows its result. */
  private readonly late = new Map<string, { id: number; total: number; current: number }>();

  constructor(private readonly host: BeaconRunHost) {}

  /** An answer from a report: ends the step the beacon waits for when id and chunk match it. */
  handleAnswer(mac: string, answer: BeaconAnswer): void {
    const pending = this.ops.pendingBeaconOps.get(mac);
    if (!pending || pending.id !== answer.id || pending.current !== answer.chunk) {
      this.lateAnswer(mac, answer);
      return;
    }
    this.late.delete(mac);
    this.ops.pendingBeaconOps.delete(mac);
    const n = answer.chunk + 1;
    const status: BeaconStatus =
      answer.error !== 0 ? 'Failed' : n === pending.total ? 'Success' : { step: n, total: pending.total };
    if (this.host.setStatus(mac, status)) pending.resolve(answer.error);
  }

  /**
   * Configuration and custom data: every group in order, step by step; a beacon that fails or
   * stays silent takes no further steps. Resolves false when a broadcast failed and the run stopped.
   */
  async runChunked(groups: readonly BeaconGroup[], op: BeaconOperationData, stepTimeoutMs = STEP_TIMEOUT_MS): Promise<boolean> {
    for (const group of groups) {
      const channel = this.groupChannel(group);
      if (channel === undefined) continue;
      for (const mac of group.macs) this.host.setStatus(mac, 'Sending command');
      const frames = this.ops.buildBeaconOpFrames({ ...op, channel, macs: group.macs });
      const id = this.ops.currentBeaconOpId;
      let inPlay = group.macs;
      for (const [k, frame] of frames.entries()) {
        if (inPlay.length === 0) break;
        this.host.markStep();
        if (!(await this.send(textBytes(atScanForOperation(channel))))) return false;
        const step = this.await(inPlay, id, frames.length, k, stepTimeoutMs);
        if (!(await this.send(frame.toBuffer()))) return false;
        inPlay = await step();
      }
    }
    return true;
  }

  /** Height: one step per group, sent up to three times to the beacons that have not answered. */
  async runHeight(groups: readonly BeaconGroup[], data: Uint8Array, attemptMs = HEIGHT_ATTEMPT_MS): Promise<boolean> {
    for (const group of groups) {
      const channel = this.groupChannel(group);
      if (channel === undefined) continue;
      for (const mac of group.macs) this.host.setStatus(mac, 'Sending command');
      this.host.markStep();
      if (!(await this.send(textBytes(atScanForOperation(channel))))) return false;
      const [frame] = this.ops.buildBeaconOpFrames({
        type: BEACON_OP_HEIGHT,
        channel,
        macs: group.macs,
        flag: BEACON_FLAG_HEIGHT_OR_DATA,
        data,
      });
      const id = this.ops.currentBeaconOpId;
      let waiting = group.macs;
      for (let attempt = 0; attempt < HEIGHT_ATTEMPTS && waiting.length > 0; attempt++) {
        const answered = new Set<string>();
        const step = this.await(waiting, id, 1, 0, attemptMs, answered, false);
        if (!(await this.send(frame!.toBuffer()))) return false;
        await step();
        waiting = waiting.filter((mac) => !answered.has(mac));
      }
      for (const mac of waiting) this.timeOut(mac, id, 1, 0);
    }
    return true;
  }

  /** The group's channel in MHz; a group without a known channel cannot be reached and fails at once. */
  private groupChannel(group: BeaconGroup): number | undefined {
    const channel = Number(group.channel);
    if (group.channel !== '' && Number.isInteger(channel)) return channel;
    for (const mac of group.macs) this.host.setStatus(mac, 'Failed');
    return undefined;
  }

  private async send(data: Uint8Array): Promise<boolean> {
    try {
      await this.host.broadcast(data);
      return true;
    } catch {
      return false;
    }
  }

  /**
   * Puts a pending entry for each beacon; the returned wait ends when all have answered or the
   * time is up, and gives the beacons that succeeded. Silent ones get "Timeout" unless the caller
   * tries again.
   */
  private await(
    macs: readonly string[],
    id: number,
    total: number,
    current: number,
    timeoutMs: number,
    answered = new Set<string>(),
    timeOutSilent = true,
  ): () => Promise<string[]> {
    const succeeded: string[] = [];
    let done: () => void = () => undefined;
    const complete = new Promise<void>((resolve) => (done = resolve));
    for (const mac of macs) {
      this.ops.pendingBeaconOps.set(mac, {
        id,
        total,
        current,
        resolve: (error) => {
          answered.add(mac);
          if (error === 0) succeeded.push(mac);
          if (answered.size === macs.length) done();
        },
      });
    }
    return async () => {
      let timer: ReturnType<typeof setTimeout> | undefined;
      await Promise.race([complete, new Promise<void>((resolve) => (timer = setTimeout(resolve, timeoutMs)))]);
      clearTimeout(timer);
      for (const mac of macs) if (!answered.has(mac) && timeOutSilent) this.timeOut(mac, id, total, current);
      return macs.filter((mac) => succeeded.includes(mac));
    };
  }

  /**
   * "Timeout" in the row. The beacon takes no further steps; should it answer the step late, and
   * the step was the operation's last, the row shows what it answered.
   */
  private timeOut(mac: string, id: number, total: number, current: number): void {
    if (this.ops.pendingBeaconOps.get(mac)?.id === id) this.ops.pendingBeaconOps.delete(mac);
    this.late.set(mac, { id, total, current });
    this.host.setStatus(mac, 'Timeout');
  }

  private lateAnswer(mac: string, answer: BeaconAnswer): void {
    const step = this.late.get(mac);
    if (!step || step.id !== answer.id || step.current !== answer.chunk || answer.chunk + 1 !== step.total) return;
    this.late.delete(mac);
    this.host.setStatus(mac, answer.error === 0 ? 'Success' : 'Failed');
  }
}
