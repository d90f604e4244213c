// What the frame and the pages use of the open `Project`, its `History` and the project lifecycle.
// Their owners hand them to the `App` when they exist; until then the `App` holds none and every
// action that needs one of them does nothing.

import type { Floor, ProjectDocument } from './document';
import type { HistoryItem } from './history-items';

/** What the frame and the pages use of the open `Project`. */
export interface CurrentProject {
  /** The project document, edited in place. */
  readonly vtData: ProjectDocument;
  /** The floor shown, if any. */
  readonly floor: Floor | undefined;
  /** The project file's path; absent until the project is first saved or when it was never opened. */
  readonly filePath?: string | undefined;
  centerStage(): void;
  gotoXAxis(): void;
  gotoYAxis(): void;
  zoomIn(): void;
  zoomOut(): void;
  /** Zooms to a percentage (100 = 50 pixels per metre). */
  zoomTo(percent: number): void;
}

/** What the frame and the pages use of the `History` of the open project. */
export interface CurrentHistory {
  /** Records items of a change already applied to the document and the stage. */
  push(items: readonly HistoryItem[]): void;
  canUndo(): boolean;
  canRedo(): boolean;
  /** True while the document differs from the last saved state. */
  dirty(): boolean;
  /** True when the project has no file yet or changes the file does not hold. */
  needSaveFirst(): boolean;
  undo(): Promise<void>;
  redo(): Promise<void>;
  /** True if saved. */
  save(): Promise<boolean>;
  /** True if saved. */
  saveAs(): Promise<boolean>;
}

/** The project lifecycle operations; each answers true when it went ahead. */
export interface Lifecycle {
  newProject(): Promise<boolean>;
  /** Opens the file at `path`, or one chosen in the open dialog when there is none. */
  openProject(path?: string): Promise<boolean>;
  /** Asks about unsaved changes; true to go ahead. */
  confirmUnsavedChanges(): Promise<boolean>;
}
