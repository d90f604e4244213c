// The settable values of each kind of element, by the names history items use for them: how to
// read each from the document and how to write it. Applying values (undo, redo, the property
// editors) goes through these tables only.

import type { Dimension, Floor, Locator, Picture } from './document';
import type { DimensionValues, FloorFields, LocatorValues, PictureValues } from './history-items';

/** One settable value of an element: how to read it and how to write it. */
export interface Field<E, V> {
  get(element: E): unknown;
  set(element: E, value: V): void;
}

export type FieldTable<E, V> = { [K in keyof V]-?: Field<E, NonNullable<V[K]>> };

function plain<E, K extends keyof E>(key: K, absent?: E[K]): Field<E, E[K]> {
  return {
    get: (element) => element[key] ?? absent,
    set: (element, value) => {
      element[key] = value;
    },
  };
}

function nested<E, P extends keyof E, K extends keyof E[P]>(part: P, key: K): Field<E, E[P][K]> {
  return {
    get: (element) => element[part][key],
    set: (element, value) => {
      element[part][key] = value;
    },
  };
}

export const FLOOR_FIELDS: FieldTable<Floor, FloorFields> = {
  name: plain('name'),
  width: plain('width'),
  height: plain('height'),
  originX: nested('origin', 'x'),
  originY: nested('origin', 'y'),
  defaultLocatorHeight: plain('default_locator_height'),
  defaultLocatorAnglesYaw: nested('default_locator_angles', 'yaw'),
  defaultLocatorAnglesPitch: nested('default_locator_angles', 'pitch'),
  defaultLocatorAnglesRoll: nested('default_locator_angles', 'roll'),
};

/** Floor fields whose change moves the grid and the axes. */
export const FLOOR_EXTENT: ReadonlySet<keyof FloorFields> = new Set(['width', 'height', 'originX', 'originY']);

export const LOCATOR_FIELDS: FieldTable<Locator, LocatorValues> = {
  name: plain('name'),
  model: plain('model'),
  mac: plain('mac', ''),
  locked: plain('locked', false),
  x: nested('position', 'x'),
  y: nested('position', 'y'),
  z: nested('position', 'z'),
  yaw: nested('angles', 'yaw'),
  pitch: nested('angles', 'pitch'),
  roll: nested('angles', 'roll'),
};

export const PICTURE_FIELDS: FieldTable<Picture, PictureValues> = {
  name: plain('name'),
  dataUrl: plain('dataUrl'),
  locked: plain('locked', false),
  x: plain('x'),
  y: plain('y'),
  width: plain('width'),
  height: plain('height'),
  scaleX: plain('scaleX', 1),
  scaleY: plain('scaleY', 1),
  rotation: plain('rotation', 0),
};

export const DIMENSION_FIELDS: FieldTable<Dimension, DimensionValues> = {
  points: {
    get: (dimension) => dimension.points,
    set: (dimension, points) => {
      dimension.points = [...points];
    },
  },
  locked: plain('locked', false),
};

function sameValue(a: unknown, b: unknown): boolean {
  if (Array.isArray(a) && Array.isArray(b)) {
    return a.length === b.length && a.every((v, i) => Object.is(v, b[i]));
  }
  return Object.is(a, b);
}

/**
 * Sets each value of the table's members that is present in `values` and differs from the
 * element's; `floorId` and `index` only locate the element and are not in the tables. Answers the
 * members that changed.
 */
export function applyValues<E, V extends object>(
  element: E,
  table: FieldTable<E, V>,
  values: V,
): Set<keyof V> {
  const changed = new Set<keyof V>();
  for (const key of Object.keys(table) as Array<keyof V>) {
    const value = values[key];
    if (value === undefined) continue;
    const field = table[key] as Field<E, unknown>;
    if (sameValue(field.get(element), value)) continue;
    field.set(element, value);
    changed.add(key);
  }
  return changed;
}

/**
 * As `applyValues`, and answers the values the changed members had before, under the same names
 * (empty when nothing changed).
 */
export function recordValues<E, V extends object>(element: E, table: FieldTable<E, V>, values: V): Partial<V> {
  const before: Partial<V> = {};
  for (const key of Object.keys(table) as Array<keyof V>) {
    if (values[key] === undefined) continue;
    before[key] = (table[key] as Field<E, unknown>).get(element) as V[keyof V];
  }
  const changed = applyValues(element, table, values);
  const prev: Partial<V> = {};
  for (const key of changed) prev[key] = before[key];
  return prev;
}
