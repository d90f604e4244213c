// The property editors' logic without a page: which texts a field accepts, the cards' texts and
// the floor order by dragging, and how a committed change becomes document values and history
// items that undo and redo exactly that change.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Floor } from '../../src/project/document';
import { removeFloor } from '../../src/project/document-edits';
import { applyEditChange } from '../../src/project/edit-changes';
import { floorRecord } from '../../src/project/floor-record';
import { History } from '../../src/project/history';
import { FIELD_FORMS, problemOf, showNumber3, type FieldForm } from '../../src/shell/property-editors/forms';
import { dimensionLengthText, moveOnto, pictureMiddle, pointText } from '../../src/shell/sidebar-lists/card-text';
import { FakeHooks, FakeServices, type FakeStage, fixtureStage } from './fake-stage';

describe('accepted forms', () => {
  const F = FIELD_FORMS;
  it.each<[string, FieldForm, string, string]>([
    ['floor width in whole metres', F.floorWidth, ' 40 ', ''],
    ['floor width with a fraction', F.floorWidth, '12.5', 'Width must be a positive integer'],
    ['floor width of 0', F.floorWidth, '0', 'Width must be a positive integer'],
    ['floor height past the largest floor', F.floorHeight, '2001', 'Height must not exceed 2000 m'],
    ['floor width, empty', F.floorWidth, '', 'Width must be a positive integer'],
    ['default height with a fraction', F.defaultHeight, '2.5', ''],
    ['default height ending in a point', F.defaultHeight, '2.', 'Enter a number'],
    ['default height past 100 m', F.defaultHeight, '100.5', 'Height must be between 0 and 100 m'],
    ['default angle below zero', F.decimal, '-1', 'Enter a number'],
    ['locator X ending in a point', F.position, '-3.', ''],
    ['locator X at 10 km', F.position, '-10000', ''],
    ['locator X of 10⁹', F.position, '1000000000', 'Position must be within 10 km of the origin'],
    ['locator X in words', F.position, 'abc', 'Enter a number'],
    ['locator X as a lone minus', F.position, '-', 'Enter a number'],
    ['locator Z below the floor', F.height, '-3', 'Height must be between 0 and 100 m'],
    ['locator Z of 1000 m', F.height, '1000', 'Height must be between 0 and 100 m'],
    ['locator Z', F.height, '2.75', ''],
    ['multi-locator Z below zero', F.sharedHeight, '-1', 'Enter a number'],
    ['a MAC with colons', F.mac, 'c8:47:80:00:00:0A', ''],
    ['a MAC of hex digits only', F.mac, 'C84780000001', ''],
    ['no MAC', F.mac, '  ', ''],
    ['a MAC "zz"', F.mac, 'zz', 'MAC must be valid'],
    ['a MAC one digit short', F.mac, 'c8:47:80:00:00:0', 'MAC must be valid'],
    ['an empty name', F.name, ' ', 'Name is required'],
    ['a name', F.name, 'Gate', ''],
  ])('%s: %j → %j', (_, form, text, problem) => {
    expect(problemOf(form, text)).toBe(problem);
  });

  it('shows locator and picture numbers to three decimals without trailing zeros', () => {
    expect([1.23456, 20, 0.1 + 0.2, -0.0001, Number.NaN].map(showNumber3)).toEqual(['1.235', '20', '0.3', '0', '']);
  });
});

describe('card texts and the floor order', () => {
  it('writes a dimension as its length and two points, two decimals at most', () => {
    expect(dimensionLengthText([0, 10, 5, 10])).toBe('5m');
    expect(dimensionLengthText([0, 0, 1, 1])).toBe('1.41m');
    expect([pointText(0, 10), pointText(5.256, -1.5)]).toEqual(['0, 10', '5.26, -1.5']);
  });

  it.each([
    ['the first onto the third lands after it', 'a', 'c', ['b', 'c', 'a']],
    ['the third onto the first lands before it', 'c', 'a', ['c', 'a', 'b']],
    ['the second onto the third', 'b', 'c', ['a', 'c', 'b']],
  ])('%s', (_, dragged, target, order) => {
    const floors = ['a', 'b', 'c'].map((id) => ({ id }));
    expect(moveOnto(floors, dragged, target)).toBe(true);
    expect(floors.map((f) => f.id)).toEqual(order);
  });

  it('changes nothing for a drop onto itself or an unknown floor', () => {
    const floors = ['a', 'b'].map((id) => ({ id }));
    expect([moveOnto(floors, 'a', 'a'), moveOnto(floors, 'x', 'a'), moveOnto(floors, 'a', 'x')]).toEqual([false, false, false]);
    expect(floors.map((f) => f.id)).toEqual(['a', 'b']);
  });
});

