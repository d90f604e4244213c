// What the user does to single elements: drag and transform ends of locators and pictures, the
// right-click on a locator body (constraint on or off), dimension handle drags, and the vertex
// gestures of constraint polygons. Every gesture writes the document at its end and records one
// history item. Dragged nodes ride on the stage's drag layer, so a drag step redraws only them.

import Konva from 'konva';
import { insertVertex, removeVertex } from '../project/document-edits';
import type { Floor, Locator, PlanePoint } from '../project/document';
import type { ConstraintHandlers, ConstraintShape } from './constraint-shape';
import type { DimensionHandlers, DimensionShape } from './dimension-shape';
import { defaultOctagon } from './geometry';
import { locatorModel } from './locator-models';
import type { LocatorShape } from './locator-shape';
import type { EditorStage, FloorLayers } from './editor-stage';

const round3 = (v: number): number => Math.round(v * 1000) / 1000;

interface Lifted {
  node: Konva.Node;
  parent: Konva.Container;
  zIndex: number;
}

export class ElementGestures {
  /** The insertion preview last shown: the locator, the edge and where. */
  private preview: { locatorId: string; edge: number; point: PlanePoint } | undefined;
  private lifted: Lifted[] = [];

  constructor(private readonly project: EditorStage) {}

  destroy(): void {
    this.lifted = [];
  }

  private get shown(): { floor: Floor; layers: FloorLayers } | undefined {
    const floor = this.project.floor;
    const layers = floor && this.project.layers.get(floor.id);
    return floor && layers ? { floor, layers } : undefined;
  }

  onScale(_scale: number): void {
    // The preview circle is resized with its constraint shape.
  }

  cancelCalibration(): void {
    this.project.calibration?.cancel();
  }

  // ---- drag layer ----------------------------------------------------------------------------

  /** Moves the dragged node (with the rest of the selection and the handle) onto the drag layer. */
  private lift(node: Konva.Node, layers: FloorLayers): void {
    if (this.lifted.length) return;
    const selection = layers.transformer.nodes();
    const nodes = selection.includes(node) ? [...selection, layers.transformer] : [node];
    this.lifted = nodes
      .filter((n) => n.getParent())
      .map((n) => ({ node: n, parent: n.getParent() as Konva.Container, zIndex: n.zIndex() }));
    for (const { node: n } of this.lifted) n.moveTo(this.project.dragLayer);
    layers.layer.batchDraw();
  }

  private drop(): void {
    const lifted = this.lifted.sort((a, b) => a.zIndex - b.zIndex);
    this.lifted = [];
    for (const { node, parent, zIndex } of lifted) {
      if (!node.getStage() && !node.getParent()) continue;
      node.moveTo(parent);
      node.zIndex(Math.min(zIndex, parent.getChildren().length - 1));
    }
    this.project.dragLayer.batchDraw();
    this.project.layer?.batchDraw();
  }

  private selectAloneIfNotSelected(node: Konva.Node, layers: FloorLayers): void {
    if (!layers.selection.isSelected(node)) layers.select([node]);
  }

  // ---- locators ------------------------------------------------------------------------------

