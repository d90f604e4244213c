// A locator body on the stage: a group (rect, light, text) that moves and turns as a whole and is
// scaled by 50 / s so that it keeps its screen size. Thousands of bodies stay fast in the web view
// because a body draws one pre-rendered bitmap of its model instead of its parts, and takes pointer
// input through its square alone.

import Konva from 'konva';
import type { HitCanvas, SceneCanvas } from 'konva/lib/Canvas';
import type { Locator } from '../project/document';
import { bodySide, locatorModel, type BodySize } from './locator-models';

/** Screen pixels of one body unit (the body is scaled so that one unit keeps this size). */
const PIXELS_PER_UNIT = 50;
/** Room around the body in the bitmap for its shadow, in body units. */
const MARGIN = 0.3;

interface PartGeometry {
  rect: { x: number; y: number; size: number };
  light: { x: number; y: number; width: number; height: number };
  text: { x: number; y: number; width: number; fontSize: number };
}

const GEOMETRY: Record<BodySize, PartGeometry> = {
  small: {
    rect: { x: -0.3, y: -0.3, size: 0.6 },
    light: { x: -0.025, y: 0.1, width: 0.05, height: 0.15 },
    text: { x: -0.315, y: -0.15, width: 0.6, fontSize: 0.23 },
  },
  large: {
    rect: { x: -0.5, y: -0.5, size: 1 },
    light: { x: -0.04, y: 0.18, width: 0.08, height: 0.25 },
    text: { x: -0.52, y: -0.2, width: 1, fontSize: 0.46 },
  },
};

function buildParts(model: string): Konva.Shape[] {
  const { body, bodyText: label } = locatorModel(model);
  const g = GEOMETRY[body];
  return [
    new Konva.Rect({
      name: 'rect', x: g.rect.x, y: g.rect.y, width: g.rect.size, height: g.rect.size,
      fill: '#000', stroke: 'lime', strokeWidth: 0.01, shadowBlur: 10, cornerRadius: 0.1,
    }),
    new Konva.Rect({
      name: 'light', x: g.light.x, y: g.light.y, width: g.light.width, height: g.light.height,
      fill: 'lime', shadowBlur: 10, cornerRadius: 0.1, listening: false,
    }),
    new Konva.Text({
      name: 'text', x: g.text.x, y: g.text.y, width: g.text.width, fontSize: g.text.fontSize,
      text: label, fontFamily: 'Square', align: 'center', fill: 'white', listening: false,
    }),
  ];
}

interface Bitmap {
  canvas: HTMLCanvasElement;
  /** Body units covered by the bitmap, from (−half, −half). */
  half: number;
}

function roundedRect(c: CanvasRenderingContext2D, x: number, y: number, w: number, h: number, r: number): void {
  const radius = Math.min(r, w / 2, h / 2);
  c.beginPath();
  c.moveTo(x + radius, y);
  c.arcTo(x + w, y, x + w, y + h, radius);
  c.arcTo(x + w, y + h, x, y + h, radius);
  c.arcTo(x, y + h, x, y, radius);
  c.arcTo(x, y, x + w, y, radius);
  c.closePath();
}

/** Draws a model's body at its screen size (shadows are 10 screen pixels, as on the stage). */
function renderBitmap(model: string, pixelRatio: number): Bitmap {
  const { body, bodyText: label } = locatorModel(model);
  const g = GEOMETRY[body];
  const half = bodySide(body) / 2 + MARGIN;
  const unit = PIXELS_PER_UNIT * pixelRatio;
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = Math.ceil(2 * half * unit);
  const c = canvas.getContext('2d')!;
  c.translate(canvas.width / 2, canvas.height / 2);
  c.scale(unit, unit);
  c.shadowColor = 'black';
  c.shadowBlur = 10 * pixelRatio;
  roundedRect(c, g.rect.x, g.rect.y, g.rect.size, g.rect.size, 0.1);
  c.fillStyle = '#000';
  c.fill();
  c.shadowBlur = 0;
  c.lineWidth = 0.01;
  c.strokeStyle = 'lime';
  c.stroke();
  c.shadowBlur = 10 * pixelRatio;
  roundedRect(c, g.light.x, g.light.y, g.light.width, g.light.height, 0.1);
  c.fillStyle = 'lime';
  c.fill();
  c.shadowBlur = 0;
  if (label) {
    c.font = `${g.text.fontSize}px Square`;
    c.textAlign = 'center';
    c.textBaseline = 'top';
    c.fillStyle = 'white';
    // Konva's text box puts the first line's top at y with a line height of one font size.
    c.fillText(label, g.text.x + g.text.width / 2, g.text.y);
  }
  return { canvas, half };
}

