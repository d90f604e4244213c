// The pointer tools of the floor shown: click selection, the selection band in select mode, adding
// locators, pictures, dimensions and floors where the user right-clicked (`stage-menu.ts` offers
// them), moving the origin there, and deleting the selection.

import type Konva from 'konva';
import type { KwModal } from '../components/kw-modal';
import type { Dimension, Floor, Locator, Picture } from '../project/document';
import { insertElement, insertFloor, removeElement } from '../project/document-edits';
import { newId } from '../project/new-id';
import { floorRecord } from '../project/floor-record';
import { dimensionRecord, locatorRecord, pictureRecord } from '../project/element-records';
import type { HistoryItem } from './env';
import { bandBox, boxesIntersect, boxOfPoints, centredBox, pictureBox, type FloorRect } from './geometry';
import { PIXELS_PER_METRE_AT_100, screenConstant, type Point } from './viewport';
import { base64ByteLength, base64Head, MAX_PICTURE_BYTES, PICTURE_EXTENSIONS, pictureDataUrl } from './picture-data';
import { drawingKind } from './import/drawing-kind';
import { importDrawing } from './import/import-dialog';
import { PictureDecodeError } from './picture-shape';
import type { EditorStage, FloorLayers } from './editor-stage';
import { openFloorDialog } from './floor-dialog';
import { editTypeOf, elementOf, isLockedNode } from './selection';
import type { PointerMode } from './pointer-modes';
import { openStageMenu, type StageActions } from './stage-menu';

export class StageTools implements StageActions {
  /** Between gestures: a click selects, a press in select mode starts a band, a right-click opens the menu. */
  private readonly idle: PointerMode = {
    press: (event) => this.onPress(event),
    click: (event) => this.onClick(event),
    contextMenu: (event) => this.onContextMenu(event),
  };

  /**
   * Just after a band that selected: the click its release makes (if it comes after the release)
   * selects nothing more; the next press or right-click is the idle mode's again.
   */
  private readonly bandEnded: PointerMode = {
    press: (event) => {
      this.project.modes.leave(this.bandEnded);
      this.onPress(event);
    },
    click: () => this.project.modes.leave(this.bandEnded),
    contextMenu: (event) => {
      this.project.modes.leave(this.bandEnded);
      this.onContextMenu(event);
    },
  };

  constructor(private readonly project: EditorStage) {
    project.modes.setIdle(this.idle);
  }

  private get shown(): { floor: Floor; layers: FloorLayers } | undefined {
    const floor = this.project.floor;
    const layers = floor && this.project.layers.get(floor.id);
    return floor && layers ? { floor, layers } : undefined;
  }

  // ---- click and band ------------------------------------------------------------------------

  private onClick(event: Konva.KonvaEventObject<MouseEvent>): void {
    const shown = this.shown;
    if (!shown || event.evt.button !== 0) return;
    this.project.env.bus.emit('STAGE_IN');
    if (this.project.gestures.insertPreviewedVertex()) return;
    if (event.target === this.project.stage) {
      shown.layers.select([]);
      return;
    }
    const element = elementOf(event.target);
    if (!element) return;
    const selection = shown.layers.selection.nodes();
    const selected = selection.includes(element);
    if (event.evt.shiftKey || event.evt.ctrlKey || event.evt.metaKey) {
      shown.layers.select(selected ? selection.filter((n) => n !== element) : [...selection, element]);
    } else if (!selected) {
      shown.layers.select([element]);
    }
  }