  attachLocator(body: LocatorShape, floorId: string, drawnIndex: number): void {
    const locatorOf = (): { floor: Floor; locator: Locator; layers: FloorLayers } | undefined => {
      const floor = this.project.floorById(floorId);
      const layers = this.project.layers.get(floorId);
      const locator = floor?.locators.find((l) => l.id === body.id());
      return floor && layers && locator ? { floor, locator, layers } : undefined;
    };
    body.on('dragstart', () => {
      const found = locatorOf();
      if (found) this.lift(body, found.layers);
    });
    body.on('dragend', () => {
      this.drop();
      const found = locatorOf();
      if (!found) return;
      const { locator, layers } = found;
      const x = round3(body.x());
      const y = round3(body.y());
      this.project.push([{ type: 'locator', id: locator.id, data: {
        prev: { floorId, index: drawnIndex, x: locator.position.x, y: locator.position.y },
        curr: { floorId, index: drawnIndex, x, y },
      } }]);
      locator.position.x = x;
      locator.position.y = y;
      body.position({ x, y });
      this.moveConstraintWith(locator);
      this.selectAloneIfNotSelected(body, layers);
    });
    body.on('transformend', () => {
      const found = locatorOf();
      if (!found) return;
      const { locator } = found;
      // Rotating turns the body about its centre, which is the locator's position: only the yaw
      // changes, and the body is put back exactly where the locator stands.
      const yaw = round3(body.rotation());
      this.project.push([{ type: 'locator', id: locator.id, data: {
        prev: { floorId, index: drawnIndex, yaw: locator.angles.yaw },
        curr: { floorId, index: drawnIndex, yaw },
      } }]);
      locator.angles.yaw = yaw;
      const floor = this.project.floorById(floorId);
      if (floor) this.project.redrawLocator(floor, locator);
    });
    body.on('contextmenu', (event) => {
      event.evt.preventDefault();
      event.cancelBubble = true;
      const found = locatorOf();
      if (found) this.toggleConstraint(floorId, found.locator);
    });
  }

  private moveConstraintWith(locator: Locator): void {
    this.project.constraintShape(locator.id)?.position({ x: locator.position.x, y: locator.position.y });
  }

  /** Removes the locator's constraint, or gives it the default octagon. */
  private toggleConstraint(floorId: string, locator: Locator): void {
    if (locator.constraint) {
      this.project.push([{ type: 'rm-constraint', id: locator.id, data: { floorId, constraint: locator.constraint } }]);
      delete locator.constraint;
    } else {
      const z = Number.isFinite(locator.position.z) ? locator.position.z : 0;
      const vertices = defaultOctagon(z, locatorModel(locator.model).goodAngle);
      locator.constraint = vertices;
      this.project.push([{ type: 'add-constraint', id: locator.id, data: { floorId, constraint: vertices.map((v) => ({ ...v })) } }]);
    }
    this.project.redrawHeatmap();
  }

  // ---- pictures ------------------------------------------------------------------------------

  attachPicture(node: Konva.Image, floorId: string, drawnIndex: number): void {
    const pictureOf = () => {
      const floor = this.project.floorById(floorId);
      const layers = this.project.layers.get(floorId);
      const picture = floor?.images.find((p) => p.id === node.id());
      return floor && layers && picture ? { picture, layers } : undefined;
    };
    node.on('dragstart', () => {
      const found = pictureOf();
      if (found) this.lift(node, found.layers);
    });
    node.on('dragend', () => {
      this.drop();
      const found = pictureOf();
      if (!found) return;
      const { picture, layers } = found;
      const x = round3(node.x());
      const y = round3(node.y());
      this.project.push([{ type: 'image', id: picture.id, data: {
        prev: { floorId, index: drawnIndex, x: picture.x, y: picture.y },
        curr: { floorId, index: drawnIndex, x, y },
      } }]);
      picture.x = x;
      picture.y = y;
      node.position({ x, y });
      this.selectAloneIfNotSelected(node, layers);
    });
    node.on('transformend', () => {
      const found = pictureOf();
      if (!found) return;
      const { picture } = found;
      // The position is rounded as a drag rounds it; the scale is kept as the handle left it (a
      // rounded scale would change the size of a large plan by metres), and the node then shows
      // exactly what is stored.
      const curr = {
        rotation: round3(node.rotation()), x: round3(node.x()), y: round3(node.y()),
        width: node.width(), height: node.height(),
        scaleX: node.scaleX(), scaleY: node.scaleY(),
      };
      const prev = {
        rotation: picture.rotation, x: picture.x, y: picture.y, width: picture.width, height: picture.height,
        scaleX: picture.scaleX, scaleY: picture.scaleY,
      };
      this.project.push([{ type: 'image', id: picture.id, data: {
        prev: { floorId, index: drawnIndex, ...prev },
        curr: { floorId, index: drawnIndex, ...curr },
      } }]);
      Object.assign(picture, curr);
      const floor = this.project.floorById(floorId);
      if (floor) this.project.redrawImage(floor, picture);
    });
  }

