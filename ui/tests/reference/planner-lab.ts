// A page module that runs the coverage planner through its worker client, for the page tests and
// the planner benchmark: progress, cancel, and the longest gap of the page's own timer meanwhile.

import type { LocatorPlacement } from '../../src/editor/heatmap/boundary';
import { startPlanner } from '../../src/editor/planner/planner-client';
import { planCoverage, type PlanRequest, type PlanResult } from '../../src/editor/planner/planner';
import { hexGrid } from './hex-grid';

export interface PlannerRunReport {
  result?: PlanResult;
  error?: string;
  progress: number[];
  milliseconds: number;
  /** The longest gap between ticks of a 5 ms timer on the page while the planner ran. */
  longestStall: number;
  /** Messages that arrived after a cancel. */
  lateMessages: number;
}

async function run(request: PlanRequest, cancelAfterMs?: number, workerUrl?: string): Promise<PlannerRunReport> {
  const progress: number[] = [];
  let longestStall = 0;
  let last = performance.now();
  const timer = setInterval(() => {
    const now = performance.now();
    longestStall = Math.max(longestStall, now - last);
    last = now;
  }, 5);
  const start = performance.now();
  let cancelled = false;
  let lateMessages = 0;
  const planner = startPlanner(
    request,
    (done) => {
      if (cancelled) lateMessages++;
      progress.push(done);
    },
    workerUrl,
  );
  if (cancelAfterMs !== undefined) {
    setTimeout(() => {
      cancelled = true;
      planner.cancel();
    }, cancelAfterMs);
  }
  const report: PlannerRunReport = { progress, milliseconds: 0, longestStall: 0, lateMessages: 0 };
  try {
    report.result = await planner.result;
  } catch (e) {
    report.error = e instanceof Error ? `${e.name}: ${e.message}` : String(e);
  }
  report.milliseconds = performance.now() - start;
  // Give a cancelled worker's messages, if any escaped, the time to arrive.
  await new Promise((resolve) => setTimeout(resolve, 200));
  clearInterval(timer);
  report.longestStall = longestStall;
  report.lateMessages = lateMessages;
  return report;
}

/** Untilted locators at floor positions, as the planner proposes them. */
function locatorsAt(positions: Array<{ x: number; y: number }>, model: string, z: number): LocatorPlacement[] {
  return positions.map((p) => ({ model, position: { x: p.x, y: p.y, z }, angles: { yaw: 0, pitch: 0, roll: 0 } }));
}

/** The planner against the hexagonal grid on one area and target (the planner through its worker). */
async function compare(name: string, request: PlanRequest, workerUrl?: string) {
  const planner = await run(request, undefined, workerUrl);
  const hex = hexGrid(request.area, request.model, request.height, request.k, request.share);
  return { name, planner, hex };
}

const lab = { run, locatorsAt, compare, planCoverage };
export type PlannerLab = typeof lab;
(window as unknown as { __plannerLab: PlannerLab }).__plannerLab = lab;
