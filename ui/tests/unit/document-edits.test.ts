// The document's list changes: indexes held within the list, unknown ids changing nothing, and the
// floor shown after a removal.
import { describe, expect, it } from 'vitest';
import type { Dimension, Floor } from '../../src/project/document';
import { floorShownAfterRemoval, insertElement, moveFloor, removeElement, removeFloor } from '../../src/project/document-edits';
import { fixtureDocument } from './fake-stage';

const ids = (list: Array<{ id: string }>) => list.map((e) => e.id).join(' ');
const dimension = (id: string): Dimension => ({ id, name: '', locked: false, points: [0, 0, 1, 0] });

describe('document lists', () => {
  it.each<[number, string]>([
    [0, 'x d1'],
    [1, 'd1 x'],
    [9, 'd1 x'],
    [-1, 'x d1'],
  ])('inserts an element at %i held within the list', (index, order) => {
    const floor = fixtureDocument().floors[0]!;
    insertElement(floor, 'dimensions', dimension('x'), index);
    expect(ids(floor.dimensions)).toBe(order);
  });

  it('removes by id, answers what it removed, and leaves the list alone for an unknown id', () => {
    const floor: Floor = fixtureDocument().floors[0]!;
    expect(removeElement(floor, 'locators', 'zz')).toBeUndefined();
    expect(removeElement(floor, 'locators', 'b')?.id).toBe('b');
    expect(ids(floor.locators)).toBe('a c');
  });

  it('moves and removes floors, and picks the floor to show after a removal', () => {
    const doc = fixtureDocument();
    expect([moveFloor(doc, 'f1', 5), moveFloor(doc, 'zz', 0)]).toEqual([true, false]);
    expect(ids(doc.floors)).toBe('f2 f3 f1');
    expect(removeFloor(doc, 'f2')?.id).toBe('f2');
    expect([floorShownAfterRemoval(doc, 'f1')?.id, floorShownAfterRemoval(doc, 'f2')?.id, floorShownAfterRemoval(doc)?.id]).toEqual(['f1', 'f3', 'f3']);
    removeFloor(doc, 'f3');
    removeFloor(doc, 'f1');
    expect(floorShownAfterRemoval(doc)).toBeUndefined();
  });
});
