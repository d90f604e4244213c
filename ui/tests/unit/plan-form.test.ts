// The coverage-plan dialog's values: checks, the request made for a floor, the locators a plan adds.

import { describe, expect, it } from 'vitest';
import type { Floor, Locator } from '../../src/project/document';
import { checkPlanField, plannedLocators, planRequest, replacedLocators, type PlanFormValues } from '../../src/editor/planner/plan-form';

const locator = (x: number, extra: Partial<Locator> = {}): Locator => ({
  id: `l${x}`, name: 'L', model: 'KR120-S', position: { x, y: 0, z: 3 }, angles: { yaw: 10, pitch: 0, roll: 0 }, ...extra,
});

const floor = { width: 30, height: 20, origin: { x: 10, y: 5 }, locators: [locator(0, { constraint: [{ x: 0, y: 0 }, { x: 1, y: 0 }, { x: 0, y: 1 }] }), locator(4)] } as unknown as Floor;

const values = (change: Partial<PlanFormValues> = {}): PlanFormValues => ({
  area: 'floor', model: 'KR120-S', height: ' 2.5 ', k: 2, share: '95', keepExisting: true, ...change,
});

describe('the plan form', () => {
  it.each([
    ['height', '3', ''],
    ['height', '0.5', ''],
    ['height', '0', 'Height must be a positive number'],
    ['height', '-1', 'Height must be a positive number'],
    ['height', '3m', 'Height must be a positive number'],
    ['height', '2001', 'Height must be a positive number'],
    ['share', '1', ''],
    ['share', '100', ''],
    ['share', '0', 'Share must be between 1 and 100 %'],
    ['share', '100.5', 'Share must be between 1 and 100 %'],
    ['share', '', 'Share must be between 1 and 100 %'],
  ] as const)('%s %j → %j', (field, value, key) => {
    expect(checkPlanField(field, value)).toBe(key);
  });

  it('asks for the whole floor or the dragged rectangle, with the existing locators only when they count', () => {
    const whole = planRequest(floor, values());
    expect(whole).toMatchObject({ model: 'KR120-S', height: 2.5, k: 2, share: 0.95 });
    expect(whole.area).toEqual([{ x: -10, y: -5 }, { x: 20, y: -5 }, { x: 20, y: 15 }, { x: -10, y: 15 }]);
    expect(whole.existing).toHaveLength(2);
    expect(whole.existing[0]!.constraint).toHaveLength(3);
    // The request holds copies: the planner's worker never sees the document.
    expect(whole.existing[0]!.position).not.toBe(floor.locators[0]!.position);

    const dragged = planRequest(floor, values({ area: { from: { x: 4, y: 1 }, to: { x: -2, y: 3 } }, keepExisting: false }));
    expect(dragged.area).toEqual([{ x: -2, y: 1 }, { x: 4, y: 1 }, { x: 4, y: 3 }, { x: -2, y: 3 }]);
    expect(dragged.existing).toEqual([]);
  });

  it('replaces the locators of the area only when they do not count, and keeps new ones apart from those that stay', () => {
    const rectangle = { area: { from: { x: 3, y: -1 }, to: { x: 6, y: 1 } } } as const;
    expect(replacedLocators(floor, values(rectangle))).toEqual([]);
    expect(planRequest(floor, values(rectangle)).standing).toEqual([{ x: 0, y: 0 }, { x: 4, y: 0 }]);
    const unticked = values({ ...rectangle, keepExisting: false });
    expect(replacedLocators(floor, unticked).map((l) => l.id)).toEqual(['l4']);
    expect(planRequest(floor, unticked).standing).toEqual([{ x: 0, y: 0 }]);
    expect(replacedLocators(floor, values({ keepExisting: false })).map((l) => l.id)).toEqual(['l0', 'l4']);
  });

  it('adds untilted locators of the model at the height, with ids of their own', () => {
    const added = plannedLocators([{ x: 1.23456, y: -2 }, { x: 0, y: 0 }], 'KR120-S', 3);
    expect(added.map(({ id: _, ...rest }) => rest)).toEqual([
      { name: 'KR120-S', model: 'KR120-S', mac: '', locked: false, position: { x: 1.235, y: -2, z: 3 }, angles: { yaw: 0, pitch: 0, roll: 0 } },
      { name: 'KR120-S', model: 'KR120-S', mac: '', locked: false, position: { x: 0, y: 0, z: 3 }, angles: { yaw: 0, pitch: 0, roll: 0 } },
    ]);
    expect(added[0]!.id).not.toBe(added[1]!.id);
  });
});
