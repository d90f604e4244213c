// Which pixels of a floor's raster a locator covers: those whose centre lies inside its coverage
// boundary and inside its own constraint. The coverage figures count these pixels, and the
// accuracy views take the locators covering a pixel as the ones that contribute there.

import { PIXELS_PER_METRE, type CoverageBoundary, type LocatorPlacement } from './boundary';
import type { Box } from './edit-boxes';
import { CentreMarker } from './raster';

/** A locator's box on the surface (one pixel of margin, clamped) and 1 for each pixel it covers. */
export interface Cover extends Box {
  inside: Uint8Array;
}

export class CoverMarker {
  private readonly marker = new CentreMarker();
  private boundaryLocal: Float64Array = new Float64Array(0);
  private constraintLocal: Float64Array = new Float64Array(0);
  private insideClip = new Uint8Array(0);

  /**
   * The cover of a locator with this boundary on a surface of width × height pixels whose corner
   * lies at (ox, oy) floor pixels; null when its box lies off the surface.
   */
  cover(locator: LocatorPlacement, boundary: CoverageBoundary, ox: number, oy: number, width: number, height: number): Cover | null {
    const box = boundingBox(boundary.points, ox, oy, width, height);
    if (!box) return null;
    const bw = box.x1 - box.x0;
    const bh = box.y1 - box.y0;
    const size = bw * bh;
    const inside = new Uint8Array(size);
    this.boundaryLocal = toBox(boundary.points, box.x0 + ox, box.y0 + oy, this.boundaryLocal);
    this.marker.mark(this.boundaryLocal, bw, bh, inside);
    const constraint = this.constraintInBox(locator, box.x0 + ox, box.y0 + oy);
    if (constraint) {
      if (this.insideClip.length < size) this.insideClip = new Uint8Array(Math.max(size, 2 * this.insideClip.length));
      this.marker.mark(constraint, bw, bh, this.insideClip);
      for (let i = 0; i < size; i++) inside[i] = inside[i]! & this.insideClip[i]!;
    }
    return { ...box, inside };
  }

  /** The locator's constraint in pixels of a box whose corner lies at (dx, dy) floor pixels. */
  constraintInBox(locator: LocatorPlacement, dx: number, dy: number): Float64Array | undefined {
    if (!locator.constraint) return undefined;
    const polygon = locator.constraint.flatMap((v) => [
      PIXELS_PER_METRE * (v.x + locator.position.x),
      PIXELS_PER_METRE * (v.y + locator.position.y),
    ]);
    this.constraintLocal = toBox(polygon, dx, dy, this.constraintLocal);
    return this.constraintLocal;
  }
}

/** The polygon shifted by (−dx, −dy), in `scratch` when it fits (a view of it is returned). */
function toBox(points: ArrayLike<number>, dx: number, dy: number, scratch: Float64Array): Float64Array {
  const out = scratch.length >= points.length ? scratch : new Float64Array(points.length);
  for (let i = 0; i < points.length; i += 2) {
    out[i] = points[i]! - dx;
    out[i + 1] = points[i + 1]! - dy;
  }
  return out.length === points.length ? out : out.subarray(0, points.length);
}

/**
 * The bounding box in surface pixels (one pixel of margin, clamped to the surface) of a polygon in
 * floor pixels, the surface's corner at (ox, oy).
 */
function boundingBox(points: Float64Array, ox: number, oy: number, width: number, height: number): Box | undefined {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (let i = 0; i < points.length; i += 2) {
    minX = Math.min(minX, points[i]!);
    maxX = Math.max(maxX, points[i]!);
    minY = Math.min(minY, points[i + 1]!);
    maxY = Math.max(maxY, points[i + 1]!);
  }
  const box = {
    x0: Math.max(0, Math.floor(minX - ox) - 1),
    y0: Math.max(0, Math.floor(minY - oy) - 1),
    x1: Math.min(width, Math.ceil(maxX - ox) + 1),
    y1: Math.min(height, Math.ceil(maxY - oy) + 1),
  };
  return box.x0 < box.x1 && box.y0 < box.y1 ? box : undefined;
}
