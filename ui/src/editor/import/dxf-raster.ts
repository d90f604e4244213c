// Draws a read DXF drawing onto a 2D canvas: black on white, y pointing up as in the drawing, the
// hidden layers left out.

import { drawingExtents, type DxfDrawing, type Extents } from './dxf';
import { fitScale, type RenderSize } from './picture-size';

/** Blank pixels around the drawing. */
export const DXF_MARGIN = 8;

export interface DxfLayout extends RenderSize {
  extents: Extents;
}

/** Where the visible part of a drawing goes on a picture `pixelWidth` pixels wide (within the pixel limit). */
export function dxfLayout(drawing: DxfDrawing, hidden: ReadonlySet<string>, pixelWidth: number): DxfLayout | undefined {
  const extents = drawingExtents(drawing, hidden);
  if (!extents) return undefined;
  const w = Math.max(extents.maxX - extents.minX, 1e-9), h = Math.max(extents.maxY - extents.minY, 1e-9);
  const inner = Math.max(1, pixelWidth - 2 * DXF_MARGIN);
  const fitted = fitScale(w, h, inner / w, Number.MAX_SAFE_INTEGER);
  // The pixel limit counts the margin too.
  const limited = fitScale(w + (2 * DXF_MARGIN) / fitted.scale, h + (2 * DXF_MARGIN) / fitted.scale, fitted.scale);
  return { ...limited, extents };
}

type Context2D = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

/** Lets the thread breathe between pieces of a long drawing. */
const pause = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));

export async function drawDxf(context: Context2D, drawing: DxfDrawing, hidden: ReadonlySet<string>, layout: DxfLayout, progress?: (done: number) => void): Promise<void> {
  const { extents, scale, width, height } = layout;
  const margin = DXF_MARGIN;
  context.fillStyle = '#ffffff';
  context.fillRect(0, 0, width, height);
  context.strokeStyle = '#000000';
  context.fillStyle = '#000000';
  // Hairlines: the engine strokes them several times faster than wider lines (0.9 s against 3.6 s
  // for 100,000 entities in WebKit); wider pictures get proportionally wider lines.
  context.lineWidth = Math.max(1, width / 4000);
  const X = (x: number) => (x - extents.minX) * scale + margin;
  const Y = (y: number) => (extents.maxY - y) * scale + margin;
  const total = drawing.paths.length;
  const step = Math.max(1, Math.floor(total / 20));
  context.beginPath();
  for (let k = 0; k < total; k++) {
    const path = drawing.paths[k]!;
    if (hidden.has(path.layer)) continue;
    const p = path.points;
    context.moveTo(X(p[0]!), Y(p[1]!));
    for (let i = 2; i < p.length; i += 2) context.lineTo(X(p[i]!), Y(p[i + 1]!));
    if (path.closed) context.closePath();
    // One path of a few thousand pieces at a time keeps the rasteriser's work even.
    if (k % 2000 === 1999) {
      context.stroke();
      context.beginPath();
      if (k % 10000 === 9999) await pause();
    }
    if (progress && k % step === 0) progress((0.9 * k) / total);
  }
  context.stroke();
  for (const [k, text] of drawing.texts.entries()) {
    if (k % 1000 === 999) await pause();
    if (hidden.has(text.layer)) continue;
    const size = text.height * scale;
    if (size < 1) continue;
    context.save();
    context.translate(X(text.x), Y(text.y));
    context.rotate((-text.rotation * Math.PI) / 180);
    context.font = `${size}px sans-serif`;
    context.textAlign = text.align;
    context.textBaseline = 'alphabetic';
    context.fillText(text.text, 0, 0);
    context.restore();
  }
  progress?.(1);
}
