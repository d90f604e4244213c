// The heatmap of one floor computed on typed arrays, following what the canvas compositing does
// pixel by pixel: each locator's radial ramp filled inside its boundary (premultiplied colour
// times the fill's coverage), cut by its own constraint (destination-in), added into A with
// saturation (lighter); its magenta mask laid over M (source-over); then M drawn onto A with the
// difference blend. Only each locator's bounding box is touched; outside it the ramp and the mask
// are transparent, so the result is the same.
//
// In the same pass it counts, per pixel, the locators whose boundary (cut by their own constraint)
// holds the pixel's centre, for the coverage figures.

import { drawableBoundary, PIXELS_PER_METRE, type LocatorPlacement, type RampStops } from './boundary';
import { clipToBox, CoverageBuffer, markCentresInside } from './raster';

/** What the heatmap needs of a floor (a document floor fits). */
export interface FloorExtent {
  width: number;
  height: number;
  origin: { x: number; y: number };
}

/** Shares of the floor (0..1) whose pixel centres are covered by at least 1, 2 and 3 locators. */
export interface CoverageFigures {
  atLeast1: number;
  atLeast2: number;
  atLeast3: number;
}

export interface HeatmapImage {
  /** Straight (not premultiplied) RGBA, `width` × `height` pixels at 3 pixels per metre. */
  data: Uint8ClampedArray;
  width: number;
  height: number;
  /** Floor position of the image's top-left corner, metres. */
  left: number;
  top: number;
  figures: CoverageFigures;
}

/** A box of surface pixels, end exclusive. */
interface Box {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

/**
 * Computes heatmaps, keeping its surfaces while the floor's extent stays. A: premultiplied RGBA
 * accumulator; M: the mask accumulator, one level per pixel (the mask is magenta, so its red, blue
 * and alpha are equal and its green is 0); the locator's ramp and mask live only as coverage over
 * its box.
 */
export class HeatmapRenderer {
  private width = -1;
  private height = -1;
  private left = NaN;
  private top = NaN;
  private a = new Uint8ClampedArray(0);
  private m = new Uint8ClampedArray(0);
  private counts = new Uint8Array(0);
  private output = new Uint8ClampedArray(0);
  private readonly fill = new CoverageBuffer();
  private readonly clip = new CoverageBuffer();
  private fillAlpha = new Uint8Array(0);
  private clipAlpha = new Uint8Array(0);
  private inside = new Uint8Array(0);
  private insideClip = new Uint8Array(0);

  /**
   * The heatmap of a floor with these locators, or undefined when the floor has no pixels. The
   * returned image's buffer belongs to the renderer and is overwritten by the next call.
   */
  render(floor: FloorExtent, locators: readonly LocatorPlacement[]): HeatmapImage | undefined {
    const left = -floor.origin.x;
    const top = -floor.origin.y;
    const width = Math.floor(PIXELS_PER_METRE * floor.width);
    const height = Math.floor(PIXELS_PER_METRE * floor.height);
    if (!(width > 0 && height > 0)) return undefined;
    this.prepare(width, height, left, top);

    const ox = PIXELS_PER_METRE * left;
    const oy = PIXELS_PER_METRE * top;
    for (const locator of locators) {
      const drawable = drawableBoundary(locator);
      if (!drawable) continue;
      const { boundary, stops } = drawable;
      const points = boundary.points.map((v, i) => v - (i % 2 === 0 ? ox : oy));
      const constraint = locator.constraint?.flatMap((v) => [
        PIXELS_PER_METRE * (v.x + locator.position.x) - ox,
        PIXELS_PER_METRE * (v.y + locator.position.y) - oy,
      ]);
      const box = boundingBox(points, width, height);
      if (!box) continue;
      this.drawLocator(box, points, constraint, boundary.px - ox, boundary.py - oy, boundary.dMax, stops);
    }
    const figures = this.composite();
    return { data: this.output, width, height, left, top, figures };
  }

  private prepare(width: number, height: number, left: number, top: number): void {
    if (width === this.width && height === this.height && left === this.left && top === this.top) {
      this.a.fill(0);
      this.m.fill(0);
      this.counts.fill(0);
      return;
    }
    this.width = width;
    this.height = height;
    this.left = left;
    this.top = top;
    const pixels = width * height;
    this.a = new Uint8ClampedArray(4 * pixels);
    this.m = new Uint8ClampedArray(pixels);
    this.counts = new Uint8Array(pixels);
    this.output = new Uint8ClampedArray(4 * pixels);
  }

