import { describe, expect, it } from 'vitest';
import { bindingItems, macKey, PlanIndex } from '../../src/devices/plan-binding';
import type { Locator, ProjectDocument } from '../../src/project/document';

const locator = (id: string, model: string, mac?: string): Locator => ({
  id,
  name: id.toUpperCase(),
  model,
  ...(mac === undefined ? {} : { mac }),
  position: { x: 0, y: 0, z: 3 },
  angles: { yaw: 0, pitch: 0, roll: 0 },
});

const floor = (id: string, locators: Locator[]) => ({
  id,
  name: id,
  width: 10,
  height: 10,
  origin: { x: 0, y: 0 },
  default_locator_height: 3,
  default_locator_angles: { yaw: 0, pitch: 0, roll: 0 },
  locators,
  images: [],
  dimensions: [],
});

const plan: ProjectDocument = {
  id: 'p',
  name: 'Site',
  floors: [
    floor('ground', [locator('a', 'KR120-S', 'C8-47-80-00-00-01'), locator('b', 'KR120-S')]),
    floor('upper', [locator('c', 'KR140-XL-S', ''), locator('d', 'KR120-S', 'c8:47:80:00:00:03'), locator('e', 'KR140-XL-S', 'C8478000.0003')]),
  ],
} as ProjectDocument;

describe('plan binding', () => {
  it('compares MACs without case and separators', () => {
    expect(['C8-47-80-00-00-01', 'c8:47:80:00:00:01', 'c847.8000.0001', ' C84780000001 '].map(macKey)).toEqual(
      Array(4).fill('c84780000001'),
    );
    expect(macKey(undefined)).toBe('');
  });

  it('binds rows, marks two planned locators with one MAC as a conflict, and counts both sides', () => {
    const index = new PlanIndex(plan);
    expect(index.binding('c8:47:80:00:00:01').planned.map((l) => l.id)).toEqual(['a']);
    expect(index.binding('C8:47:80:00:00:03')).toMatchObject({ conflict: true, planned: [{ id: 'd' }, { id: 'e' }] });
    expect(index.counts(['c8:47:80:00:00:01', 'c8:47:80:00:00:02'])).toEqual({ bound: 1, notInPlan: 1, unseen: 2 });
    expect(index.counts(['c8:47:80:00:00:01', 'c8:47:80:00:00:03'])).toEqual({ bound: 2, notInPlan: 0, unseen: 0 });
  });

  it("offers the planned locators without a MAC, the row's model first", () => {
    expect(new PlanIndex(plan).candidates('KR140-XL-S').map((l) => l.id)).toEqual(['c', 'b']);
    expect(new PlanIndex(undefined).candidates('KR120-S')).toEqual([]);
  });

  it('binds with one item, and moves a MAC bound elsewhere by clearing it there in the same entry', () => {
    const index = new PlanIndex(plan);
    const [b, c] = [index.planned[1]!, index.planned[2]!];
    expect(bindingItems(index, c, 'c8:47:80:00:00:02')).toEqual([
      { type: 'locator', id: 'c', data: { prev: { floorId: 'upper', index: 0, mac: '' }, curr: { floorId: 'upper', index: 0, mac: 'c8:47:80:00:00:02' } } },
    ]);
    expect(bindingItems(index, b, 'c8:47:80:00:00:01')).toEqual([
      { type: 'locator', id: 'a', data: { prev: { floorId: 'ground', index: 0, mac: 'C8-47-80-00-00-01' }, curr: { floorId: 'ground', index: 0, mac: '' } } },
      { type: 'locator', id: 'b', data: { prev: { floorId: 'ground', index: 1, mac: '' }, curr: { floorId: 'ground', index: 1, mac: 'c8:47:80:00:00:01' } } },
    ]);
  });
});