  private onPress(event: Konva.KonvaEventObject<MouseEvent>): void {
    const shown = this.shown;
    if (!shown || event.evt.button !== 0) return;
    this.project.container.focus({ preventScroll: true });
    if (this.project.env.editState.cursorMode !== 'select') {
      this.project.env.bus.emit('STAGE_IN');
      return;
    }
    const target = event.target;
    // A press on what can be dragged drags it; on a locked locator or picture it starts a band.
    const element = elementOf(target);
    if (target !== this.project.stage && (element ? !isLockedNode(element) : target.draggable())) return;
    this.project.env.bus.emit('STAGE_IN');
    const p = this.project.pointerFloorPosition();
    if (!p) return;
    shown.layers.band.setAttrs({ x: p.x, y: p.y, width: 0, height: 0, visible: true });
    shown.layers.band.moveToTop();
    this.project.modes.enter(this.bandFrom(shown.layers, p));
  }

  /** Dragging a selection band from `corner`; the release selects what the band meets. */
  private bandFrom(layers: FloorLayers, corner: Point): PointerMode {
    const band = layers.band;
    const spans = (): boolean => band.width() > 0 && band.height() > 0;
    const hide = (): void => {
      band.setAttrs({ visible: false, width: 0, height: 0 });
      layers.layer.batchDraw();
    };
    return {
      move: () => {
        const p = this.project.pointerFloorPosition();
        if (!p) return;
        band.setAttrs(bandBox(corner, p));
        layers.layer.batchDraw();
      },
      // The click of a release over the stage: a band that spans something has made the selection.
      click: (event) => {
        if (!spans()) this.onClick(event);
      },
      release: () => {
        const box: FloorRect = { x: band.x(), y: band.y(), width: band.width(), height: band.height() };
        const selects = spans();
        hide();
        if (selects) layers.select(this.nodesInBox(layers, box));
        this.project.modes.enter(selects ? this.bandEnded : this.idle);
      },
      exit: () => {
        if (band.visible()) hide();
      },
    };
  }

  /** Element nodes whose boxes meet the band, in the floor's node order. */
  nodesInBox(layers: FloorLayers, box: FloorRect): Konva.Node[] {
    const scale = this.project.scaleOf(this.project.floor?.id ?? '');
    return layers.layer.find('.editable').filter((node) => boxesIntersect(box, this.boxOf(node, scale)));
  }

  private boxOf(node: Konva.Node, scale: number): FloorRect {
    const type = editTypeOf(node);
    if (type === 'locator') return centredBox(node.position(), Number(node.getAttr('width')) * screenConstant(scale));
    if (type === 'image') {
      return pictureBox({
        x: node.x(), y: node.y(), width: node.width(), height: node.height(),
        scaleX: node.scaleX(), scaleY: node.scaleY(), rotation: node.rotation(),
      });
    }
    const line = (node as Konva.Group).findOne<Konva.Line>('.dimension-line');
    const p = (line?.points() ?? [0, 0, 0, 0]) as number[];
    return boxOfPoints([{ x: p[0] ?? 0, y: p[1] ?? 0 }, { x: p[2] ?? 0, y: p[3] ?? 0 }]);
  }

  // ---- context menu --------------------------------------------------------------------------

  private onContextMenu(event: Konva.KonvaEventObject<MouseEvent>): void {
    event.evt.preventDefault();
    const at = { x: event.evt.clientX, y: event.evt.clientY };
    const floorShown = this.shown !== undefined;
    if (floorShown) {
      this.project.env.bus.emit('STAGE_IN');
      const p = this.project.pointerFloorPosition();
      if (p) this.project.contextMenuPosition = p;
    }
    const picture = floorShown ? this.project.calibration?.pictureUnderPointer() : undefined;
    openStageMenu({ tools: this, project: this.project, floorShown, picture }, at);
  }

  // ---- adding --------------------------------------------------------------------------------

  addLocator(model: string): void {
    const shown = this.shown;
    if (!shown) return;
    const { floor } = shown;
    const c = this.project.contextMenuPosition;
    const angles = floor.default_locator_angles ?? { yaw: 0, pitch: 0, roll: 0 };
    const locator: Locator = {
      id: newId(), name: model, model, mac: '', locked: false,
      position: { x: c.x, y: c.y, z: floor.default_locator_height ?? 0 },
      angles: { yaw: angles.yaw, pitch: angles.pitch, roll: angles.roll },
    };
    const index = floor.locators.length;
    insertElement(floor, 'locators', locator, index);
    this.project.locatorAdded(floor, locator, index);
    this.project.push([{ type: 'add-locator', id: locator.id, data: locatorRecord(locator, { floorId: floor.id, index }) }]);
    this.project.env.bus.emit('TITLEBAR_EDIT', 'locator', locator);
  }

