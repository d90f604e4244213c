// What the edit history and the project lifecycle need of the open project's stage, and what they
// announce. The editor's `Project` implements `StageProject`; the application object supplies
// `HistoryHooks` (bus events, the property editor's state, the heatmap). Nothing here knows the
// scene graph: floors are handed over as document objects and each operation finds the floor's
// drawing itself, whether the floor is shown or hidden.

import type { Dimension, Floor, Locator, Picture, ProjectDocument } from './document';
import type { ElementList } from './document-edits';

/**
 * The open project as the history and the lifecycle use it. It draws what the document says: the
 * lists are changed by `document-edits`, and the operations named after a change draw it; the
 * others read the element's values from the document. None of them changes the document or records
 * history.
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

  /** Shows a floor just put into `floors` (resolves once it is drawn) and emits `SIDEBAR_MENU_FLOORS_CHANGE`. */
  floorAdded(floor: Floor): Promise<void>;
  /**
   * Forgets the drawing of a floor just taken out of `floors`; when it was shown, shows `then` (when
   * it is still a floor of the project) or else the first floor left, or none, then emits
   * `SIDEBAR_MENU_FLOORS_CHANGE` or `TITLEBAR_EDIT` "none".
   */
  floorRemoved(floorId: string, then?: string): Promise<void>;
  /**
   * Redraws the floor's grid and axes after its `width`, `height` or `origin` changed; nothing for a
   * floor never drawn.
   */
  updateFloor(floor: Floor): void;

  /** Sets the locator body's parts (after a model change), position, rotation and draggability. */
  redrawLocator(floor: Floor, locator: Locator): void;
  /** Draws a locator just put into the floor's `locators` at `index`; nothing without layers. */
  locatorAdded(floor: Floor, locator: Locator, index: number): void;

  /** Sets the picture node's position, rotation, size, scale and draggability. */
  redrawImage(floor: Floor, picture: Picture): void;
  /** Draws a picture just put into `images` at `index`; resolves once it is drawn. */
  pictureAdded(floor: Floor, picture: Picture, index: number): Promise<void>;
  /** Stacks the floor's picture nodes in the order of its `images`, after that list changed. */
  picturesReordered(floor: Floor): void;

  /** Sets the dimension's line, handles, length text and label from its `points`. */
  redrawDimension(floor: Floor, dimension: Dimension): void;
  /** Draws a dimension just put into `dimensions`; nothing without layers. */
  dimensionAdded(floor: Floor, dimension: Dimension): void;

  /** Takes away the drawing of an element just taken out of the floor's list `list`. */
  elementRemoved(floor: Floor, id: string, list: ElementList): void;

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
