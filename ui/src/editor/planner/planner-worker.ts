// The planner's worker: one request in, progress messages and one result out. Cancelling ends the
// worker itself, so nothing of a cancelled run reaches the page.

import { planCoverage, type PlanRequest } from './planner';
import type { PlannerMessage } from './planner-client';

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<PlanRequest>) => void) | null;
  postMessage(message: PlannerMessage): void;
};

scope.onmessage = (event) => {
  let last = 0;
  try {
    const result = planCoverage(event.data, {
      progress: (done) => {
        if (done - last < 0.01) return;
        last = done;
        scope.postMessage({ type: 'progress', done });
      },
    });
    scope.postMessage({ type: 'result', result });
  } catch (e) {
    scope.postMessage({ type: 'error', message: e instanceof Error ? e.message : String(e) });
  }
};