  addDimension(): void {
    const shown = this.shown;
    if (!shown) return;
    const { floor, layers } = shown;
    const c = this.project.contextMenuPosition;
    const dimension: Dimension = { id: newId(), name: '', locked: false, points: [c.x, c.y, c.x + 5, c.y] };
    const index = floor.dimensions.length;
    insertElement(floor, 'dimensions', dimension, index);
    const shape = this.project.dimensionAdded(floor, dimension);
    if (shape) layers.select([shape]);
    this.project.push([{ type: 'add-dimension', id: dimension.id, data: dimensionRecord(dimension, { floorId: floor.id, index }) }]);
    this.project.env.bus.emit('TITLEBAR_EDIT', 'dimension', dimension);
  }

  async addPicture(): Promise<void> {
    const shown = this.shown;
    if (!shown) return;
    const { floor } = shown;
    const env = this.project.env;
    const at = { ...this.project.contextMenuPosition };
    const path = await env.pickPictureFile(env.t('context-menu-select-picture'), env.t('context-menu-image'), PICTURE_EXTENSIONS);
    if (!path) return;
    let base64: string;
    try {
      base64 = await env.readFileBase64(path);
    } catch (e) {
      console.error('picture not read', e);
      env.showMessage('The picture cannot be read');
      return;
    }
    if (base64ByteLength(base64) > MAX_PICTURE_BYTES) {
      env.showMessage('The picture file is larger than 100 MB');
      return;
    }
    // Drawings (PDF, DXF, SVG) become a picture through their import dialog, with their scale when known.
    const kind = drawingKind(base64Head(base64));
    const imported = kind ? await importDrawing(kind, base64, env) : { dataUrl: pictureDataUrl(base64) };
    if (!imported) return;
    const scale = imported.metresPerPixel ?? 1 / PIXELS_PER_METRE_AT_100;
    const picture: Picture = { id: newId(), name: env.t('Untitled Picture'), dataUrl: imported.dataUrl, locked: false, x: at.x, y: at.y, scaleX: scale, scaleY: scale };
    const index = floor.images.length;
    insertElement(floor, 'images', picture, index);
    try {
      await this.project.pictureAddedChecked(floor, picture, index);
    } catch (e) {
      removeElement(floor, 'images', picture.id);
      env.showMessage(e instanceof PictureDecodeError ? e.messageKey : 'The picture cannot be read');
      return;
    }
    this.project.push([{ type: 'add-image', id: picture.id, data: pictureRecord(picture, { floorId: floor.id, index }) }]);
    env.bus.emit('TITLEBAR_EDIT', 'image', picture);
  }

  // ---- floor dialog --------------------------------------------------------------------------

  /** The floor dialog; its OK adds the floor it describes and shows it. */
  openFloorDialog(): KwModal {
    return openFloorDialog((floor) => void this.addFloor(floor));
  }

  private async addFloor(floor: Floor): Promise<void> {
    const index = this.project.vtData.floors.length;
    const shownBefore = this.project.floor?.id;
    insertFloor(this.project.vtData, floor, index);
    await this.project.floorAdded(floor);
    const record = floorRecord(floor, index);
    if (shownBefore !== undefined) record.shownBefore = shownBefore;
    this.project.push([{ type: 'add-floor', id: floor.id, data: record }]);
  }

  // ---- origin and delete ---------------------------------------------------------------------

