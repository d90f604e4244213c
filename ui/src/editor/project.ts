// The open project on the stage: the document, the Konva stage, and one set of drawing groups per
// floor (`FloorLayers`). One floor is shown at a time; hidden floors keep their drawing, selection
// and view. All element coordinates are floor metres: the stage's scale (pixels per metre) and
// position (screen point of the floor origin) are the only transform.

import Konva from 'konva';
import type { Dimension, Floor, Locator, Picture, PlanePoint, ProjectDocument } from '../project/document';
import type { StageProject } from '../project/stage';
import { floorShownAfterRemoval, type ElementList } from '../project/document-edits';
import { ConstraintShape } from './constraint-shape';
import { DimensionShape } from './dimension-shape';
import type { EditorStage, FloorLayers } from './editor-stage';
import type { ErrorsAtPoint } from '../shell/event-bus';
import type { EditorEnv, HistoryItem } from './env';

export type { FloorLayers };
import { decodeAndDrawPicture, drawDimension, drawFloorElements, drawLocator, drawPicture } from './floor-elements';
import {
  createFloorLayers,
  drawConstraintShapes,
  followConstraint,
  followPicture,
  redrawGridAndAxes,
  sortPictureNodes,
} from './floor-layers';
import { LocatorBitmaps, LocatorShape, LocatorTemplates } from './locator-shape';
import { Calibration } from './calibration';
import { ElementGestures } from './element-gestures';
import { PointerModes } from './pointer-modes';
import { StageTools } from './stage-tools';
import {
  centreOn,
  PIXELS_PER_METRE_AT_100,
  scaleOfPercent,
  screenConstant,
  stepScale,
  toFloor,
  wheelZoom,
  type Point,
} from './viewport';


/** Draws the coverage heatmap of the floor shown into its `heatmapLayer`. */
export type FloorHeatmapDraw = (project: Project, layers: FloorLayers) => void;

/** The `editType` of the nodes drawn from each element list. */
const EDIT_TYPE_OF_LIST: Record<ElementList, string> = { locators: 'locator', images: 'image', dimensions: 'dimension' };

const delay = (ms: number): Promise<void> => new Promise((resolve) => setTimeout(resolve, ms));

export class Project implements StageProject, EditorStage {
  filePath: string | undefined;
  readonly vtData: ProjectDocument;
  readonly container: HTMLDivElement;
  readonly stage: Konva.Stage;
  /** A layer above every floor that holds what is being dragged, so a drag redraws only it. */
  readonly dragLayer: Konva.Layer;
  floor: Floor | undefined;
  layer: Konva.Layer | undefined;
  accessoryLayer: Konva.Group | undefined;
  helperLayer: Konva.Group | undefined;
  heatmapLayer: Konva.Group | undefined;
  constraintLayer: Konva.Group | undefined;
  locatorLayer: Konva.Group | undefined;
  dimensionLayer: Konva.Group | undefined;
  transformer: Konva.Transformer | undefined;
  readonly layers = new Map<string, FloorLayers>();
  contextMenuPosition: PlanePoint = { x: 0, y: 0 };
  heatmapRenderer: FloorHeatmapDraw | undefined;
  /** The errors the accuracy view shows at a point of a floor, while it shows that floor. */
  accuracyProbe: ((floor: Floor, x: number, y: number) => ErrorsAtPoint | undefined) | undefined;

  readonly templates = new LocatorTemplates();
  readonly bitmaps = new LocatorBitmaps();
  readonly gestures: ElementGestures;
  readonly tools: StageTools;
  readonly calibration: Calibration;
  /** The pointer mode the stage is in; the pointer tools' idle mode between gestures. */
  readonly modes: PointerModes;
  private showing = 0;
  private readonly cleanups: Array<() => void> = [];

