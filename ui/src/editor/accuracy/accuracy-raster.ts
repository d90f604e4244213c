// The accuracy views of one floor on the heatmap's raster (3 pixels per metre): for every pixel,
// the predicted error e and the error with one locator failed e₁ at its centre, from the locators
// that cover the pixel on the heatmap (boundary and own constraint), coloured by bands; and the
// shares of the floor with e ≤ T and e₁ ≤ T.
//
// The raster keeps e / s and e₁ / s (they do not depend on the angle error s), each locator's
// cover, and the counts of the shares. An edit that moves a few locators recomputes only the
// boxes of the covers that went or came; a new angle error, target or view recolours and counts
// the whole floor without recomputing the geometry; a new tag height recomputes everything.

import { drawableBoundary, PIXELS_PER_METRE, type LocatorPlacement } from '../heatmap/boundary';
import { CoverMarker, type Cover } from '../heatmap/cover';
import { changedBoxes, SpriteCache, type Box, type Drawn } from '../heatmap/edit-boxes';
import type { FloorExtent } from '../heatmap/heatmap';
import type { AccuracySettings } from '../../project/accuracy-settings';
import { errorFactor, RADIANS_PER_DEGREE, type PointErrors } from './model';

/** Which error the view colours. */
export type AccuracyMode = 'accuracy' | 'single-failure';

/** The bands' upper ends, metres; beyond the last, the last colour. */
export const ERROR_BANDS = [0.3, 0.5, 1, 2] as const;
/** One colour per band, the last for errors above 2 m. */
export const BAND_COLOURS: ReadonlyArray<readonly [number, number, number]> = [
  [0, 128, 64],
  [96, 200, 64],
  [250, 220, 50],
  [250, 140, 30],
  [220, 30, 30],
];

/** The band of an error in metres (0 for ≤ 0.3 m … 4 for > 2 m). */
export function bandOf(error: number): number {
  let band = 0;
  while (band < ERROR_BANDS.length && error > ERROR_BANDS[band]!) band++;
  return band;
}

export interface AccuracyFigures {
  /** The target T, metres. */
  target: number;
  /** Shares (0..1) of the floor's pixels with e ≤ T and with e₁ ≤ T. */
  withinTarget: number;
  withinTargetSingleFailure: number;
}

export interface AccuracyImage {
  /** Straight RGBA, `width` × `height` pixels at 3 pixels per metre; transparent where there is no value. */
  data: Uint8ClampedArray;
  width: number;
  height: number;
  /** Floor position of the image's top-left corner, metres. */
  left: number;
  top: number;
  figures: AccuracyFigures;
  /** Where this image differs from the one returned before (in the same buffer); absent when anywhere. */
  changed?: readonly Box[];
}

/** A locator's cover with its position, metres. */
interface Seen extends Cover {
  x: number;
  y: number;
  z: number;
}

/** Rows computed at a time when the whole floor is recomputed: bounds the scratch buffers. */
const BAND_ROWS = 64;

export class AccuracyRaster {
  private width = -1;
  private height = -1;
  private left = NaN;
  private top = NaN;
  private tagHeight = NaN;
  private s = NaN;
  private target = NaN;
  private mode: AccuracyMode = 'accuracy';
  /** e / s and e₁ / s per pixel; NaN where there is no value. */
  private factor = new Float32Array(0);
  private factor1 = new Float32Array(0);
  private output = new Uint8ClampedArray(0);
  private within = 0;
  private within1 = 0;
  private drawn: Drawn<Seen>[] = [];
  private drawnTwice = false;
  private readonly seen = new SpriteCache<Seen>();
  private readonly covers = new CoverMarker();
  private sumA = new Float64Array(0);
  private sumB = new Float64Array(0);
  private sumC = new Float64Array(0);
  private contributors = new Uint16Array(0);
  private worst = new Float64Array(0);