/** One bitmap per model, made on first use; rebuilt when the label font has arrived. */
export class LocatorBitmaps {
  private readonly bitmaps = new Map<string, Bitmap>();
  private readonly pixelRatio = Math.max(1, Math.ceil(globalThis.devicePixelRatio || 1));

  get(model: string): Bitmap {
    let bitmap = this.bitmaps.get(model);
    if (!bitmap) {
      bitmap = renderBitmap(model, this.pixelRatio);
      this.bitmaps.set(model, bitmap);
    }
    return bitmap;
  }

  /** Forgets every bitmap, so that they are drawn again (after the label font loads). */
  clear(): void {
    this.bitmaps.clear();
  }
}

/** The parts of one body per model, copied for every later body of that model. */
export class LocatorTemplates {
  private readonly templates = new Map<string, Konva.Shape[]>();

  parts(model: string): Konva.Shape[] {
    let template = this.templates.get(model);
    if (!template) {
      template = buildParts(model);
      this.templates.set(model, template);
    }
    return template.map((part) => part.clone() as Konva.Shape);
  }
}

export class LocatorShape extends Konva.Group {
  constructor(
    locator: Locator,
    private readonly templates: LocatorTemplates,
    private readonly bitmaps: LocatorBitmaps,
  ) {
    super({ id: locator.id, name: 'editable' });
    this.changeModel(locator.model);
    this.setAttr('editType', 'locator');
    this.follow(locator);
  }

  /** Replaces the parts by those of the model's body, with its nominal size. */
  changeModel(model: string): void {
    this.destroyChildren();
    this.add(...this.templates.parts(model));
    const side = bodySide(locatorModel(model).body);
    this.setAttrs({ model, width: side, height: side });
  }

  /** Position, rotation (yaw) and draggability from the locator; a model change rebuilds the parts. */
  follow(locator: Locator): void {
    if (this.getAttr('model') !== locator.model) this.changeModel(locator.model);
    this.setAttrs({
      x: locator.position.x,
      y: locator.position.y,
      rotation: locator.angles.yaw,
      draggable: locator.locked !== true,
    });
  }

  override drawScene(canvas?: SceneCanvas, top?: Konva.Node): this {
    const layer = this.getLayer();
    const target = canvas ?? layer?.getCanvas();
    if (!target || top === this || !this.isVisible()) return super.drawScene(canvas, top);
    const bitmap = this.bitmaps.get(String(this.getAttr('model')));
    const context = target.getContext();
    const m = this.getAbsoluteTransform(top).getMatrix();
    context.save();
    context.setAttr('globalAlpha', this.getAbsoluteOpacity());
    context.transform(m[0], m[1], m[2], m[3], m[4], m[5]);
    context.drawImage(bitmap.canvas, -bitmap.half, -bitmap.half, 2 * bitmap.half, 2 * bitmap.half);
    context.restore();
    return this;
  }

  override drawHit(canvas?: HitCanvas, top?: Konva.Node): this {
    // The square covers the light and the label: one shape in the hit graph per body.
    this.findOne<Konva.Rect>('.rect')?.drawHit(canvas, top);
    return this;
  }
}