describe('the middle a picture card centres on', () => {
  it.each([
    ['at the initial scale', { x: 2, y: 3, width: 1000, height: 500, scaleX: 0.02, scaleY: 0.02 }, { x: 12, y: 8 }],
    ['calibrated to 0.05 m per pixel', { x: 2, y: 3, width: 1000, height: 500, scaleX: 0.05, scaleY: 0.05 }, { x: 27, y: 15.5 }],
    ['turned 90° clockwise about its corner', { x: 0, y: 0, width: 100, height: 50, scaleX: 0.1, scaleY: 0.1, rotation: 90 }, { x: -2.5, y: 5 }],
    ['without scales or size yet', { x: 1, y: 1 }, { x: 1, y: 1 }],
  ])('%s', (_, picture, middle) => {
    const got = pictureMiddle(picture);
    expect(got.x).toBeCloseTo(middle.x, 9);
    expect(got.y).toBeCloseTo(middle.y, 9);
  });
});

describe('applying committed changes', () => {
  let stage: FakeStage;
  let history: History;
  const f1 = (): Floor => stage.vtData.floors[0]!;

  beforeEach(() => {
    vi.useFakeTimers();
    stage = fixtureStage();
    history = new History(stage, new FakeHooks(), new FakeServices());
  });
  afterEach(() => vi.useRealTimers());

  /** Applies a change and records its items as one entry. */
  function commit(...change: Parameters<typeof applyEditChange> extends [unknown, ...infer C] ? C : never) {
    const items = applyEditChange(stage, ...change);
    if (items.length) history.push(items);
    vi.advanceTimersByTime(200);
    return items;
  }

  it('records only the floor fields that changed, redraws the grid for a size, and undoes them', async () => {
    const items = commit('floor', { id: 'f1', name: 'Hall', width: 40, height: 20 });
    expect(items).toEqual([
      { type: 'floor', id: 'f1', data: { prev: { name: 'Floor f1', width: 30 }, curr: { name: 'Hall', width: 40, height: 20 } } },
    ]);
    expect(stage.callsOf('updateFloor')).toEqual([['updateFloor', 'f1']]);
    expect(f1()).toMatchObject({ name: 'Hall', width: 40, height: 20 });
    await history.undo();
    expect(f1()).toMatchObject({ name: 'Floor f1', width: 30, height: 20 });
  });

  it.each<[string, () => unknown[]]>([
    ['a floor field', () => commit('floor', { id: 'f1', defaultLocatorHeight: 3, width: 30 })],
    ['a locator position and name', () => commit('locators', 'a', { x: 0, name: 'L a' })],
    ['several locators sharing the value', () => commit('locators', 'a-b-c', { z: 2 })],
    ['a picture position', () => commit('images', 'p0', { x: 0 })],
  ])('records nothing and redraws nothing for a commit of the stored value: %s', (_, run) => {
    expect(run()).toEqual([]);
    expect([stage.callsOf('updateFloor'), stage.callsOf('redrawLocator'), stage.callsOf('redrawImage')]).toEqual([[], [], []]);
    expect(history.dirty()).toBe(false);
  });

  it('records only the locators a shared value changes', () => {
    f1().locators[1]!.position.z = 5;
    expect(commit('locators', 'a-b-c', { z: 5 }).map((i) => i.id)).toEqual(['a', 'c']);
  });

  it('sets the yaw of three locators as one entry of three items, and one undo restores all', async () => {
    f1().locators[1]!.angles.yaw = 45;
    const items = commit('locators', 'a-b-c', { yaw: 90 });
    expect(items.map((i) => [i.id, i.data])).toEqual([
      ['a', { prev: { floorId: 'f1', index: 0, yaw: 0 }, curr: { floorId: 'f1', index: 0, yaw: 90 } }],
      ['b', { prev: { floorId: 'f1', index: 1, yaw: 45 }, curr: { floorId: 'f1', index: 1, yaw: 90 } }],
      ['c', { prev: { floorId: 'f1', index: 2, yaw: 0 }, curr: { floorId: 'f1', index: 2, yaw: 90 } }],
    ]);
    expect(history.items).toHaveLength(1);
    expect(stage.callsOf('redrawLocator').map((c) => c[2])).toEqual(['a', 'b', 'c']);
    await history.undo();
    expect(f1().locators.map((l) => l.angles.yaw)).toEqual([0, 45, 0]);
  });

  it('redraws no locator for a name or MAC, skips ids not on the open floor and ignores a change naming none', () => {
    expect(commit('locators', 'h-b-gone', { mac: 'AA:BB' }).map((i) => i.id)).toEqual(['b']);
    expect(commit('locators', 'b', { name: 'Door' }).map((i) => i.id)).toEqual(['b']);
    expect(stage.callsOf('redrawLocator')).toEqual([]);
    expect(commit('locators', 'h-gone', { locked: true })).toEqual([]);
    expect(stage.vtData.floors[1]!.locators[0]!.locked).toBe(false);
  });

  it('turns a typed picture width into its scale and leaves the height alone', async () => {
    Object.assign(f1().images[0]!, { width: 1000, height: 500, scaleX: 0.02, scaleY: 0.02 });
    const [item] = commit('images', 'p0', { width: 40 });
    expect(item).toEqual({
      type: 'image',
      id: 'p0',
      data: { prev: { floorId: 'f1', index: 0, scaleX: 0.02 }, curr: { floorId: 'f1', index: 0, scaleX: 0.04 } },
    });
    expect(f1().images[0]).toMatchObject({ width: 1000, height: 500, scaleX: 0.04, scaleY: 0.02 });
    expect(commit('images', 'p0', { width: 40, height: 10 })).toEqual([]);
    await history.undo();
    expect(f1().images[0]).toMatchObject({ scaleX: 0.02, scaleY: 0.02 });
  });

  it('orders a picture unless the move would change nothing, and undo puts it back', async () => {
    const ids = () => f1().images.map((p) => p.id);
    for (const [id, direction] of [['p3', 'up'], ['p3', 'top'], ['p0', 'down'], ['p0', 'bottom']] as const) {
      expect(commit('order-images', id, { direction })).toEqual([]);
    }
    expect(ids()).toEqual(['p0', 'p1', 'p2', 'p3']);
    expect(commit('order-images', 'p0', { direction: 'top' })).toEqual([
      { type: 'order-images', id: 'p0', data: { floorId: 'f1', index: 0, direction: 'top' } },
    ]);
    expect(ids()).toEqual(['p1', 'p2', 'p3', 'p0']);
    await history.undo();
    expect(ids()).toEqual(['p0', 'p1', 'p2', 'p3']);
  });
});

