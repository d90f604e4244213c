// Applying one history item to the open project, forwards (redo) or backwards (undo). Change
// items set their values on the document and redraw the element; insert and remove items change
// the document's lists (`document-edits`) and then tell the stage to draw the change.
//
// Floors are found by id in the document. Other elements are found by id in the floor the item
// names, and only when that floor has been drawn since the project was made; otherwise the item
// is skipped. A hidden floor's data and drawing change without the stage switching floors.

import { putAccuracySettings } from './accuracy-settings';
import type { Floor, Locator, Picture, PlanePoint } from './document';
import type {
  DimensionRecord,
  DimensionValues,
  ElementPlace,
  FloorFields,
  FloorRecord,
  HistoryItem,
  LocatorRecord,
  LocatorValues,
  OrderDirection,
  PictureRecord,
  PictureValues,
  VertexRecord,
} from './history-items';
import { rebuildFloor } from './floor-record';
import { rebuildDimension, rebuildLocator, rebuildPicture } from './element-records';
import {
  insertElement,
  insertFloor,
  insertVertex,
  moveFloor,
  orderPicture,
  placePicture,
  removeElement,
  removeFloor,
  removeVertex,
} from './document-edits';
import { applyValues, DIMENSION_FIELDS, FLOOR_EXTENT, FLOOR_FIELDS, LOCATOR_FIELDS, PICTURE_FIELDS } from './element-fields';
import type { HistoryHooks, StageProject } from './stage';

export type Direction = 'forward' | 'backward';

function copy<T>(value: T): T {
  return structuredClone(value);
}

/** Applies items of one open project; one per `History`. */
export class ItemApplier {
  constructor(
    private readonly project: StageProject,
    private readonly hooks: HistoryHooks,
  ) {}

  async apply(item: HistoryItem, direction: Direction): Promise<void> {
    const forward = direction === 'forward';
    switch (item.type) {
      case 'floor':
        return this.changeFloor(item.id, forward ? item.data.curr : item.data.prev);
      case 'add-floor':
      case 'rm-floor':
        return forward === (item.type === 'add-floor')
          ? this.addFloor(item.id, item.data)
          : this.removeFloor(item.id, item.data.shownBefore);
      case 'locator':
        return this.changeLocator(item.id, forward ? item.data.curr : item.data.prev);
      case 'add-locator':
      case 'rm-locator':
        return forward === (item.type === 'add-locator')
          ? this.addLocator(item.id, item.data)
          : this.removeLocator(item.id, item.data);
      case 'image':
        return this.changePicture(item.id, forward ? item.data.curr : item.data.prev);
      case 'add-image':
      case 'rm-image':
        return forward === (item.type === 'add-image')
          ? this.addPicture(item.id, item.data)
          : this.removePicture(item.id, item.data);
      case 'order-images':
        return forward
          ? this.orderPicture(item.id, item.data)
          : this.unorderPicture(item.id, item.data);
      case 'order-floors':
        return this.moveFloor(item.id, forward ? item.data.to : item.data.index);
      case 'dimension':
        return this.changeDimension(item.id, forward ? item.data.curr : item.data.prev);
      case 'add-dimension':
      case 'rm-dimension':
        return forward === (item.type === 'add-dimension')
          ? this.addDimension(item.id, item.data)
          : this.removeDimension(item.id, item.data);
      case 'constraint-point':
        return this.moveVertex(item.id, forward ? item.data.curr : item.data.prev);
      case 'add-constraint-point':
      case 'rm-constraint-point':
        return forward === (item.type === 'add-constraint-point')
          ? this.insertVertex(item.id, item.data)
          : this.removeVertex(item.id, item.data);
      case 'add-constraint':
      case 'rm-constraint':
        return forward === (item.type === 'add-constraint')
          ? this.setConstraint(item.id, item.data.floorId, item.data.constraint)
          : this.setConstraint(item.id, item.data.floorId, undefined);
      case 'accuracy-settings':
        putAccuracySettings(this.project.vtData, forward ? item.data.curr : item.data.prev);
        this.hooks.redrawHeatmap();
        return;
      default:
        // An item of a type this version does not know changes nothing.
        return;
    }
  }

  /** The floor by id, when it has been drawn; elements of other floors are left alone. */
  private drawnFloor(floorId: string): Floor | undefined {
    const floor = this.project.vtData.floors.find((f) => f.id === floorId);
    return floor && this.project.layers.has(floor.id) ? floor : undefined;
  }

  private find<E extends { id: string }>(
    place: { floorId: string },
    id: string,
    list: (floor: Floor) => E[],
  ): { floor: Floor; element: E } | undefined {
    const floor = this.drawnFloor(place.floorId);
    const element = floor && list(floor).find((e) => e.id === id);
    return floor && element ? { floor, element } : undefined;
  }

  /** Shows the element again in the property editor when it is the one shown there. */
  private refreshEditor(type: 'floor' | 'locator' | 'image', element: Floor | Locator | Picture): void {
    const { editType, editId } = this.hooks.editing();
    if (editType !== type || editId !== element.id) return;
    if (type === 'floor') this.hooks.titlebarEdit('floor', this.project.floor);
    else if (type === 'locator') this.hooks.titlebarEdit('locator', element as Locator);
    else this.hooks.titlebarEdit('image', element as Picture);
  }

  /** Empties the property editor when it showed the element just removed. */
  private forgetInEditor(type: 'locator' | 'image', id: string): void {
    const { editType, editId } = this.hooks.editing();
    if (editType === type && editId === id) this.hooks.titlebarEdit('none');
  }

