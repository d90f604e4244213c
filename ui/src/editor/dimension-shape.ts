// A dimension on the stage: a line, its length written along it, and two end handles shown while it
// is selected. Line width, handle size and label size stay constant on the screen.

import Konva from 'konva';
import type { Dimension } from '../project/document';
import { dimensionText } from './geometry';
import { PIXELS_PER_METRE_AT_100, screenConstant } from './viewport';

const COLOUR = 'skyblue';

type Points = [number, number, number, number];

export interface DimensionHandlers {
  /** A handle drag ended: the line's new points. */
  onHandleDragEnd(shape: DimensionShape, points: Points): void;
}

export class DimensionShape extends Konva.Group {
  readonly line: Konva.Line;
  readonly label: Konva.TextPath;
  readonly handles: [Konva.Circle, Konva.Circle];
  selected = false;
  private stageScale = PIXELS_PER_METRE_AT_100;

  constructor(
    dimension: Dimension,
    /** The floor the dimension belongs to. */
    readonly floorId: string,
    handlers: DimensionHandlers,
  ) {
    super({ id: dimension.id, name: 'editable', draggable: false });
    this.setAttr('editType', 'dimension');
    this.line = new Konva.Line({ name: 'dimension-line', stroke: COLOUR, hitStrokeWidth: 0.3 });
    this.label = new Konva.TextPath({ name: 'dimension-text', fontFamily: 'Number', fill: COLOUR, align: 'center', text: '', data: 'M0 0 L1 0' });
    this.add(this.line, this.label);
    const handle = (): Konva.Circle =>
      new Konva.Circle({ name: 'dimension-circle', fill: 'white', stroke: COLOUR, draggable: true });
    this.handles = [handle(), handle()];
    this.handles.forEach((circle, end) => {
      circle.on('dragmove', () => this.drawPoints(this.pointsWithHandle(end)));
      circle.on('dragend', () => handlers.onHandleDragEnd(this, this.pointsWithHandle(end)));
    });
    this.follow(dimension);
  }

  private pointsWithHandle(end: number): Points {
    const p = [...(this.line.points() as number[])] as Points;
    const circle = this.handles[end]!;
    p[end * 2] = circle.x();
    p[end * 2 + 1] = circle.y();
    return p;
  }

  /** Line, handles, label text and path from the points. */
  follow(dimension: Dimension): void {
    const p = (Array.isArray(dimension.points) ? dimension.points : []).map((v) => (Number.isFinite(v) ? v : 0));
    this.drawPoints([p[0] ?? 0, p[1] ?? 0, p[2] ?? 0, p[3] ?? 0]);
  }

  private drawPoints(points: Points): void {
    const [x1, y1, x2, y2] = points;
    this.line.points(points);
    this.handles[0].position({ x: x1, y: y1 });
    this.handles[1].position({ x: x2, y: y2 });
    this.label.text(dimensionText(points));
    this.placeLabel();
  }

  private placeLabel(): void {
    const [x1, y1, x2, y2] = this.line.points() as Points;
    this.label.fontSize(screenConstant(this.stageScale, 0.3));
    this.label.data(`M${x1} ${y1} L${x2} ${y2}`);
  }

  /** Screen-constant sizes at stage scale s. */
  setStageScale(scale: number): void {
    this.stageScale = scale;
    const k = screenConstant(scale);
    this.line.strokeWidth(0.04 * k);
    for (const circle of this.handles) circle.setAttrs({ radius: 0.1 * k, strokeWidth: 0.04 * k });
    this.placeLabel();
  }

  select(): void {
    if (this.selected) return;
    this.selected = true;
    this.line.opacity(0.5);
    this.label.opacity(0.5);
    this.setStageScale(this.stageScale);
    this.add(...this.handles);
  }

  unselect(): void {
    this.selected = false;
    this.line.opacity(1);
    this.label.opacity(1);
    for (const circle of this.handles) circle.remove();
  }
}
