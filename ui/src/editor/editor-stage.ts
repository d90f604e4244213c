// What the editor's tools and gestures use of the open project's stage, declared apart from
// `Project` so that the helpers it is built from need not import it back.

import type Konva from 'konva';
import type { Dimension, Floor, Locator, Picture, PlanePoint, ProjectDocument } from '../project/document';
import type { ElementList } from '../project/document-edits';
import type { PointerModes } from './pointer-modes';
import type { ConstraintShape } from './constraint-shape';
import type { DimensionShape } from './dimension-shape';
import type { EditorEnv, HistoryItem } from './env';
import type { Point } from './viewport';

/** The selection of one floor (see `FloorSelection`). */
export interface FloorSelectionApi {
  nodes(): Konva.Node[];
  isSelected(node: Konva.Node): boolean;
  select(nodes: Konva.Node[]): void;
  unselectAll(): void;
  detach(): void;
  destroy(): void;
  update(nodes: Konva.Node[]): void;
}

export interface FloorLayers {
  layer: Konva.Layer;
  accessoryLayer: Konva.Group;
  helperLayer: Konva.Group;
  heatmapLayer: Konva.Group;
  constraintLayer: Konva.Group;
  locatorLayer: Konva.Group;
  dimensionLayer: Konva.Group;
  transformer: Konva.Transformer;
  /** The selection band (floor coordinates). */
  band: Konva.Rect;
  selection: FloorSelectionApi;
  removeTransformer(): void;
  select(nodes: Konva.Node[]): void;
  unselectAll(): void;
  /** The stage scale and position saved when the floor was last hidden. */
  scale: number;
  position: Point;
}

export interface CalibrationApi {
  readonly active: boolean;
  cancel(): void;
  pictureUnderPointer(): Konva.Image | undefined;
  start(picture: Konva.Image): void;
}

export interface GesturesApi {
  insertPreviewedVertex(): boolean;
}

export interface EditorStage {
  readonly env: EditorEnv;
  readonly vtData: ProjectDocument;
  readonly container: HTMLDivElement;
  readonly stage: Konva.Stage;
  readonly dragLayer: Konva.Layer;
  readonly floor: Floor | undefined;
  readonly layer: Konva.Layer | undefined;
  readonly accessoryLayer: Konva.Group | undefined;
  readonly layers: ReadonlyMap<string, FloorLayers>;
  contextMenuPosition: PlanePoint;
  readonly calibration: CalibrationApi;
  readonly modes: PointerModes;
  readonly gestures: GesturesApi;
  readonly scale: number;
  scaleOf(floorId: string): number;
  pointerFloorPosition(): Point | undefined;
  push(items: HistoryItem[]): void;
  floorById(id: string): Floor | undefined;
  openFloor(floor: Floor): Promise<void>;
  floorAdded(floor: Floor): Promise<void>;
  centerStage(): void;
  updateFloor(floor: Floor): void;
  locatorAdded(floor: Floor, locator: Locator, index: number): void;
  redrawLocator(floor: Floor, locator: Locator): void;
  pictureAddedChecked(floor: Floor, picture: Picture, index: number): Promise<Konva.Image>;
  redrawImage(floor: Floor, picture: Picture): void;
  dimensionAdded(floor: Floor, dimension: Dimension): DimensionShape | undefined;
  redrawDimension(floor: Floor, dimension: Dimension): void;
  elementRemoved(floor: Floor, id: string, list: ElementList): void;
  constraintShape(locatorId: string): ConstraintShape | undefined;
  redrawHeatmap(): void;
  redrawHeatmapOnly(): void;
}