describe('deleting a floor', () => {
  afterEach(() => vi.useRealTimers());

  it('brings the whole floor back on undo, members this version does not know included, and removes it again on redo', async () => {
    vi.useFakeTimers();
    const stage = fixtureStage();
    const history = new History(stage, new FakeHooks(), new FakeServices());
    const f2 = stage.vtData.floors[1]!;
    Object.assign(f2, { level: { number: 2 } });
    const item = { type: 'rm-floor' as const, id: 'f2', data: floorRecord(f2, 1) };
    removeFloor(stage.vtData, 'f2');
    await stage.floorRemoved('f2');
    history.push([item]);
    vi.advanceTimersByTime(200);
    // The record is a copy: the floor it came from is gone, its lists with it.
    f2.locators.length = 0;
    await history.undo();
    const back = stage.vtData.floors[1]!;
    expect(stage.vtData.floors.map((f) => f.id)).toEqual(['f1', 'f2', 'f3']);
    expect(back).toMatchObject({ id: 'f2', name: 'Floor f2', origin: { x: 10, y: 10 }, level: { number: 2 } });
    expect([back.locators.map((l) => l.id), back.dimensions.map((d) => d.id)]).toEqual([['h'], ['d2']]);
    await history.redo();
    expect(stage.vtData.floors.map((f) => f.id)).toEqual(['f1', 'f3']);
  });
});
