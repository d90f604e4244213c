// The records that remove and re-create elements: an element rebuilt from its record is the element
// it was, whatever members it carries, and the record is a copy that later edits do not reach.
import { describe, expect, it } from 'vitest';
import type { Dimension, Locator, Picture } from '../../src/project/document';
import {
  dimensionRecord,
  locatorRecord,
  pictureRecord,
  rebuildDimension,
  rebuildLocator,
  rebuildPicture,
} from '../../src/project/element-records';

const place = { floorId: 'f1', index: 2 };

const locator: Locator = {
  id: 'l1', name: 'Gate', model: 'KR140-XL-S', mac: 'c8:47:80:00:00:01', locked: true,
  position: { x: 1.5, y: -2, z: 3 }, angles: { yaw: 30, pitch: 10, roll: -5 },
  constraint: [{ x: -1, y: -1 }, { x: 1, y: -1 }, { x: 0, y: 2 }],
  ...({ vendor: { shelf: 4 } } as object),
};
const bare: Locator = { id: 'l2', name: 'n', model: 'm', position: { x: 0, y: 0, z: 0 }, angles: { yaw: 0, pitch: 0, roll: 0 } };
const picture: Picture = {
  id: 'p1', name: 'Plan', dataUrl: 'data:;base64,AAAA', locked: true, x: 2, y: 3,
  width: 1000, height: 500, scaleX: 0.0481, scaleY: 0.0482, rotation: 15, ...({ source: 'scan' } as object),
};
const dimension: Dimension = { id: 'd1', name: 'Untitled Dimension', points: [0, 10, 5, 10], locked: false, ...({ colour: 'red' } as object) };

describe('element records', () => {
  it.each([
    ['a locator with constraint, MAC, lock and an unknown member', () => rebuildLocator('l1', locatorRecord(locator, place)), locator],
    ['a locator without its optional members', () => rebuildLocator('l2', locatorRecord(bare, place)), bare],
    ['a calibrated, rotated, locked picture with an unknown member', () => rebuildPicture('p1', pictureRecord(picture, place)), picture],
    ['a named dimension with an unknown member', () => rebuildDimension('d1', dimensionRecord(dimension, place)), dimension],
  ])('%s comes back as it was', (_, rebuilt, original) => {
    expect(rebuilt()).toStrictEqual(original);
  });

  it('records where the element was and keeps copies that later edits do not reach', () => {
    const edited = structuredClone(locator);
    const record = locatorRecord(edited, place);
    expect(record).toMatchObject({ floorId: 'f1', index: 2, x: 1.5, yaw: 30, mac: locator.mac, locked: true });
    edited.constraint![0]!.x = 99;
    (edited as unknown as { vendor: { shelf: number } }).vendor.shelf = 9;
    const first = rebuildLocator('l1', record);
    expect(first).toStrictEqual(locator);
    first.constraint![1]!.y = 42;
    expect(rebuildLocator('l1', record)).toStrictEqual(locator);
  });
});