  /**
   * The view of a floor with these locators, or undefined when the floor has no pixels. The
   * image's buffer belongs to the raster and is overwritten by the next call.
   */
  render(floor: FloorExtent, locators: readonly LocatorPlacement[], settings: AccuracySettings, mode: AccuracyMode): AccuracyImage | undefined {
    const left = -floor.origin.x;
    const top = -floor.origin.y;
    const width = Math.floor(PIXELS_PER_METRE * floor.width);
    const height = Math.floor(PIXELS_PER_METRE * floor.height);
    if (!(width > 0 && height > 0)) return undefined;
    const sameSurface = this.prepare(width, height, left, top);
    const sameGeometry = sameSurface && settings.tagHeight === this.tagHeight;
    this.tagHeight = settings.tagHeight;

    const ox = PIXELS_PER_METRE * left;
    const oy = PIXELS_PER_METRE * top;
    const { drawn, twice } = this.seen.render(locators, (locator) => this.coverOf(locator, ox, oy, width, height));
    // Covers drawn twice cannot be told apart in the lists.
    const changed = sameGeometry && !twice && !this.drawnTwice ? changedBoxes(this.drawn, drawn) : undefined;
    this.drawnTwice = twice;
    this.drawn = drawn;

    const s = settings.angleError * RADIANS_PER_DEGREE;
    const recolour = s !== this.s || settings.target !== this.target || mode !== this.mode;
    this.s = s;
    this.target = settings.target;
    this.mode = mode;
    if (changed) {
      for (const box of changed) {
        if (!recolour) this.count(box, -1);
        this.compute(box);
        if (!recolour) this.paint(box);
      }
    } else {
      for (let y0 = 0; y0 < height; y0 += BAND_ROWS) this.compute({ x0: 0, y0, x1: width, y1: Math.min(height, y0 + BAND_ROWS) });
    }
    if (recolour || !changed) {
      this.within = 0;
      this.within1 = 0;
      this.paint({ x0: 0, y0: 0, x1: width, y1: height });
    }
    const pixels = width * height;
    const figures = { target: this.target, withinTarget: this.within / pixels, withinTargetSingleFailure: this.within1 / pixels };
    const partial = changed && !recolour;
    return { data: this.output, width, height, left, top, figures, ...(partial && { changed }) };
  }

  /** The errors of the last render at floor point (x, y); undefined outside its floor. */
  errorsAt(x: number, y: number): PointErrors | undefined {
    const col = Math.floor(PIXELS_PER_METRE * (x - this.left));
    const row = Math.floor(PIXELS_PER_METRE * (y - this.top));
    if (!(col >= 0 && col < this.width && row >= 0 && row < this.height)) return undefined;
    const p = row * this.width + col;
    const value = (factor: number): number | null => (Number.isNaN(factor) ? null : this.s * factor);
    return { error: value(this.factor[p]!), singleFailure: value(this.factor1[p]!) };
  }

  /** Keeps the surfaces for this extent (true) or makes new ones (false). */
  private prepare(width: number, height: number, left: number, top: number): boolean {
    if (width === this.width && height === this.height && left === this.left && top === this.top) return true;
    this.seen.clear();
    this.drawn = [];
    this.width = width;
    this.height = height;
    this.left = left;
    this.top = top;
    const pixels = width * height;
    this.factor = new Float32Array(pixels);
    this.factor1 = new Float32Array(pixels);
    this.output = new Uint8ClampedArray(4 * pixels);
    return false;
  }

  private coverOf(locator: LocatorPlacement, ox: number, oy: number, width: number, height: number): Seen | null {
    const drawable = drawableBoundary(locator);
    const cover = drawable && this.covers.cover(locator, drawable.boundary, ox, oy, width, height);
    return cover ? { ...cover, x: locator.position.x, y: locator.position.y, z: locator.position.z } : null;
  }

