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
import { CentreMarker, clipToBox, CoverageBuffer } from './raster';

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
  private readonly histogram = new Uint32Array(256);
  private output = new Uint8ClampedArray(0);
  private readonly fill = new CoverageBuffer();
  private readonly clip = new CoverageBuffer();
  private readonly marker = new CentreMarker();
  private boundaryLocal: Float64Array = new Float64Array(0);
  private constraintLocal: Float64Array = new Float64Array(0);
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
      const constraint = locator.constraint?.flatMap((v) => [
        PIXELS_PER_METRE * (v.x + locator.position.x),
        PIXELS_PER_METRE * (v.y + locator.position.y),
      ]);
      const box = boundingBox(boundary.points, ox, oy, width, height);
      if (!box) continue;
      this.drawLocator(box, ox, oy, boundary.points, constraint, boundary.px - ox, boundary.py - oy, boundary.dMax, stops);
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

  /** Draws one locator inside its box; polygons are in floor pixels, (ox, oy) the surface's corner. */
  private drawLocator(
    box: Box,
    ox: number,
    oy: number,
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
    const boundaryLocal = (this.boundaryLocal = toBox(points, box.x0 + ox, box.y0 + oy, this.boundaryLocal));
    this.fill.reset(bw, bh);
    this.fill.addPolygon(clipToBox(boundaryLocal, bw, bh));
    this.fill.toAlpha(this.fillAlpha);
    this.marker.mark(boundaryLocal, bw, bh, this.inside);
    const clipped = constraint !== undefined;
    if (constraint) {
      const constraintLocal = (this.constraintLocal = toBox(constraint, box.x0 + ox, box.y0 + oy, this.constraintLocal));
      this.clip.reset(bw, bh);
      this.clip.addPolygon(clipToBox(constraintLocal, bw, bh));
      this.clip.toAlpha(this.clipAlpha);
      this.marker.mark(constraintLocal, bw, bh, this.insideClip);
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
    const histogram = this.histogram.fill(0);
    differenceInto(this.a, this.m, this.output);
    countLevels(this.counts, histogram);
    const pixels = this.counts.length;
    const atLeast = (n: number) => histogram.subarray(n).reduce((sum, v) => sum + v, 0) / pixels;
    return { atLeast1: atLeast(1), atLeast2: atLeast(2), atLeast3: atLeast(3) };
  }
}

/**
 * Draws M = (s, 0, s, s) onto A with the difference blend, both premultiplied:
 * colour = Sc + Dc − 2·min(Sc·Da, Dc·Sa), alpha = Sa + Da − Sa·Da. A colour never exceeds its
 * alpha, so the minimum is Dc·Sa for red and blue; green's source is 0. The result is kept to whole
 * levels as a surface holds it, then written straight (the clamped array rounds and saturates).
 */
function differenceInto(a: Uint8ClampedArray, m: Uint8ClampedArray, output: Uint8ClampedArray): void {
  const out32 = new Uint32Array(output.buffer, output.byteOffset, output.length >> 2);
  const pixels = m.length;
  for (let p = 0; p < pixels; p++) {
    const q = p << 2;
    const da = a[q + 3]!;
    const s = m[p]!;
    if ((da | s) === 0) {
      out32[p] = 0;
      continue;
    }
    const keep = 1 - (2 * s) / 255;
    const alpha = Math.round(s + da - (s * da) / 255);
    const k = 255 / alpha;
    output[q] = Math.round(s + a[q]! * keep) * k;
    output[q + 1] = a[q + 1]! * k;
    output[q + 2] = Math.round(s + a[q + 2]! * keep) * k;
    output[q + 3] = alpha;
  }
}

/** How many pixels hold each count. */
function countLevels(counts: Uint8Array, histogram: Uint32Array): void {
  for (let p = 0; p < counts.length; p++) histogram[counts[p]!]!++;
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
