// A whole locator, picture or dimension as the items that remove and re-create it keep it, and the
// element rebuilt from its record. Every place that records such an item builds it here, so that
// a removed element comes back as it was: its constraint, its MAC and lock, and the members this
// version does not know. Records hold copies, so later edits of the element do not reach them.

import type { Dimension, Locator, Picture } from './document';
import type { DimensionRecord, ElementPlace, LocatorRecord, PictureRecord, UnknownMembers } from './history-items';

const copy = <T>(value: T): T => structuredClone(value);

/** The members of `element` that are not in `known`, copied; nothing when there are none. */
function unknownMembers(element: object, known: ReadonlySet<string>): UnknownMembers {
  const others = Object.entries(element).filter(([key]) => !known.has(key));
  return others.length ? { others: copy(Object.fromEntries(others)) } : {};
}

/** The optional members of `from` that are present, copied onto a new object. */
function present<T extends object, K extends keyof T>(from: T, keys: readonly K[]): Partial<Pick<T, K>> {
  const picked: Partial<Pick<T, K>> = {};
  for (const key of keys) if (from[key] !== undefined) picked[key] = copy(from[key]);
  return picked;
}

const LOCATOR_KNOWN: ReadonlySet<string> = new Set(['id', 'name', 'model', 'mac', 'locked', 'position', 'angles', 'constraint']);
const LOCATOR_OPTIONAL = ['mac', 'locked', 'constraint'] as const;

export function locatorRecord(locator: Locator, place: ElementPlace): LocatorRecord {
  return {
    ...place,
    name: locator.name,
    model: locator.model,
    ...present(locator, LOCATOR_OPTIONAL),
    x: locator.position?.x,
    y: locator.position?.y,
    z: locator.position?.z,
    yaw: locator.angles?.yaw,
    pitch: locator.angles?.pitch,
    roll: locator.angles?.roll,
    ...unknownMembers(locator, LOCATOR_KNOWN),
  };
}

export function rebuildLocator(id: string, record: LocatorRecord): Locator {
  return {
    ...copy(record.others ?? {}),
    id,
    name: record.name,
    model: record.model,
    ...present(record, LOCATOR_OPTIONAL),
    position: { x: record.x, y: record.y, z: record.z },
    angles: { yaw: record.yaw, pitch: record.pitch, roll: record.roll },
  };
}

const PICTURE_OPTIONAL = ['locked', 'width', 'height', 'scaleX', 'scaleY', 'rotation'] as const;
const PICTURE_KNOWN: ReadonlySet<string> = new Set(['id', 'name', 'dataUrl', 'x', 'y', ...PICTURE_OPTIONAL]);

export function pictureRecord(picture: Picture, place: ElementPlace): PictureRecord {
  return {
    ...place,
    name: picture.name,
    dataUrl: picture.dataUrl,
    x: picture.x,
    y: picture.y,
    ...present(picture, PICTURE_OPTIONAL),
    ...unknownMembers(picture, PICTURE_KNOWN),
  };
}

export function rebuildPicture(id: string, record: PictureRecord): Picture {
  return {
    ...copy(record.others ?? {}),
    id,
    name: record.name,
    dataUrl: record.dataUrl,
    x: record.x,
    y: record.y,
    ...present(record, PICTURE_OPTIONAL),
  };
}

const DIMENSION_KNOWN: ReadonlySet<string> = new Set(['id', 'name', 'points', 'locked']);

export function dimensionRecord(dimension: Dimension, place: ElementPlace): DimensionRecord {
  return {
    ...place,
    ...present(dimension, ['name', 'locked'] as const),
    points: [...dimension.points],
    ...unknownMembers(dimension, DIMENSION_KNOWN),
  };
}

export function rebuildDimension(id: string, record: DimensionRecord): Dimension {
  return {
    ...copy(record.others ?? {}),
    id,
    name: record.name ?? '',
    points: [...record.points],
    ...present(record, ['locked'] as const),
  };
}
