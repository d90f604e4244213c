// What the edit history and the project lifecycle need of the open project's stage, and what they
// announce. The editor's `Project` implements `StageProject`; the application object supplies
// `HistoryHooks` (bus events, the property editor's state, the heatmap). Nothing here knows the
// scene graph: floors are handed over as document objects and each operation finds the floor's
// drawing itself, whether the floor is shown or hidden.

import type { Dimension, Floor, Locator, Picture, ProjectDocument } from './document';
import type { OrderDirection } from './history-items';

/**
 * The open project as the history and the lifecycle use it. Operations that insert or remove an
 * element change the document's list and the drawing together; operations that redraw read the
 * element's values from the document. None of them records history.
 */
export interface StageProject {
  /** The project document, edited in place. */
  readonly vtData: ProjectDocument;
  /** The project file's path; absent for a project never saved or opened. */
  filePath?: string | undefined;
  /** The floor shown, if any. */
  readonly floor: Floor | undefined;
  /**
   * Floor id → that floor's drawing (`FloorLayers`), for every floor shown since the project was
   * made and not removed since. Elements of a floor without an entry are neither drawn nor edited
   * by undo and redo.
   */
  readonly layers: ReadonlyMap<string, unknown>;

  /** Shows the floor (resolves once it is drawn). */
  openFloor(floor: Floor): Promise<void>;
  /** Destroys the stage and removes its container and handlers. */
  destroy(): void;

  /** Inserts the floor into `floors` at `index`, shows it and emits `SIDEBAR_MENU_FLOORS_CHANGE`. */
  insertFloor(floor: Floor, index: number): Promise<void>;
  /**
   * Removes the floor with this id from `floors` and forgets its drawing; when it was shown, shows
   * `then` (when it is still a floor of the project) or else the first floor left, or none, then
   * emits `SIDEBAR_MENU_FLOORS_CHANGE` or `TITLEBAR_EDIT` "none". An unknown id changes nothing.
   */
  rmFloor(floorId: string, then?: string): Promise<void>;
  /**
   * Redraws the floor's grid and axes after its `width`, `height` or `origin` changed; nothing for a
   * floor never drawn.
   */
  updateFloor(floor: Floor): void;

  /** Sets the locator body's parts (after a model change), position, rotation and draggability. */
  redrawLocator(floor: Floor, locator: Locator): void;
  /** Inserts the locator into the floor's `locators` at `index` and draws it; nothing without layers. */
  insertLocator(floor: Floor, locator: Locator, index: number): void;
  /** Removes the locator (found by id) from `locators` and its body. */
  rmLocator(floor: Floor, locator: Locator): void;

  /** Sets the picture node's position, rotation, size, scale and draggability. */
  redrawImage(floor: Floor, picture: Picture): void;
  /** Inserts the picture into `images` at `index` and draws it; resolves once it is drawn. */
  insertImage(floor: Floor, picture: Picture, index: number): Promise<void>;
  /** Removes the picture (found by id) from `images` and its node. */
  rmImage(floor: Floor, picture: Picture): void;
  /** Moves the picture at `index` in `images` and its node in the stacking order. */
  orderImage(floor: Floor, index: number, direction: OrderDirection): void;
  /**
   * Puts the picture's node at `index` among the floor's picture nodes, after `images` itself has
   * been changed, so that the node order follows the list again.
   */
  placeImageNode(floor: Floor, picture: Picture, index: number): void;

  /** Sets the dimension's line, handles, length text and label from its `points`. */
  redrawDimension(floor: Floor, dimension: Dimension): void;
  /** Inserts the dimension into `dimensions` at `index` and draws it; nothing without layers. */
  insertDimension(floor: Floor, dimension: Dimension, index: number): void;
  /** Removes the dimension (found by id) from `dimensions` and its shape. */
  rmDimension(floor: Floor, dimension: Dimension): void;

  /**
   * Redraws the locator's constraint polygon and vertex handles from its `constraint` (after a
   * vertex was moved, inserted or removed); nothing when the polygon is not drawn.
   */
  redrawConstraint(floor: Floor, locator: Locator): void;
}

/** What the property editor shows, as `TITLEBAR_EDIT` announces it. */
export type EditedElement =
  | [mode: 'floor', floor: Floor | undefined]
  | [mode: 'locator', locator: Locator]
  | [mode: 'image', picture: Picture]
  | [mode: 'none'];

/** What the history announces and consults outside the document. */
export interface HistoryHooks {
  /** Emits `HISTORY_CHANGE`. */
  historyChange(): void;
  /** Emits `SIDEBAR_MENU_FLOORS_CHANGE`. */
  floorsChange(): void;
  /** Redraws the coverage heatmap of the floor shown. */
  redrawHeatmap(): void;
  /** The property editor's `editType` and `editId` (`EditState`). */
  editing(): { editType: string; editId: string };
  /** Emits `TITLEBAR_EDIT` with these arguments. */
  titlebarEdit(...args: EditedElement): void;
}
