// History items: what one change of the document was, with enough values to apply it in either
// direction. Items keep the values they were made with; an item that re-creates an element keeps
// that element's lists and values as they were when it was recorded (the recorder copies them).

import type { StoredAccuracySettings } from './accuracy-settings';
import type { Dimension, Locator, Picture, PlanePoint } from './document';

/** Where an element sits: its floor and its index in that floor's list. */
export interface ElementPlace {
  floorId: string;
  index: number;
}

/**
 * The editable values of a floor. The last six stand for `origin.x`, `origin.y`,
 * `default_locator_height` and the three `default_locator_angles`.
 */
export interface FloorFields {
  name?: string;
  width?: number;
  height?: number;
  originX?: number;
  originY?: number;
  defaultLocatorHeight?: number;
  defaultLocatorAnglesYaw?: number;
  defaultLocatorAnglesPitch?: number;
  defaultLocatorAnglesRoll?: number;
}

/** A whole floor as `add-floor` and `rm-floor` keep it. The lists are copies. */
export interface FloorRecord extends FloorFields {
  index: number;
  locators?: Locator[];
  images?: Picture[];
  dimensions?: Dimension[];
  /** The floor's members this version does not know, kept as they were. */
  others?: Record<string, unknown>;
  /** Of an `add-floor`: the floor shown before it was added, shown again when it is undone. */
  shownBefore?: string;
}

/** Locator values: x, y, z stand for `position`, yaw, pitch, roll for `angles`. */
export interface LocatorValues {
  name?: string;
  model?: string;
  mac?: string;
  locked?: boolean;
  x?: number;
  y?: number;
  z?: number;
  yaw?: number;
  pitch?: number;
  roll?: number;
}

export interface PictureValues {
  name?: string;
  dataUrl?: string;
  locked?: boolean;
  x?: number;
  y?: number;
  width?: number;
  height?: number;
  scaleX?: number;
  scaleY?: number;
  rotation?: number;
}

export interface DimensionValues {
  points?: [number, number, number, number];
  locked?: boolean;
}

export type OrderDirection = 'top' | 'up' | 'down' | 'bottom';

/** Values before and after a change; `prev` holds only what changed. */
export interface Change<T> {
  prev: T;
  curr: T;
}

/** Members of an element this version does not know, kept as they were. */
export interface UnknownMembers {
  others?: Record<string, unknown>;
}

/**
 * A whole locator as `add-locator` and `rm-locator` keep it: its members, with `position` as x, y, z
 * and `angles` as yaw, pitch, roll, and its constraint when it has one.
 */
export type LocatorRecord = ElementPlace &
  Omit<Locator, 'id' | 'position' | 'angles'> &
  Locator['position'] &
  Locator['angles'] &
  UnknownMembers;

/** A whole picture as `add-image` and `rm-image` keep it. */
export type PictureRecord = ElementPlace & Omit<Picture, 'id'> & UnknownMembers;

/** A whole dimension as `add-dimension` and `rm-dimension` keep it. */
export type DimensionRecord = ElementPlace & Omit<Dimension, 'id' | 'name'> & Partial<Pick<Dimension, 'name'>> & UnknownMembers;

/** A floor moved in the floor list: its index before the move and after it. */
export interface FloorMove {
  index: number;
  to: number;
}

/** A constraint vertex: `index` is the vertex's place in the polygon, x and y relative to the locator. */
export type VertexRecord = { floorId: string; index: number; x: number; y: number };

/**
 * One recorded change. `id` names the element concerned: the floor, locator, picture or dimension;
 * for constraint items the locator.
 */
export type HistoryItem =
  | { type: 'floor'; id: string; data: Change<FloorFields> }
  | { type: 'add-floor' | 'rm-floor'; id: string; data: FloorRecord }
  | { type: 'locator'; id: string; data: Change<ElementPlace & LocatorValues> }
  | { type: 'add-locator' | 'rm-locator'; id: string; data: LocatorRecord }
  | { type: 'image'; id: string; data: Change<ElementPlace & PictureValues> }
  | { type: 'add-image' | 'rm-image'; id: string; data: PictureRecord }
  | { type: 'order-images'; id: string; data: ElementPlace & { direction: OrderDirection } }
  | { type: 'order-floors'; id: string; data: FloorMove }
  | { type: 'dimension'; id: string; data: Change<ElementPlace & DimensionValues> }
  | { type: 'add-dimension' | 'rm-dimension'; id: string; data: DimensionRecord }
  | { type: 'constraint-point'; id: string; data: Change<VertexRecord> }
  | { type: 'add-constraint-point' | 'rm-constraint-point'; id: string; data: VertexRecord }
  | { type: 'add-constraint' | 'rm-constraint'; id: string; data: { floorId: string; constraint: PlanePoint[] } }
  // The project's `accuracy` member before and after (`id` the project's); absent before it was first set.
  | { type: 'accuracy-settings'; id: string; data: { prev?: StoredAccuracySettings; curr: StoredAccuracySettings } };

export type HistoryItemType = HistoryItem['type'];

/** Items undone and redone together. Never empty. */
export type HistoryEntry = HistoryItem[];
