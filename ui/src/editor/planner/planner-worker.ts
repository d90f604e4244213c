// The planner's worker: one request in (a coverage or an accuracy target), progress messages and
// one result out. Cancelling ends the worker itself, so nothing of a cancelled run reaches the page.

import { planAccuracy, type AccuracyPlanRequest } from './accuracy-planner';
import { planCoverage, type PlanRequest } from './planner';
import type { PlannerMessage } from './planner-client';

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<PlanRequest | AccuracyPlanRequest>) => void) | null;
  postMessage(message: PlannerMessage): void;
};

scope.onmessage = (event) => {
  let last = 0;
  try {
    const hooks = {
      progress: (done: number) => {
        if (done - last < 0.01) return;
        last = done;
        scope.postMessage({ type: 'progress', done });
      },
    };
    const request = event.data;
    const result = 'accuracy' in request ? planAccuracy(request, hooks) : planCoverage(request, hooks);
    scope.postMessage({ type: 'result', result });
  } catch (e) {
    scope.postMessage({ type: 'error', message: e instanceof Error ? e.message : String(e) });
  }
};
