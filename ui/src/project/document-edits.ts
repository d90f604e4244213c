// The changes of the document's lists: floors in the project, locators, pictures and dimensions in
// a floor. Every editing path and the history's apply change the lists only through these; the
// stage then draws what the lists say.

import type { Dimension, Floor, Locator, Picture, PlanePoint, ProjectDocument } from './document';
import type { OrderDirection } from './history-items';

/** A floor's element lists and what each holds. */
export interface ElementLists {
  locators: Locator;
  images: Picture;
  dimensions: Dimension;
}
export type ElementList = keyof ElementLists;

function clamp(index: number, length: number): number {
  return Math.max(0, Math.min(index, length));
}

function insertAt<E>(list: E[], element: E, index: number): void {
  list.splice(clamp(index, list.length), 0, element);
}

function removeFrom<E extends { id: string }>(list: E[], id: string): E | undefined {
  const at = list.findIndex((e) => e.id === id);
  return at >= 0 ? list.splice(at, 1)[0] : undefined;
}

function moveWithin<E>(list: E[], element: E, to: number): void {
  const from = list.indexOf(element);
  if (from < 0) return;
  list.splice(from, 1);
  insertAt(list, element, to);
}

/** Gives a floor read from a file the element lists it lacks, so that drawing and editing find them. */
export function ensureElementLists(floor: Floor): void {
  if (!Array.isArray(floor.locators)) floor.locators = [];
  if (!Array.isArray(floor.images)) floor.images = [];
  if (!Array.isArray(floor.dimensions)) floor.dimensions = [];
}

/** Puts the floor into the project's floors at `index` (held within the list). */
export function insertFloor(doc: ProjectDocument, floor: Floor, index: number): void {
  insertAt(doc.floors, floor, index);
}

/** Takes the floor with this id out of the project; answers it, or nothing for an unknown id. */
export function removeFloor(doc: ProjectDocument, floorId: string): Floor | undefined {
  return removeFrom(doc.floors, floorId);
}

/** Puts the floor with this id at `to` in the floor list; false for an unknown id. */
export function moveFloor(doc: ProjectDocument, floorId: string, to: number): boolean {
  const floor = doc.floors.find((f) => f.id === floorId);
  if (floor) moveWithin(doc.floors, floor, to);
  return floor !== undefined;
}

/** The floor to show after the one shown was removed: `then` while it is a floor, else the first. */
export function floorShownAfterRemoval(doc: ProjectDocument, then?: string): Floor | undefined {
  return doc.floors.find((f) => f.id === then) ?? doc.floors[0];
}

/** Puts the element into the floor's list at `index` (held within the list). */
export function insertElement<K extends ElementList>(floor: Floor, list: K, element: ElementLists[K], index: number): void {
  insertAt(floor[list] as ElementLists[K][], element, index);
}

/** Takes the element with this id out of the floor's list; answers it, or nothing when it is not there. */
export function removeElement<K extends ElementList>(floor: Floor, list: K, id: string): ElementLists[K] | undefined {
  return removeFrom(floor[list] as ElementLists[K][], id);
}

/**
 * Where a stacking move sends the picture at `index` of `count` pictures (the list runs from the
 * bottom up); nothing when the move changes nothing.
 */
export function orderTarget(count: number, index: number, direction: OrderDirection): number | undefined {
  const last = count - 1;
  if (index < 0 || index > last) return undefined;
  const to = direction === 'top' ? last : direction === 'bottom' ? 0 : direction === 'up' ? index + 1 : index - 1;
  return to >= 0 && to <= last && to !== index ? to : undefined;
}

/** Moves the picture at `index` in the stacking order; false when the move changes nothing. */
export function orderPicture(floor: Floor, index: number, direction: OrderDirection): boolean {
  const to = orderTarget(floor.images.length, index, direction);
  if (to === undefined) return false;
  moveWithin(floor.images, floor.images[index]!, to);
  return true;
}

/** Puts the picture back at `index` of the floor's pictures (held within the list). */
export function placePicture(floor: Floor, picture: Picture, index: number): void {
  moveWithin(floor.images, picture, index);
}

/** Puts a vertex into a locator's constraint polygon at `index`; false when `index` is outside. */
export function insertVertex(constraint: PlanePoint[], index: number, point: PlanePoint): boolean {
  if (index < 0 || index > constraint.length) return false;
  constraint.splice(index, 0, { x: point.x, y: point.y });
  return true;
}

/** Takes the vertex at `index` out of a constraint polygon; false when there is none. */
export function removeVertex(constraint: PlanePoint[], index: number): boolean {
  if (!constraint[index]) return false;
  constraint.splice(index, 1);
  return true;
}