  private changeFloor(id: string, values: FloorFields): void {
    const floor = this.project.vtData.floors.find((f) => f.id === id);
    if (!floor) return;
    const changed = applyValues(floor, FLOOR_FIELDS, values);
    if ([...changed].some((key) => FLOOR_EXTENT.has(key))) this.project.updateFloor(floor);
    this.refreshEditor('floor', floor);
  }

  private async addFloor(id: string, record: FloorRecord): Promise<void> {
    const floor = rebuildFloor(id, record);
    insertFloor(this.project.vtData, floor, record.index);
    await this.project.floorAdded(floor);
    this.hooks.floorsChange();
  }

  private async removeFloor(id: string, then: string | undefined): Promise<void> {
    if (removeFloor(this.project.vtData, id)) await this.project.floorRemoved(id, then);
    this.hooks.floorsChange();
  }

  /** Puts the floor at `to` in the floor list (the stage shows what it showed). */
  private moveFloor(id: string, to: number): void {
    if (moveFloor(this.project.vtData, id, to)) this.hooks.floorsChange();
  }

  private changeLocator(id: string, values: ElementPlace & LocatorValues): void {
    const found = this.find(values, id, (f) => f.locators);
    if (!found) return;
    applyValues(found.element, LOCATOR_FIELDS, values);
    this.project.redrawLocator(found.floor, found.element);
    this.refreshEditor('locator', found.element);
  }

  private addLocator(id: string, record: LocatorRecord): void {
    const floor = this.drawnFloor(record.floorId);
    if (!floor) return;
    const locator = rebuildLocator(id, record);
    insertElement(floor, 'locators', locator, record.index);
    this.project.locatorAdded(floor, locator, record.index);
  }

  private removeLocator(id: string, place: ElementPlace): void {
    const found = this.find(place, id, (f) => f.locators);
    if (!found) return;
    removeElement(found.floor, 'locators', id);
    this.project.elementRemoved(found.floor, id, 'locators');
    this.forgetInEditor('locator', id);
  }

  private changePicture(id: string, values: ElementPlace & PictureValues): void {
    const found = this.find(values, id, (f) => f.images);
    if (!found) return;
    applyValues(found.element, PICTURE_FIELDS, values);
    this.project.redrawImage(found.floor, found.element);
    this.refreshEditor('image', found.element);
  }

  private async addPicture(id: string, record: PictureRecord): Promise<void> {
    const floor = this.drawnFloor(record.floorId);
    if (!floor) return;
    const picture = rebuildPicture(id, record);
    insertElement(floor, 'images', picture, record.index);
    await this.project.pictureAdded(floor, picture, record.index);
  }

  private removePicture(id: string, place: ElementPlace): void {
    const found = this.find(place, id, (f) => f.images);
    if (!found) return;
    removeElement(found.floor, 'images', id);
    this.project.elementRemoved(found.floor, id, 'images');
    this.forgetInEditor('image', id);
  }

  private orderPicture(id: string, place: ElementPlace & { direction: OrderDirection }): void {
    const found = this.find(place, id, (f) => f.images);
    if (!found) return;
    if (orderPicture(found.floor, found.floor.images.indexOf(found.element), place.direction)) {
      this.project.picturesReordered(found.floor);
    }
  }

  // Every inverse move puts the moved picture back at the index it had before the move, in the
  // list and in the stacking order.
  private unorderPicture(id: string, place: ElementPlace): void {
    const found = this.find(place, id, (f) => f.images);
    if (!found) return;
    placePicture(found.floor, found.element, place.index);
    this.project.picturesReordered(found.floor);
  }

  private changeDimension(id: string, values: ElementPlace & DimensionValues): void {
    const found = this.find(values, id, (f) => f.dimensions);
    if (!found) return;
    applyValues(found.element, DIMENSION_FIELDS, values);
    this.project.redrawDimension(found.floor, found.element);
  }

  private addDimension(id: string, record: DimensionRecord): void {
    const floor = this.drawnFloor(record.floorId);
    if (!floor) return;
    const dimension = rebuildDimension(id, record);
    insertElement(floor, 'dimensions', dimension, record.index);
    this.project.dimensionAdded(floor, dimension);
  }

  private removeDimension(id: string, place: ElementPlace): void {
    const found = this.find(place, id, (f) => f.dimensions);
    if (!found) return;
    removeElement(found.floor, 'dimensions', id);
    this.project.elementRemoved(found.floor, id, 'dimensions');
  }

  /** The locator's constraint, when it has one. */
  private constraintOf(id: string, place: { floorId: string }) {
    const found = this.find(place, id, (f) => f.locators);
    const constraint = found?.element.constraint;
    return found && constraint ? { ...found, constraint } : undefined;
  }

  private moveVertex(id: string, vertex: VertexRecord): void {
    const found = this.constraintOf(id, vertex);
    const point = found?.constraint[vertex.index];
    if (!found || !point) return;
    point.x = vertex.x;
    point.y = vertex.y;
    this.project.redrawConstraint(found.floor, found.element);
  }

  private insertVertex(id: string, vertex: VertexRecord): void {
    const found = this.constraintOf(id, vertex);
    if (found && insertVertex(found.constraint, vertex.index, vertex)) this.project.redrawConstraint(found.floor, found.element);
  }

  private removeVertex(id: string, vertex: VertexRecord): void {
    const found = this.constraintOf(id, vertex);
    if (found && removeVertex(found.constraint, vertex.index)) this.project.redrawConstraint(found.floor, found.element);
  }

  private setConstraint(id: string, floorId: string, constraint: PlanePoint[] | undefined): void {
    const found = this.find({ floorId }, id, (f) => f.locators);
    if (!found) return;
    if (constraint) found.element.constraint = copy(constraint);
    else delete found.element.constraint;
    this.hooks.redrawHeatmap();
  }
}