  /** Moves the floor's origin to the context-menu position; every element keeps its place. */
  setOriginToCurrentPosition(): void {
    const shown = this.shown;
    if (!shown) return;
    const { floor, layers } = shown;
    const c = { ...this.project.contextMenuPosition };
    const floorId = floor.id;
    const prevOrigin = { originX: floor.origin.x, originY: floor.origin.y };
    floor.origin = { ...floor.origin, x: floor.origin.x + c.x, y: floor.origin.y + c.y };
    this.project.updateFloor(floor);
    this.project.centerStage();
    const items: HistoryItem[] = [{ type: 'floor', id: floorId, data: { prev: prevOrigin, curr: { originX: floor.origin.x, originY: floor.origin.y } } }];
    floor.locators.forEach((locator, index) => {
      const prev = { floorId, index, x: locator.position.x, y: locator.position.y };
      locator.position.x -= c.x;
      locator.position.y -= c.y;
      this.project.redrawLocator(floor, locator);
      items.push({ type: 'locator', id: locator.id, data: { prev, curr: { floorId, index, x: locator.position.x, y: locator.position.y } } });
    });
    floor.images.forEach((picture, index) => {
      const prev = { floorId, index, x: picture.x, y: picture.y };
      picture.x -= c.x;
      picture.y -= c.y;
      this.project.redrawImage(floor, picture);
      items.push({ type: 'image', id: picture.id, data: { prev, curr: { floorId, index, x: picture.x, y: picture.y } } });
    });
    floor.dimensions.forEach((dimension, index) => {
      const prev = { floorId, index, points: [...dimension.points] as Dimension['points'], locked: dimension.locked };
      const [x1, y1, x2, y2] = dimension.points;
      dimension.points = [x1 - c.x, y1 - c.y, x2 - c.x, y2 - c.y];
      this.project.redrawDimension(floor, dimension);
      items.push({ type: 'dimension', id: dimension.id, data: { prev, curr: { floorId, index, points: [...dimension.points] as Dimension['points'], locked: dimension.locked } } });
    });
    this.project.redrawHeatmap();
    this.project.push(items);
  }

  /**
   * Deletes the selection of the floor shown, only while the stage has the keyboard focus. Locked
   * items of a group stay: only one selected alone is deleted.
   */
  deleteSelection(): void {
    const shown = this.shown;
    if (!shown || document.activeElement !== this.project.container) return;
    const { floor, layers } = shown;
    const items: HistoryItem[] = [];
    const selected = layers.selection.nodes();
    const group = selected.length > 1;
    for (const node of selected) {
      if (group && isLockedNode(node)) continue;
      const type = editTypeOf(node);
      const floorId = floor.id;
      if (type === 'locator') {
        const index = floor.locators.findIndex((l) => l.id === node.id());
        const l = floor.locators[index];
        if (!l) continue;
        removeElement(floor, 'locators', l.id);
        this.project.elementRemoved(floor, l.id, 'locators');
        items.push({ type: 'rm-locator', id: l.id, data: locatorRecord(l, { floorId, index }) });
      } else if (type === 'image') {
        const index = floor.images.findIndex((p) => p.id === node.id());
        const p = floor.images[index];
        if (!p) continue;
        removeElement(floor, 'images', p.id);
        this.project.elementRemoved(floor, p.id, 'images');
        items.push({ type: 'rm-image', id: p.id, data: pictureRecord(p, { floorId, index }) });
      } else if (type === 'dimension') {
        const index = floor.dimensions.findIndex((d) => d.id === node.id());
        const d = floor.dimensions[index];
        if (!d) continue;
        removeElement(floor, 'dimensions', d.id);
        this.project.elementRemoved(floor, d.id, 'dimensions');
        items.push({ type: 'rm-dimension', id: d.id, data: dimensionRecord(d, { floorId, index }) });
      }
    }
    layers.select([]);
    if (items.some((i) => i.type === 'rm-locator')) this.project.redrawHeatmap();
    this.project.push(items);
  }
}
