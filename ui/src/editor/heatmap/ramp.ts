// A locator's fills inside its boundary, over the locator's box: the ramp (the radial gradient from
// white through cyan to blue, premultiplied, times the fill's coverage) and the coverage of a solid
// fill (its mask).
//
// Two painters give them. The page has the engine paint them on a box-sized canvas, so that the
// rim's anti-aliasing and the gradient's rounding are exactly those of canvas fills of the whole
// floor; elsewhere (and as the reference arithmetic) they come from the polygon's exact-area
// coverage.

import type { CoverageBoundary, RampStops } from './boundary';
import { clipToBox, CoverageBuffer } from './raster';

/**
 * The box a ramp is painted over: its corner (x0, y0) and size on the surface, in pixels, and the
 * surface's corner (ox, oy) in floor pixels.
 */
export interface RampArea {
  x0: number;
  y0: number;
  width: number;
  height: number;
  ox: number;
  oy: number;
}

/**
 * Writes the ramp, premultiplied RGBA, into `ramp` (4 × width × height, zeroed) and the solid
 * fill's coverage into `mask` (width × height).
 */
export type RampPainter = (boundary: CoverageBoundary, stops: RampStops, area: RampArea, ramp: Uint8Array, mask: Uint8Array) => void;

/**
 * The ramp computed per pixel centre, times the boundary polygon's exact-area coverage (the mask),
 * rounded as a surface stores it.
 */
export const computeRamp: RampPainter = (boundary, stops, area, out, mask) => {
  const { width, height } = area;
  const local = boundary.points.map((v, i) => v - (i % 2 ? area.oy + area.y0 : area.ox + area.x0));
  const fill = new CoverageBuffer();
  fill.reset(width, height);
  fill.addPolygon(clipToBox(local, width, height));
  fill.toAlpha(mask);
  const coverage = mask;
  const cx = boundary.px - area.ox - area.x0;
  const cy = boundary.py - area.oy - area.y0;
  const dMax = boundary.dMax;
  const { white, cyan } = stops;
  const redSpan = cyan - white;
  const greenSpan = 1 - cyan;
  for (let y = 0; y < height; y++) {
    const dy = y + 0.5 - cy;
    for (let x = 0; x < width; x++) {
      const i = y * width + x;
      const fill = coverage[i]!;
      if (fill === 0) continue;
      // The ramp's colour at this pixel's centre (blue is 255 throughout).
      const dx = x + 0.5 - cx;
      const t = Math.sqrt(dx * dx + dy * dy) / dMax;
      let red = 255;
      let green = 255;
      if (t >= 1) {
        red = 0;
        green = 0;
      } else if (t > cyan) {
        red = 0;
        green = 255 * (1 - (t - cyan) / greenSpan);
      } else if (t > white) {
        red = 255 * (1 - (t - white) / redSpan);
      }
      const q = 4 * i;
      out[q] = Math.round((red * fill) / 255);
      out[q + 1] = Math.round((green * fill) / 255);
      // The ramp is opaque and blue throughout: its blue and alpha are the coverage.
      out[q + 2] = fill;
      out[q + 3] = fill;
    }
  }
};

/** Paints ramps with the engine's Canvas 2D, on one canvas kept for every box. */
export class CanvasRampPainter {
  private readonly canvas = document.createElement('canvas');
  private readonly context: CanvasRenderingContext2D;

  constructor() {
    const context = this.canvas.getContext('2d', { willReadFrequently: true });
    if (!context) throw new Error('no 2D canvas context');
    this.context = context;
  }

  readonly paint: RampPainter = (boundary, stops, area, out, mask) => {
    const { canvas, context } = this;
    const { width, height } = area;
    if (canvas.width < width || canvas.height < height) {
      canvas.width = Math.max(canvas.width, width);
      canvas.height = Math.max(canvas.height, height);
    }
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.clearRect(0, 0, width, height);
    // Placed as on a canvas of the whole surface and shifted by whole pixels: the engine then
    // computes the same coverage and gradient as it would there.
    context.setTransform(1, 0, 0, 1, -area.x0, -area.y0);
    context.beginPath();
    const points = boundary.points;
    for (let i = 0; i < points.length; i += 2) context.lineTo(points[i]! - area.ox, points[i + 1]! - area.oy);
    context.closePath();
    // The mask: a solid fill, whose alpha is the coverage (a shaded fill may round it otherwise).
    context.fillStyle = '#ffffff';
    context.fill();
    const solid = context.getImageData(0, 0, width, height).data;
    for (let i = 0; i < mask.length; i++) mask[i] = solid[4 * i + 3]!;
    context.clearRect(area.x0, area.y0, width, height);
    const cx = boundary.px - area.ox;
    const cy = boundary.py - area.oy;
    const gradient = context.createRadialGradient(cx, cy, 0, cx, cy, boundary.dMax);
    gradient.addColorStop(0, '#ffffff');
    gradient.addColorStop(stops.white, '#ffffff');
    gradient.addColorStop(stops.cyan, '#00ffff');
    gradient.addColorStop(1, '#0000ff');
    context.fillStyle = gradient;
    context.fill();
    // The canvas hands out straight colour; multiplied back it is what the canvas held.
    const data = context.getImageData(0, 0, width, height).data;
    for (let q = 0; q < data.length; q += 4) {
      const alpha = data[q + 3]!;
      if (alpha === 0) continue;
      out[q] = Math.round((data[q]! * alpha) / 255);
      out[q + 1] = Math.round((data[q + 1]! * alpha) / 255);
      out[q + 2] = Math.round((data[q + 2]! * alpha) / 255);
      out[q + 3] = alpha;
    }
  };
}
