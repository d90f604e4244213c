// The heatmap drawn on Canvas 2D step by step as the written algorithm has it: four full-floor
// surfaces, every locator cleared, filled, clipped and composited over the whole surface. Slow on
// purpose; the tests and benchmarks compare the typed-array renderer against it in the same engine.

import { drawableBoundary, PIXELS_PER_METRE, type LocatorPlacement } from '../../src/editor/heatmap/boundary';
import type { FloorExtent } from '../../src/editor/heatmap/heatmap';

type Context = CanvasRenderingContext2D;

function surface(width: number, height: number): Context {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d', { willReadFrequently: false });
  if (!context) throw new Error('no 2D context');
  return context;
}

export class LiteralHeatmap {
  private surfaces: { a: Context; l: Context; m: Context; k: Context } | undefined;
  private extent = '';

  /** Draws the floor's heatmap into A and returns A's canvas (undefined for a floor without pixels). */
  render(floor: FloorExtent, locators: readonly LocatorPlacement[]): HTMLCanvasElement | undefined {
    const left = -floor.origin.x;
    const top = -floor.origin.y;
    const width = Math.floor(PIXELS_PER_METRE * floor.width);
    const height = Math.floor(PIXELS_PER_METRE * floor.height);
    if (!(width > 0 && height > 0)) return undefined;
    const extent = [left, top, width, height].join();
    if (!this.surfaces || extent !== this.extent) {
      this.surfaces = {
        a: surface(width, height),
        l: surface(width, height),
        m: surface(width, height),
        k: surface(width, height),
      };
      this.extent = extent;
    }
    const { a, l, m, k } = this.surfaces;
    a.globalCompositeOperation = 'source-over';
    a.clearRect(0, 0, width, height);
    m.clearRect(0, 0, width, height);
    a.globalCompositeOperation = 'lighter';
    k.fillStyle = '#ff00ff';
    const ox = PIXELS_PER_METRE * left;
    const oy = PIXELS_PER_METRE * top;
    for (const locator of locators) {
      const drawable = drawableBoundary(locator);
      if (!drawable) continue;
      const { boundary, stops } = drawable;
      l.globalCompositeOperation = 'source-over';
      k.globalCompositeOperation = 'source-over';
      l.clearRect(0, 0, width, height);
      k.clearRect(0, 0, width, height);
      const cx = boundary.px - ox;
      const cy = boundary.py - oy;
      const gradient = l.createRadialGradient(cx, cy, 0, cx, cy, boundary.dMax);
      gradient.addColorStop(0, '#ffffff');
      gradient.addColorStop(stops.white, '#ffffff');
      gradient.addColorStop(stops.cyan, '#00ffff');
      gradient.addColorStop(1, '#0000ff');
      l.fillStyle = gradient;
      for (const context of [l, k]) {
        context.beginPath();
        for (let i = 0; i < boundary.points.length; i += 2) {
          context.lineTo(boundary.points[i]! - ox, boundary.points[i + 1]! - oy);
        }
        context.closePath();
        context.fill();
      }
      if (locator.constraint) {
        for (const context of [l, k]) {
          context.globalCompositeOperation = 'destination-in';
          context.beginPath();
          for (const v of locator.constraint) {
            context.lineTo(
              PIXELS_PER_METRE * (v.x + locator.position.x) - ox,
              PIXELS_PER_METRE * (v.y + locator.position.y) - oy,
            );
          }
          context.closePath();
          context.fillStyle = '#000000';
          context.fill();
        }
        k.fillStyle = '#ff00ff';
      }
      a.drawImage(l.canvas, 0, 0);
      m.drawImage(k.canvas, 0, 0);
    }
    a.globalCompositeOperation = 'difference';
    a.drawImage(m.canvas, 0, 0);
    return a.canvas;
  }
}