  private drawLocator(
    box: Box,
    points: Float64Array,
    constraint: number[] | undefined,
    cx: number,
    cy: number,
    dMax: number,
    stops: RampStops,
  ): void {
    const bw = box.x1 - box.x0;
    const bh = box.y1 - box.y0;
    const size = bw * bh;
    if (this.fillAlpha.length < size) {
      const capacity = Math.max(size, 2 * this.fillAlpha.length);
      this.fillAlpha = new Uint8Array(capacity);
      this.clipAlpha = new Uint8Array(capacity);
      this.inside = new Uint8Array(capacity);
      this.insideClip = new Uint8Array(capacity);
    }
    const local = (poly: ArrayLike<number>): Float64Array =>
      Float64Array.from(poly, (v, i) => v - (i % 2 === 0 ? box.x0 : box.y0));
    const boundaryLocal = local(points);
    this.fill.reset(bw, bh);
    this.fill.addPolygon(clipToBox(boundaryLocal, bw, bh));
    this.fill.toAlpha(this.fillAlpha);
    markCentresInside(boundaryLocal, bw, bh, this.inside);
    const clipped = constraint !== undefined;
    if (constraint) {
      const constraintLocal = local(constraint);
      this.clip.reset(bw, bh);
      this.clip.addPolygon(clipToBox(constraintLocal, bw, bh));
      this.clip.toAlpha(this.clipAlpha);
      markCentresInside(constraintLocal, bw, bh, this.insideClip);
    }

    const { a, m, counts, fillAlpha, clipAlpha, inside, insideClip } = this;
    const width = this.width;
    const { white, cyan } = stops;
    const redSpan = cyan - white;
    const greenSpan = 1 - cyan;
    for (let y = 0; y < bh; y++) {
      const dy = box.y0 + y + 0.5 - cy;
      for (let x = 0; x < bw; x++) {
        const i = y * bw + x;
        const p = (box.y0 + y) * width + box.x0 + x;
        if (inside[i] && (!clipped || insideClip[i])) counts[p] = Math.min(255, counts[p]! + 1);
        let coverage = fillAlpha[i]!;
        if (coverage === 0) continue;
        // The ramp's colour at this pixel's centre (blue is 255 throughout).
        const dx = box.x0 + x + 0.5 - cx;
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
        // Fill: premultiplied colour times coverage, rounded to levels as the surface stores it.
        let r = Math.round((red * coverage) / 255);
        let g = Math.round((green * coverage) / 255);
        let b = coverage;
        if (clipped) {
          const keep = clipAlpha[i]!;
          if (keep === 0) continue;
          r = Math.round((r * keep) / 255);
          g = Math.round((g * keep) / 255);
          b = Math.round((b * keep) / 255);
          coverage = b;
        }
        // Lighter into A (the clamped array saturates), source-over of magenta into M.
        const q = 4 * p;
        a[q] = a[q]! + r;
        a[q + 1] = a[q + 1]! + g;
        a[q + 2] = a[q + 2]! + b;
        a[q + 3] = a[q + 3]! + coverage;
        m[p] = coverage + Math.round((m[p]! * (255 - coverage)) / 255);
      }
    }
  }

  /** M onto A with the difference blend, straight RGBA out, and the coverage figures. */
  private composite(): CoverageFigures {
    const { a, m, counts, output } = this;
    const out32 = new Uint32Array(output.buffer, output.byteOffset, output.length / 4);
    const pixels = counts.length;
    let one = 0;
    let two = 0;
    let three = 0;
    for (let p = 0; p < pixels; p++) {
      const n = counts[p]!;
      if (n !== 0) {
        one++;
        if (n >= 2) {
          two++;
          if (n >= 3) three++;
        }
      }
      const q = 4 * p;
      const da = a[q + 3]!;
      const s = m[p]!;
      if (da === 0 && s === 0) {
        out32[p] = 0;
        continue;
      }
      // Source M = (s, 0, s, s) premultiplied; destination A. Since a colour never exceeds its
      // alpha, min(Sc·Da, Dc·Sa) is Dc·Sa for red and blue; green's source is 0.
      const twoS = (2 * s) / 255;
      const red = s + a[q]! - twoS * a[q]!;
      const green = a[q + 1]!;
      const blue = s + a[q + 2]! - twoS * a[q + 2]!;
      const alpha = Math.round(s + da - (s * da) / 255);
      const k = 255 / alpha;
      out32[p] =
        ((alpha << 24) |
          (Math.min(255, Math.round(Math.round(blue) * k)) << 16) |
          (Math.min(255, Math.round(green * k)) << 8) |
          Math.min(255, Math.round(Math.round(red) * k))) >>>
        0;
    }
    return { atLeast1: one / pixels, atLeast2: two / pixels, atLeast3: three / pixels };
  }
}

/** The polygon's bounding box in whole pixels (one pixel of margin), clamped to the surface. */
function boundingBox(points: Float64Array, width: number, height: number): Box | undefined {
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
    x0: Math.max(0, Math.floor(minX) - 1),
    y0: Math.max(0, Math.floor(minY) - 1),
    x1: Math.min(width, Math.ceil(maxX) + 1),
    y1: Math.min(height, Math.ceil(maxY) + 1),
  };
  return box.x0 < box.x1 && box.y0 < box.y1 ? box : undefined;
}
