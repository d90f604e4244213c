// Changes committed in the property editors, applied to the open project: each writes the values
// that differ into the document, redraws what they move, and answers the history items that record
// it (the caller pushes them as one entry). A committed value equal to the stored one is no edit:
// it gives no item, so visiting a field marks nothing unsaved.

import type { Floor, Locator, Picture } from './document';
import { orderPicture } from './document-edits';
import { FLOOR_FIELDS, LOCATOR_FIELDS, PICTURE_FIELDS, recordValues } from './element-fields';
import type { FloorFields, HistoryItem, LocatorValues, OrderDirection, PictureValues } from './history-items';
import type { StageProject } from './stage';

/** A floor edit: the floor's id and the committed fields. */
export type FloorEdit = FloorFields & { id: string };

/** What one change of the property editors names: its kind, the element id(s) and the values. */
export type EditChange =
  | [kind: 'floor', change: FloorEdit]
  | [kind: 'locators', ids: string, change: LocatorValues]
  | [kind: 'images', ids: string, change: PictureValues]
  | [kind: 'order-images', id: string, change: { direction: OrderDirection }];

/** Floor fields whose change moves the grid, the axes or the defaults drawn with them. */
const FLOOR_REDRAW: ReadonlySet<keyof FloorFields> = new Set([
  'width', 'height', 'originX', 'originY', 'defaultLocatorAnglesYaw', 'defaultLocatorAnglesPitch', 'defaultLocatorAnglesRoll',
]);

const round3 = (value: number): number => Math.round(value * 1000) / 1000;

function pick<V extends object>(values: V, keys: ReadonlyArray<keyof V>): Partial<V> {
  const picked: Partial<V> = {};
  for (const key of keys) if (values[key] !== undefined) picked[key] = values[key];
  return picked;
}

const FLOOR_KEYS = Object.keys(FLOOR_FIELDS) as Array<keyof FloorFields>;

export function applyFloorChange(project: StageProject, change: FloorEdit): HistoryItem[] {
  const floor = project.vtData.floors.find((f) => f.id === change.id);
  if (!floor) return [];
  const curr = pick<FloorFields>(change, FLOOR_KEYS);
  const prev = recordValues(floor, FLOOR_FIELDS, curr);
  if (Object.keys(prev).length === 0) return [];
  if (Object.keys(prev).some((key) => FLOOR_REDRAW.has(key as keyof FloorFields))) project.updateFloor(floor);
  return [{ type: 'floor', id: floor.id, data: { prev, curr } }];
}

/**
 * The elements of the open floor named by `ids` (several joined with "-"), in the order named;
 * ids no longer there are skipped. An id that itself holds "-" is found whole.
 */
function elementsNamed<E extends { id: string }>(list: readonly E[], ids: string): E[] {
  const whole = list.find((e) => e.id === ids);
  if (whole) return [whole];
  return ids.split('-').flatMap((id) => list.filter((e) => e.id === id));
}

function shownFloor(project: StageProject): Floor | undefined {
  const floor = project.floor;
  return floor && project.vtData.floors.includes(floor) ? floor : undefined;
}

const LOCATOR_KEYS = Object.keys(LOCATOR_FIELDS) as Array<keyof LocatorValues>;

export function applyLocatorChange(project: StageProject, ids: string, change: LocatorValues): HistoryItem[] {
  const floor = shownFloor(project);
  if (!floor || !Array.isArray(floor.locators)) return [];
  const values = pick(change, LOCATOR_KEYS);
  return elementsNamed<Locator>(floor.locators, ids).flatMap((locator): HistoryItem[] => {
    const place = { floorId: floor.id, index: floor.locators.indexOf(locator) };
    const prev = recordValues(locator, LOCATOR_FIELDS, values);
    if (Object.keys(prev).length === 0) return [];
    if (Object.keys(prev).some((key) => key !== 'name' && key !== 'mac')) project.redrawLocator(floor, locator);
    return [{ type: 'locator', id: locator.id, data: { prev: { ...place, ...prev }, curr: { ...place, ...values } } }];
  });
}

const PICTURE_KEYS: Array<keyof PictureValues> = ['name', 'x', 'y', 'rotation', 'locked'];

/**
 * The picture's values for a change: its own fields as given, and a shown size (metres) turned
 * into the scale that gives it. A size that equals the one shown (to the shown three decimals), or
 * that no scale can give, changes nothing.
 */
function pictureValues(picture: Picture, change: PictureValues): PictureValues {
  const values = pick(change, PICTURE_KEYS);
  const scaleFor = (shown: number | undefined, size: number | undefined, scale: number | undefined): number | undefined => {
    if (shown === undefined || !Number.isFinite(shown) || !size || !Number.isFinite(size)) return undefined;
    const current = scale ?? 1;
    if (round3(size * current) === round3(shown) || size * current === shown) return undefined;
    return shown / size;
  };
  const scaleX = scaleFor(change.width, picture.width, picture.scaleX);
  const scaleY = scaleFor(change.height, picture.height, picture.scaleY);
  if (scaleX !== undefined) values.scaleX = scaleX;
  if (scaleY !== undefined) values.scaleY = scaleY;
  return values;
}

export function applyPictureChange(project: StageProject, ids: string, change: PictureValues): HistoryItem[] {
  const floor = shownFloor(project);
  if (!floor || !Array.isArray(floor.images)) return [];
  return elementsNamed<Picture>(floor.images, ids).flatMap((picture): HistoryItem[] => {
    const place = { floorId: floor.id, index: floor.images.indexOf(picture) };
    const values = pictureValues(picture, change);
    const prev = recordValues(picture, PICTURE_FIELDS, values);
    if (Object.keys(prev).length === 0) return [];
    if (Object.keys(prev).some((key) => key !== 'name')) project.redrawImage(floor, picture);
    return [{ type: 'image', id: picture.id, data: { prev: { ...place, ...prev }, curr: { ...place, ...values } } }];
  });
}

/** Moves a picture of the open floor in the stacking order; a move that changes nothing records nothing. */
export function applyOrderChange(project: StageProject, id: string, direction: OrderDirection): HistoryItem[] {
  const floor = shownFloor(project);
  const images = floor?.images;
  if (!floor || !Array.isArray(images)) return [];
  const index = images.findIndex((p) => p.id === id);
  if (index < 0) return [];
  if (!orderPicture(floor, index, direction)) return [];
  project.picturesReordered(floor);
  return [{ type: 'order-images', id, data: { floorId: floor.id, index, direction } }];
}

/** Applies one change and answers the items to push (none when nothing it names is there). */
export function applyEditChange(project: StageProject, ...change: EditChange): HistoryItem[] {
  switch (change[0]) {
    case 'floor':
      return applyFloorChange(project, change[1]);
    case 'locators':
      return applyLocatorChange(project, change[1], change[2]);
    case 'images':
      return applyPictureChange(project, change[1], change[2]);
    case 'order-images':
      return applyOrderChange(project, change[1], change[2].direction);
  }
}