  // ---- dimensions ----------------------------------------------------------------------------

  readonly dimensionHandlers: DimensionHandlers = {
    onHandleDragEnd: (shape: DimensionShape, points) => {
      const floor = this.project.floorById(shape.floorId);
      const index = floor?.dimensions.findIndex((d) => d.id === shape.id()) ?? -1;
      const dimension = floor?.dimensions[index];
      if (!floor || !dimension) return;
      this.project.push([{ type: 'dimension', id: dimension.id, data: {
        prev: { floorId: floor.id, index, points: [...dimension.points] },
        curr: { floorId: floor.id, index, points: [...points] },
      } }]);
      dimension.points = [...points];
    },
  };

  // ---- constraints ---------------------------------------------------------------------------

  private locatorOfShape(shape: ConstraintShape): Locator | undefined {
    return this.shown?.floor.locators.find((l) => l.id === shape.id());
  }

  readonly constraintHandlers: ConstraintHandlers = {
    onVertexDragEnd: (shape, index, point) => {
      const locator = this.locatorOfShape(shape);
      const old = locator?.constraint?.[index];
      const floorId = this.shown?.floor.id;
      if (!locator?.constraint || !old || !floorId) return;
      this.project.push([{ type: 'constraint-point', id: locator.id, data: {
        prev: { floorId, index, x: old.x, y: old.y },
        curr: { floorId, index, x: point.x, y: point.y },
      } }]);
      locator.constraint[index] = { x: point.x, y: point.y };
      this.project.redrawHeatmapOnly();
    },
    onVertexRemove: (shape, index) => {
      const locator = this.locatorOfShape(shape);
      const floorId = this.shown?.floor.id;
      const old = locator?.constraint?.[index];
      if (!locator?.constraint || !old || !floorId || shape.handles.length <= 3) return;
      shape.removeVertex(index);
      this.project.push([{ type: 'rm-constraint-point', id: locator.id, data: { floorId, index, x: old.x, y: old.y } }]);
      removeVertex(locator.constraint, index);
      this.project.redrawHeatmapOnly();
    },
    onOutlineMove: (shape, point) => {
      const near = shape.edgeNear(point);
      if (!near) {
        this.clearPreview();
        return;
      }
      if (this.preview && this.preview.locatorId !== shape.id()) this.clearPreview();
      shape.showPreview(near.point);
      this.preview = { locatorId: shape.id(), edge: near.edge, point: near.point };
    },
    onOutlineLeave: () => this.clearPreview(),
  };

  clearPreview(): void {
    if (this.preview) this.project.constraintShape(this.preview.locatorId)?.removePreview();
    this.preview = undefined;
  }

  /** Inserts the previewed vertex; false when no preview is showing. */
  insertPreviewedVertex(): boolean {
    const preview = this.preview;
    const shown = this.shown;
    if (!preview || !shown) return false;
    const shape = this.project.constraintShape(preview.locatorId);
    const locator = shown.floor.locators.find((l) => l.id === preview.locatorId);
    this.clearPreview();
    if (!shape || !locator?.constraint) return true;
    const index = preview.edge + 1;
    const point = { x: preview.point.x, y: preview.point.y };
    shape.insertVertex(index, point);
    this.project.push([{ type: 'add-constraint-point', id: locator.id, data: { floorId: shown.floor.id, index, ...point } }]);
    insertVertex(locator.constraint, index, point);
    this.project.redrawHeatmapOnly();
    return true;
  }
}