  constructor(
    vtData: ProjectDocument,
    readonly env: EditorEnv,
    parent: HTMLElement = document.body,
    filePath?: string,
  ) {
    this.vtData = vtData;
    this.filePath = filePath;
    this.container = document.createElement('div');
    this.container.className = 'project';
    this.container.tabIndex = 0;
    parent.append(this.container);
    this.stage = new Konva.Stage({
      container: this.container,
      ...this.containerSize(),
      draggable: env.editState.cursorMode === 'move',
    });
    this.dragLayer = new Konva.Layer({ name: 'drag-layer' });
    this.stage.add(this.dragLayer);
    this.modes = new PointerModes(this.stage);
    this.gestures = new ElementGestures(this);
    this.tools = new StageTools(this);
    this.calibration = new Calibration(this);
    this.installHandlers();
    // The label font may arrive after the first bodies were drawn from the fallback face.
    document.fonts?.load('10px Square').then(
      () => {
        this.bitmaps.clear();
        this.layer?.batchDraw();
      },
      () => undefined,
    );
  }

  private installHandlers(): void {
    const stage = this.stage;
    stage.on('wheel', (event) => {
      event.evt.preventDefault();
      const pointer = stage.getPointerPosition();
      if (!pointer) return;
      const next = wheelZoom(stage.scaleX(), stage.position(), pointer, event.evt.deltaY, event.evt.ctrlKey);
      this.applyScale(next.scale, next.position);
    });
    stage.on('mousemove', () => {
      const p = this.pointerFloorPosition();
      if (this.floor && p) this.env.bus.emit('STAGE_CHANGE_MOUSE_POSITION', p);
    });
    // The frame's style places the container; the stage fills it.
    const resizes = new ResizeObserver(() => stage.size(this.containerSize()));
    resizes.observe(this.container);
    this.cleanups.push(() => resizes.disconnect());
    this.cleanups.push(this.env.bus.on('CURSOR_MODE_CHANGE', (mode) => stage.draggable(mode === 'move')));
    this.container.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  private containerSize(): { width: number; height: number } {
    return { width: Math.max(1, this.container.clientWidth), height: Math.max(1, this.container.clientHeight) };
  }

  destroy(): void {
    for (const cleanup of this.cleanups) cleanup();
    this.cleanups.length = 0;
    this.gestures.destroy();
    this.calibration.destroy();
    this.modes.destroy();
    this.stage.destroy();
    this.container.remove();
  }

  // ---- viewport ------------------------------------------------------------------------------

  get scale(): number {
    return this.stage.scaleX();
  }

  /** The pointer in floor coordinates, if it is over the stage. */
  pointerFloorPosition(): Point | undefined {
    const pointer = this.stage.getPointerPosition();
    return pointer ? toFloor(pointer, this.scale, this.stage.position()) : undefined;
  }

  private applyScale(scale: number, position?: Point): void {
    this.stage.scale({ x: scale, y: scale });
    if (position) this.stage.position(position);
    this.onStageScale(scale);
    this.env.bus.emit('STAGE_CHANGE_ZOOM', scale / PIXELS_PER_METRE_AT_100);
  }

  /** Screen-constant sizes of the floor shown at scale s. */
  onStageScale(scale: number): void {
    const layers = this.floor && this.layers.get(this.floor.id);
    if (layers) this.scaleFloorLayers(layers, scale);
  }

  /** Gives a floor's screen-constant sizes (locator bodies, labels, handles) for scale s. */
  scaleFloorLayers(layers: FloorLayers, scale: number): void {
    const k = screenConstant(scale);
    for (const body of layers.locatorLayer.getChildren()) body.scale({ x: k, y: k });
    for (const node of this.dragLayer.getChildren()) if (node instanceof LocatorShape) node.scale({ x: k, y: k });
    for (const shape of layers.dimensionLayer.getChildren()) if (shape instanceof DimensionShape) shape.setStageScale(scale);
    for (const shape of layers.constraintLayer.getChildren()) if (shape instanceof ConstraintShape) shape.setStageScale(scale);
    layers.band.strokeWidth(0.02 * k);
    this.gestures.onScale(scale);
  }

  /** The scale a floor is drawn at: the stage's while shown, the saved one while hidden. */
  scaleOf(floorId: string): number {
    const layers = this.layers.get(floorId);
    return this.floor?.id === floorId || !layers ? this.scale : layers.scale;
  }

  zoomIn(): void {
    this.applyScale(stepScale(this.scale, 'in'));
  }

  zoomOut(): void {
    this.applyScale(stepScale(this.scale, 'out'));
  }

  zoomTo(percent: number): void {
    this.applyScale(scaleOfPercent(percent));
  }

  centerStage(): void {
    this.stage.position({ x: this.stage.width() / 2, y: this.stage.height() / 2 });
  }

  gotoPosition(x: number, y: number): void {
    this.stage.position(centreOn({ x, y }, this.scale, this.stage.size()));
  }

  gotoXAxis(): void {
    if (this.floor) this.gotoPosition(this.floor.width - this.floor.origin.x, 0);
  }

  gotoYAxis(): void {
    if (this.floor) this.gotoPosition(0, this.floor.height - this.floor.origin.y);
  }

  // ---- floors --------------------------------------------------------------------------------

  openFloorById(id: string): Promise<void> {
    const floor = this.vtData.floors.find((f) => f.id === id);
    return floor && floor !== this.floor ? this.openFloor(floor) : Promise.resolve();
  }

  async openFloor(floor: Floor): Promise<void> {
    if (floor === this.floor) return;
    const ticket = ++this.showing;
    this.removeConstraintShapes();
    this.gestures.cancelCalibration();
    const previous = this.floor && this.layers.get(this.floor.id);
    if (previous) {
      previous.unselectAll();
      await delay(50);
      if (ticket !== this.showing) return;
      previous.layer.remove();
      previous.scale = this.scale;
      previous.position = this.stage.position();
    }
    this.floor = floor;
    let layers = this.layers.get(floor.id);
    if (layers) {
      this.adopt(layers);
      this.stage.scale({ x: layers.scale, y: layers.scale });
      this.stage.position(layers.position);
    } else {
      layers = createFloorLayers(this, floor);
      this.layers.set(floor.id, layers);
      this.adopt(layers);
      this.stage.scale({ x: PIXELS_PER_METRE_AT_100, y: PIXELS_PER_METRE_AT_100 });
      await drawFloorElements(this, floor, layers);
      if (ticket !== this.showing) return;
      this.centerStage();
    }
    this.stage.add(layers.layer);
    this.dragLayer.moveToTop();
    this.onStageScale(this.scale);
    this.redrawHeatmap();
    this.env.bus.emit('STAGE_CHANGE_ZOOM', this.scale / PIXELS_PER_METRE_AT_100);
    this.env.bus.emit('TITLEBAR_EDIT', 'floor', floor);
  }

  private adopt(layers: FloorLayers | undefined): void {
    this.layer = layers?.layer;
    this.accessoryLayer = layers?.accessoryLayer;
    this.helperLayer = layers?.helperLayer;
    this.heatmapLayer = layers?.heatmapLayer;
    this.constraintLayer = layers?.constraintLayer;
    this.locatorLayer = layers?.locatorLayer;
    this.dimensionLayer = layers?.dimensionLayer;
    this.transformer = layers?.transformer;
  }

  /**
   * Draws a floor that has never been shown, without showing it, so that undo and redo reach its
   * elements; it is centred when it is first shown, as any floor.
   */
  async drawFloorHidden(floor: Floor): Promise<void> {
    if (this.layers.has(floor.id)) return;
    const layers = createFloorLayers(this, floor);
    layers.position = { x: this.stage.width() / 2, y: this.stage.height() / 2 };
    this.layers.set(floor.id, layers);
    await drawFloorElements(this, floor, layers);
  }

  /** Forgets a floor's drawing; if it is shown, no floor is shown afterwards. */
  closeFloor(floorId: string): void {
    const layers = this.layers.get(floorId);
    if (!layers) return;
    layers.selection.destroy();
    layers.layer.destroy();
    this.layers.delete(floorId);
    if (this.floor?.id === floorId) {
      this.floor = undefined;
      this.adopt(undefined);
    }
  }

  /** Redraws the grid and the axes of a floor after its size or origin changed. */
  updateFloor(floor: Floor): void {
    const layers = this.layers.get(floor.id);
    if (!layers) return;
    redrawGridAndAxes(layers, floor);
  }

  /** Shows a floor just added to the list and tells the sidebar. */
  async floorAdded(floor: Floor): Promise<void> {
    await this.openFloor(floor);
    this.env.bus.emit('SIDEBAR_MENU_FLOORS_CHANGE');
  }

  /**
   * Forgets the drawing of a floor just removed from the list. When it was shown, shows `then` if
   * that is still a floor, else the first remaining floor, if any; a hidden floor goes without the
   * view changing.
   */
  async floorRemoved(floorId: string, then?: string): Promise<void> {
    const wasShown = this.floor?.id === floorId;
    this.closeFloor(floorId);
    if (!wasShown) {
      this.env.bus.emit('SIDEBAR_MENU_FLOORS_CHANGE');
      return;
    }
    const next = floorShownAfterRemoval(this.vtData, then);
    if (next) await this.openFloor(next);
    if (next) this.env.bus.emit('SIDEBAR_MENU_FLOORS_CHANGE');
    else this.env.bus.emit('TITLEBAR_EDIT', 'none');
  }

  floorById(id: string): Floor | undefined {
    return this.vtData.floors.find((f) => f.id === id);
  }

  // ---- locators ------------------------------------------------------------------------------

  redrawLocator(floor: Floor, locator: Locator): void {
    const body = this.layers.get(floor.id)?.locatorLayer.findOne<LocatorShape>(`#${locator.id}`);
    body?.follow(locator);
  }

  locatorAdded(floor: Floor, locator: Locator, index: number): void {
    const layers = this.layers.get(floor.id);
    if (layers) drawLocator(this, layers, floor.id, index, locator, true);
  }

  /** Takes away the node of an element just removed from its list. */
  elementRemoved(floor: Floor, id: string, list: ElementList): void {
    this.findElement(floor.id, id, EDIT_TYPE_OF_LIST[list])?.destroy();
  }

  // ---- pictures ------------------------------------------------------------------------------

  redrawImage(floor: Floor, picture: Picture): void {
    const node = this.layers.get(floor.id)?.accessoryLayer.findOne<Konva.Image>(`#${picture.id}`);
    if (node) followPicture(node, picture);
  }

  /** Draws a picture just added to the list; one that does not decode stays in the list undrawn. */
  async pictureAdded(floor: Floor, picture: Picture, index: number): Promise<void> {
    const layers = this.layers.get(floor.id);
    if (layers) await drawPicture(this, layers, floor, picture, index);
  }

  /** As `pictureAdded`, but throws when the picture does not decode or is not drawn. */
  async pictureAddedChecked(floor: Floor, picture: Picture, index: number): Promise<Konva.Image> {
    const layers = this.layers.get(floor.id);
    const node = layers && (await decodeAndDrawPicture(this, layers, floor, picture, index));
    if (!node) throw new Error('picture not drawn');
    return node;
  }

  /** Stacks the picture nodes in the order of the floor's list, after that order changed. */
  picturesReordered(floor: Floor): void {
    const layers = this.layers.get(floor.id);
    if (layers) sortPictureNodes(floor, layers);
  }

  // ---- dimensions ----------------------------------------------------------------------------

  dimensionAdded(floor: Floor, dimension: Dimension): DimensionShape | undefined {
    const layers = this.layers.get(floor.id);
    return layers && drawDimension(this, layers, floor.id, dimension);
  }

  redrawDimension(floor: Floor, dimension: Dimension): void {
    const shape = this.layers.get(floor.id)?.dimensionLayer.findOne<DimensionShape>(`#${dimension.id}`);
    shape?.follow(dimension);
    shape?.setStageScale(this.scaleOf(shape.floorId));
  }

  // ---- constraints and heatmap ---------------------------------------------------------------

  /** Rebuilds the constraint polygons of the floor shown and draws the heatmap. */
  redrawHeatmap(): void {
    this.removeConstraintShapes();
    const layers = this.floor && this.layers.get(this.floor.id);
    if (!this.floor || !layers) return;
    if (this.env.heatmapEnabled()) drawConstraintShapes(layers, this.floor, this.scale, this.gestures.constraintHandlers);
    this.heatmapRenderer?.(this, layers);
  }

  /** Draws the heatmap again, keeping the constraint polygons (after a vertex edit). */
  redrawHeatmapOnly(): void {
    const layers = this.floor && this.layers.get(this.floor.id);
    if (layers) this.heatmapRenderer?.(this, layers);
  }

  removeConstraintShapes(): void {
    this.gestures.clearPreview();
    for (const layers of this.layers.values()) layers.constraintLayer.destroyChildren();
  }

  constraintShape(locatorId: string): ConstraintShape | undefined {
    return this.constraintLayer?.findOne<ConstraintShape>(`#${locatorId}`);
  }

  /** Redraws a locator's polygon and handles from its `constraint` (floor shown only). */
  redrawConstraint(floor: Floor, locator: Locator): void {
    if (floor !== this.floor) return;
    const shape = this.constraintShape(locator.id);
    if (shape) followConstraint(shape, Array.isArray(locator.constraint) ? locator.constraint : []);
  }

  /** Sets a vertex's handle and the outline from the locator's `constraint`. */
  refreshConstraintVertex(locator: Locator, index: number): void {
    const v = locator.constraint?.[index];
    if (v) this.constraintShape(locator.id)?.setVertex(index, v);
  }

  insertConstraintVertex(locatorId: string, index: number, point: PlanePoint): void {
    this.constraintShape(locatorId)?.insertVertex(index, point);
  }

  removeConstraintVertex(locatorId: string, index: number): void {
    this.constraintShape(locatorId)?.removeVertex(index);
  }

  // ---- lookup --------------------------------------------------------------------------------

  /** An element node of a floor by id, wherever it is (also while it is being dragged). */
  findElement(floorId: string, id: string, editType?: string): Konva.Node | undefined {
    const layers = this.layers.get(floorId);
    if (!layers) return undefined;
    const groups = editType === 'locator' ? [layers.locatorLayer]
      : editType === 'image' ? [layers.accessoryLayer]
      : editType === 'dimension' ? [layers.dimensionLayer]
      : [layers.accessoryLayer, layers.locatorLayer, layers.dimensionLayer];
    for (const group of groups) {
      const node = group.findOne(`#${id}`);
      if (node) return node;
    }
    if (this.floor?.id !== floorId) return undefined;
    return this.dragLayer.getChildren().find((n: Konva.Node) => n.id() === id && (!editType || n.getAttr('editType') === editType));
  }

  /** Records items in the history of the open project. */
  push(items: HistoryItem[]): void {
    if (items.length) this.env.history()?.push(items);
  }

  setOriginToCurrentPosition(): void {
    this.tools.setOriginToCurrentPosition();
  }

  /** Deletes the selection of the floor shown (only while the stage has the keyboard focus). */
  deleteSelection(): void {
    this.tools.deleteSelection();
  }

  /** Selects again what is selected on the floor shown (after lock changes). */
  reselect(): void {
    const layers = this.floor && this.layers.get(this.floor.id);
    layers?.select(layers.selection.nodes());
  }
}