  /** Computes e / s and e₁ / s over a box from every cover that touches it. */
  private compute(box: Box): void {
    const bw = box.x1 - box.x0;
    const size = bw * (box.y1 - box.y0);
    if (this.sumA.length < size) {
      const capacity = Math.max(size, 2 * this.sumA.length);
      this.sumA = new Float64Array(capacity);
      this.sumB = new Float64Array(capacity);
      this.sumC = new Float64Array(capacity);
      this.contributors = new Uint16Array(capacity);
      this.worst = new Float64Array(capacity);
    }
    const { sumA, sumB, sumC, contributors, worst } = this;
    sumA.fill(0, 0, size);
    sumB.fill(0, 0, size);
    sumC.fill(0, 0, size);
    contributors.fill(0, 0, size);
    worst.fill(0, 0, size);
    const touching = this.drawn.filter(({ sprite: c }) => c.x0 < box.x1 && c.x1 > box.x0 && c.y0 < box.y1 && c.y1 > box.y0);
    for (const { sprite } of touching) {
      this.eachTerm(sprite, box, (i, a, b, c) => {
        sumA[i] += a;
        sumB[i] += b;
        sumC[i] += c;
        if (contributors[i]! < 65535) contributors[i]!++;
      });
    }
    // The error with each contributor left out in turn: the largest, NaN when one is singular.
    for (const { sprite } of touching) {
      this.eachTerm(sprite, box, (i, a, b, c) => {
        worst[i] = Math.max(worst[i]!, errorFactor(sumA[i]! - a, sumB[i]! - b, sumC[i]! - c));
      });
    }
    const { factor, factor1, width } = this;
    for (let y = box.y0; y < box.y1; y++) {
      let i = (y - box.y0) * bw;
      for (let p = y * width + box.x0, end = y * width + box.x1; p < end; p++, i++) {
        factor[p] = contributors[i] === 0 ? NaN : errorFactor(sumA[i]!, sumB[i]!, sumC[i]!);
        factor1[p] = contributors[i]! < 2 ? NaN : worst[i]!;
      }
    }
  }

  /**
   * Calls `add` with the box index and the entries a, b, c of one cover's contribution at each
   * pixel of the box it covers.
   */
  private eachTerm(cover: Seen, box: Box, add: (i: number, a: number, b: number, c: number) => void): void {
    const x0 = Math.max(box.x0, cover.x0);
    const x1 = Math.min(box.x1, cover.x1);
    const y0 = Math.max(box.y0, cover.y0);
    const y1 = Math.min(box.y1, cover.y1);
    const bw = box.x1 - box.x0;
    const cw = cover.x1 - cover.x0;
    const vz = this.tagHeight - cover.z;
    const vz2 = vz * vz;
    for (let y = y0; y < y1; y++) {
      const vy = this.top + (y + 0.5) / PIXELS_PER_METRE - cover.y;
      const vy2 = vy * vy;
      let k = (y - cover.y0) * cw + (x0 - cover.x0);
      let i = (y - box.y0) * bw + (x0 - box.x0);
      for (let x = x0; x < x1; x++, k++, i++) {
        if (!cover.inside[k]) continue;
        const vx = this.left + (x + 0.5) / PIXELS_PER_METRE - cover.x;
        const vx2 = vx * vx;
        const d2 = vx2 + vy2 + vz2;
        // A locator at the tag point itself tells nothing.
        if (!(d2 > 1e-12)) continue;
        const inv = 1 / (d2 * d2);
        add(i, (d2 - vx2) * inv, -vx * vy * inv, (d2 - vy2) * inv);
      }
    }
  }

  /**
   * Colours a box by the view's error and adds its pixels within the target to the counts;
   * `count(box, -1)` takes them out first when the box is about to change.
   */
  private paint(box: Box): void {
    this.count(box, 1);
    const { output, width, s } = this;
    const values = this.mode === 'accuracy' ? this.factor : this.factor1;
    for (let y = box.y0; y < box.y1; y++) {
      for (let p = y * width + box.x0, end = y * width + box.x1; p < end; p++) {
        const q = 4 * p;
        const f = values[p]!;
        if (Number.isNaN(f)) {
          output[q] = output[q + 1] = output[q + 2] = output[q + 3] = 0;
          continue;
        }
        const colour = BAND_COLOURS[bandOf(s * f)]!;
        output[q] = colour[0];
        output[q + 1] = colour[1];
        output[q + 2] = colour[2];
        output[q + 3] = 255;
      }
    }
  }

  private count(box: Box, step: 1 | -1): void {
    const { factor, factor1, width, s, target } = this;
    let within = 0;
    let within1 = 0;
    for (let y = box.y0; y < box.y1; y++) {
      for (let p = y * width + box.x0, end = y * width + box.x1; p < end; p++) {
        // NaN compares false: no value is never within the target.
        if (s * factor[p]! <= target) within++;
        if (s * factor1[p]! <= target) within1++;
      }
    }
    this.within += step * within;
    this.within1 += step * within1;
  }
}
