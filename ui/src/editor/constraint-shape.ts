// A locator's constraint polygon on the stage: the outline, one draggable handle per vertex and, while
// the pointer is near an edge, a preview of the vertex a click would insert there. Coordinates are
// relative to the locator, whose position the group takes.

import Konva from 'konva';
import type { PlanePoint } from '../project/document';
import { closestEdgeWithin } from './geometry';
import { PIXELS_PER_METRE_AT_100, screenConstant } from './viewport';

export interface ConstraintHandlers {
  onVertexDragEnd(shape: ConstraintShape, index: number, point: PlanePoint): void;
  /** Right-click on a vertex handle. */
  onVertexRemove(shape: ConstraintShape, index: number): void;
  /** The pointer moved over the outline (position relative to the locator). */
  onOutlineMove(shape: ConstraintShape, point: PlanePoint): void;
  onOutlineLeave(shape: ConstraintShape): void;
}

export class ConstraintShape extends Konva.Group {
  /** Vertex coordinates x0, y0, x1, y1, … shared with the outline. */
  readonly flat: number[];
  readonly outline: Konva.Line;
  readonly handles: Konva.Circle[] = [];
  private stageScale = PIXELS_PER_METRE_AT_100;

  constructor(
    locatorId: string,
    position: PlanePoint,
    vertices: readonly PlanePoint[],
    private readonly handlers: ConstraintHandlers,
  ) {
    super({ id: locatorId, name: 'constraint', x: position.x, y: position.y });
    this.flat = vertices.flatMap((v) => [v.x, v.y]);
    this.outline = new Konva.Line({ name: 'constraint-line', points: this.flat, closed: true, stroke: 'magenta', hitStrokeWidth: 0.3, fillEnabled: false });
    this.outline.on('mousemove', () => {
      const p = this.getRelativePointerPosition();
      if (p) handlers.onOutlineMove(this, p);
    });
    this.outline.on('mouseleave', () => handlers.onOutlineLeave(this));
    this.add(this.outline);
    vertices.forEach((v, i) => this.insertHandle(i, v));
  }

  vertices(): PlanePoint[] {
    const out: PlanePoint[] = [];
    for (let i = 0; i + 1 < this.flat.length; i += 2) out.push({ x: this.flat[i]!, y: this.flat[i + 1]! });
    return out;
  }

  private handleIndex(circle: Konva.Circle): number {
    return this.handles.indexOf(circle);
  }

  private insertHandle(index: number, v: PlanePoint): void {
    const k = screenConstant(this.stageScale);
    const circle = new Konva.Circle({
      name: 'constraint-circle', x: v.x, y: v.y, radius: 0.1 * k, strokeWidth: 0.04 * k,
      fill: 'white', stroke: 'magenta', draggable: true,
    });
    circle.on('dragmove', () => {
      const i = this.handleIndex(circle);
      this.flat[i * 2] = circle.x();
      this.flat[i * 2 + 1] = circle.y();
      this.outline.points(this.flat);
    });
    circle.on('dragend', () => this.handlers.onVertexDragEnd(this, this.handleIndex(circle), circle.position()));
    circle.on('contextmenu', (event) => {
      event.evt.preventDefault();
      event.cancelBubble = true;
      this.handlers.onVertexRemove(this, this.handleIndex(circle));
    });
    this.handles.splice(index, 0, circle);
    this.add(circle);
  }

  setVertex(index: number, v: PlanePoint): void {
    if (index < 0 || index >= this.handles.length) return;
    this.flat[index * 2] = v.x;
    this.flat[index * 2 + 1] = v.y;
    this.handles[index]!.position(v);
    this.outline.points(this.flat);
  }

  insertVertex(index: number, v: PlanePoint): void {
    this.flat.splice(index * 2, 0, v.x, v.y);
    this.outline.points(this.flat);
    this.insertHandle(index, v);
  }

  removeVertex(index: number): void {
    if (index < 0 || index >= this.handles.length) return;
    this.flat.splice(index * 2, 2);
    this.outline.points(this.flat);
    this.handles.splice(index, 1)[0]!.destroy();
  }

  /** The edge within 5 screen pixels of p (relative to the locator), first in vertex order. */
  edgeNear(p: PlanePoint): { edge: number; point: PlanePoint } | undefined {
    return closestEdgeWithin(p, this.vertices(), screenConstant(this.stageScale, 0.1));
  }

  setStageScale(scale: number): void {
    this.stageScale = scale;
    const k = screenConstant(scale);
    this.outline.strokeWidth(0.04 * k);
    for (const circle of this.handles) circle.setAttrs({ radius: 0.1 * k, strokeWidth: 0.04 * k });
    this.findOne<Konva.Circle>('.constraint-circle-preview')?.setAttrs({ radius: 0.1 * k, strokeWidth: 0.04 * k });
  }

  /** Shows (or moves) the insertion preview at p. */
  showPreview(p: PlanePoint): void {
    const k = screenConstant(this.stageScale);
    let preview = this.findOne<Konva.Circle>('.constraint-circle-preview');
    if (!preview) {
      preview = new Konva.Circle({ name: 'constraint-circle-preview', fill: 'white', stroke: 'deepskyblue', listening: false });
      this.add(preview);
    }
    preview.setAttrs({ x: p.x, y: p.y, radius: 0.1 * k, strokeWidth: 0.04 * k });
  }

  removePreview(): void {
    this.findOne('.constraint-circle-preview')?.destroy();
  }
}
