// Runs the planner off the page's thread, in a worker made for one run.

import type { PlanRequest, PlanResult } from './planner';

export type PlannerMessage =
  | { type: 'progress'; done: number }
  | { type: 'result'; result: PlanResult }
  | { type: 'error'; message: string };

/** The worker script, served beside the page. */
export const PLANNER_WORKER_URL = 'planner-worker.js';

export class PlanCancelled extends Error {
  override name = 'PlanCancelled';
}

export interface PlannerRun {
  /** The planner's result; rejects with `PlanCancelled` after `cancel`. */
  result: Promise<PlanResult>;
  /** Stops the run at once; its result never arrives. */
  cancel(): void;
}

export function startPlanner(
  request: PlanRequest,
  onProgress: (done: number) => void,
  workerUrl: string | URL = PLANNER_WORKER_URL,
): PlannerRun {
  const worker = new Worker(workerUrl);
  let settle: { resolve(r: PlanResult): void; reject(e: Error): void } | undefined;
  const result = new Promise<PlanResult>((resolve, reject) => (settle = { resolve, reject }));
  const finish = (): void => {
    worker.terminate();
    settle = undefined;
  };
  worker.onmessage = (event: MessageEvent<PlannerMessage>) => {
    const message = event.data;
    if (message.type === 'progress') {
      onProgress(message.done);
    } else if (message.type === 'result') {
      settle?.resolve(message.result);
      finish();
    } else {
      settle?.reject(new Error(message.message));
      finish();
    }
  };
  worker.onerror = (event) => {
    settle?.reject(new Error(event.message || 'the planner stopped'));
    finish();
  };
  worker.postMessage(request);
  return {
    result,
    cancel: () => {
      settle?.reject(new PlanCancelled('cancelled'));
      finish();
    },
  };
}
