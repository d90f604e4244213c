import { describe, expect, it } from 'vitest';
import { AccuracyRaster } from '../../../src/editor/accuracy/accuracy-raster';
import type { LocatorPlacement } from '../../../src/editor/heatmap/boundary';
import { planAccuracy, type AccuracyPlanRequest } from '../../../src/editor/planner/accuracy-planner';
import { plannedLocators, planRequest } from '../../../src/editor/planner/plan-form';
import type { PlanResult } from '../../../src/editor/planner/planner';
import { newProjectDocument } from '../../../src/project/document';

const SETTINGS = { tagHeight: 1.2, angleError: 3, target: 1 };
const floor = { width: 30, height: 20, origin: { x: 10, y: 10 } };
const wholeFloor = [{ x: -10, y: -10 }, { x: 20, y: -10 }, { x: 20, y: 10 }, { x: -10, y: 10 }];

function request(singleFailure: boolean, existing: LocatorPlacement[] = [], extra: Partial<AccuracyPlanRequest> = {}): AccuracyPlanRequest {
  return {
    area: wholeFloor, model: 'KR120-S', height: 3, k: 1, share: 0.95, existing,
    accuracy: { error: SETTINGS.target, singleFailure, tagHeight: SETTINGS.tagHeight, angleError: SETTINGS.angleError, floor },
    ...extra,
  };
}

/** The accuracy view's own shares of the floor with these locators. */
function viewFigures(locators: LocatorPlacement[], singleFailure: boolean) {
  return new AccuracyRaster().render(floor, locators, SETTINGS, singleFailure ? 'single-failure' : 'accuracy')!.figures;
}

const plan = (r: PlanResult) => {
  if (r.kind !== 'plan') throw new Error(`no plan: ${JSON.stringify(r)}`);
  return r;
};

describe('accuracy planner', () => {
  it.each([false, true])('reaches accuracy ≤ 1 m on 95 percent by the view, every locator needed (any one failed: %s)', (singleFailure) => {
    const result = plan(planAccuracy(request(singleFailure)));
    const locators = plannedLocators(result.positions, 'KR120-S', 3);
    const share = (l: LocatorPlacement[]) => {
      const f = viewFigures(l, singleFailure);
      return singleFailure ? f.withinTargetSingleFailure : f.withinTarget;
    };
    expect(share(locators)).toBeGreaterThanOrEqual(0.95);
    expect(result.reached).toBe(share(locators));
    // The fewest it found: without any one of them the target is missed.
    for (let i = 0; i < locators.length; i++) expect(share(locators.filter((_, j) => j !== i))).toBeLessThan(0.95);
    if (singleFailure) expect(locators.length).toBeGreaterThan(plan(planAccuracy(request(false))).positions.length);
  });

  it('counts existing locators: a floor that already meets the target needs none', () => {
    const first = plannedLocators(plan(planAccuracy(request(false))).positions, 'KR120-S', 3);
    const again = plan(planAccuracy(request(false, first)));
    expect(again.positions).toEqual([]);
    expect(again.reached).toBeGreaterThanOrEqual(0.95);
  });

  it('reports a target no locator can reach', () => {
    // With σ = 20° the error straight below one locator 3 m high is 0.89 m: 0.05 m takes some 320
    // locators seeing every point, more than the 49 candidate places of a 6 m square can give and
    // more than a grid of 500 can hold.
    const square = [{ x: 0, y: 0 }, { x: 6, y: 0 }, { x: 6, y: 6 }, { x: 0, y: 6 }];
    const result = planAccuracy({ ...request(false, [], { area: square }), accuracy: { ...request(false).accuracy, error: 0.05, angleError: 20 } });
    expect(result.kind).toBe('unreachable');
  }, 30_000);

  it('is asked for by the dialog values with the project settings', () => {
    const doc = newProjectDocument();
    const values = { area: 'floor' as const, model: 'KR120-S', height: '3', k: 2, share: '95', keepExisting: false, target: 'accuracy' as const, singleFailure: true };
    const made = planRequest(doc.floors[0]!, values, { tagHeight: 0.9, angleError: 2, target: 0.5 });
    expect('accuracy' in made && made.accuracy).toEqual({
      error: 0.5, singleFailure: true, tagHeight: 0.9, angleError: 2, floor: { width: 30, height: 20, origin: { x: 10, y: 10 } },
    });
    expect('accuracy' in planRequest(doc.floors[0]!, { ...values, target: 'coverage' }, SETTINGS)).toBe(false);
  });
});
