// The heatmap of one floor composited on typed arrays, following what the canvas compositing does
// pixel by pixel: each locator's radial ramp filled inside its boundary (premultiplied colour
// times the fill's coverage, given by a ramp painter), cut by its own constraint
// (destination-in), added into A with saturation (lighter); its magenta mask laid over M
// (source-over); then M drawn onto A with the difference blend, rounded as the engine's 8-bit
// blending rounds. Only each locator's bounding box is touched; outside it the ramp and the mask
// are transparent, so the result is the same.
//
// In the same pass it counts, per pixel, the locators whose boundary (cut by their own constraint)
// holds the pixel's centre, for the coverage figures.
//
// An edit changes a few locators: only the boxes of the drawings that went, came or moved in the
// list are cleared and drawn again, from every drawing that touches them, in order; the rest of
// the surfaces stays as the last render left it.

import { drawableBoundary, PIXELS_PER_METRE, type LocatorPlacement } from './boundary';
import { boxArea, changedBoxes, SpriteCache, type Box, type Drawn } from './edit-boxes';
import { computeRamp, type RampPainter } from './ramp';
import { CoverMarker } from './cover';
import { clipToBox, CoverageBuffer } from './raster';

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
  /**
   * Where this image differs from the one the renderer returned before (in the same buffer);
   * absent when it may differ anywhere.
   */
  changed?: readonly Box[];
}

/**
 * One locator drawn over its box: its ramp (premultiplied RGBA) and its mask's coverage, both cut
 * by its constraint, and 1 where it covers a pixel's centre.
 */
interface Sprite extends Box {
  rgba: Uint8Array;
  mask: Uint8Array;
  inside: Uint8Array;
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
  /** Pixels whose centre is covered by at least 1, 2 and 3 locators, counted as they are drawn. */
  private readonly atLeast = new Uint32Array(4);
  /** What the surfaces hold: the sprites of the last render, in drawing order. */
  private drawn: Drawn<Sprite>[] = [];
  /** Whether the last render drew one placement twice. */
  private drawnTwice = false;
  private readonly clip = new CoverageBuffer();
  private readonly covers = new CoverMarker();
  private clipAlpha = new Uint8Array(0);
  /** Each locator's drawing on this surface, by its placement (null: nothing to draw). */
  private readonly sprites = new SpriteCache<Sprite>();

  /** `paintRamp` fills each locator's ramp; by default it is computed from exact-area coverage. */
  constructor(private readonly paintRamp: RampPainter = computeRamp) {}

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
    const sameSurface = this.prepare(width, height, left, top);

    const ox = PIXELS_PER_METRE * left;
    const oy = PIXELS_PER_METRE * top;
    const { drawn, twice } = this.sprites.render(locators, (locator) => this.drawSprite(locator, ox, oy, width, height));
    // Sprites drawn twice could not be told apart.
    const changed = sameSurface && !twice && !this.drawnTwice ? changedBoxes(this.drawn, drawn) : undefined;
    if (changed) this.redrawBoxes(drawn, changed);
    else this.redrawAll(drawn);
    this.drawnTwice = twice;
    this.drawn = drawn;
    const pixels = this.m.length;
    const { atLeast } = this;
    const figures = { atLeast1: atLeast[1]! / pixels, atLeast2: atLeast[2]! / pixels, atLeast3: atLeast[3]! / pixels };
    return { data: this.output, width, height, left, top, figures, ...(changed && { changed }) };
  }

  /** Keeps the surfaces for this extent (true) or makes new, empty ones (false). */
  private prepare(width: number, height: number, left: number, top: number): boolean {
    if (width === this.width && height === this.height && left === this.left && top === this.top) return true;
    this.sprites.clear();
    this.drawn = [];
    this.width = width;
    this.height = height;
    this.left = left;
    this.top = top;
    const pixels = width * height;
    this.a = new Uint8ClampedArray(4 * pixels);
    this.m = new Uint8ClampedArray(pixels);
    this.counts = new Uint8Array(pixels);
    this.output = new Uint8ClampedArray(4 * pixels);
    this.atLeast.fill(0);
    return false;
  }

  /** Clears what the last render drew and draws every sprite. */
  private redrawAll(drawn: readonly Drawn<Sprite>[]): void {
    this.clearDrawn();
    this.atLeast.fill(0);
    for (const { sprite } of drawn) this.accumulate(sprite, sprite);
    if (boxArea(drawn) >= this.m.length) {
      differenceInto(this.a, this.m, this.output, 0, this.m.length);
    } else {
      // Overlapping boxes are composited twice, to the same result: A and M stay as they are.
      for (const { sprite } of drawn) this.compositeBox(sprite);
    }
  }

  /**
   * Draws each box anew from every sprite that touches it, in drawing order. Boxes that overlap
   * draw their common pixels twice, to the same result.
   */
  private redrawBoxes(drawn: readonly Drawn<Sprite>[], boxes: readonly Box[]): void {
    for (const box of boxes) {
      this.uncount(box);
      this.clearBox(box);
      for (const { sprite } of drawn) {
        const part = {
          x0: Math.max(box.x0, sprite.x0),
          y0: Math.max(box.y0, sprite.y0),
          x1: Math.min(box.x1, sprite.x1),
          y1: Math.min(box.y1, sprite.y1),
        };
        if (part.x0 < part.x1 && part.y0 < part.y1) this.accumulate(sprite, part);
      }
      this.compositeBox(box);
    }
  }

  /** Clears what the last render drew: its boxes, or everything when they cover more than the surface. */
  private clearDrawn(): void {
    const { a, m, counts, output } = this;
    if (boxArea(this.drawn) >= counts.length) {
      a.fill(0);
      m.fill(0);
      counts.fill(0);
      output.fill(0);
      return;
    }
    for (const { sprite } of this.drawn) this.clearBox(sprite);
  }

  private clearBox({ x0, y0, x1, y1 }: Box): void {
    const { a, m, counts, output, width } = this;
    for (let y = y0; y < y1; y++) {
      const from = y * width + x0;
      const to = y * width + x1;
      a.fill(0, 4 * from, 4 * to);
      output.fill(0, 4 * from, 4 * to);
      m.fill(0, from, to);
      counts.fill(0, from, to);
    }
  }

  /** Takes the pixels of a box out of the coverage figures, before the box is drawn anew. */
  private uncount({ x0, y0, x1, y1 }: Box): void {
    const { counts, atLeast, width } = this;
    for (let y = y0; y < y1; y++) {
      for (let p = y * width + x0, end = y * width + x1; p < end; p++) {
        const seen = counts[p]!;
        if (seen === 0) continue;
        atLeast[1]!--;
        if (seen >= 2) atLeast[2]!--;
        if (seen >= 3) atLeast[3]!--;
      }
    }
  }

  /**
   * One locator's drawing on this surface: its premultiplied ramp cut by its constraint, and the
   * pixels whose centre it covers; null when it cannot be drawn or lies off the surface.
   */
  private drawSprite(locator: LocatorPlacement, ox: number, oy: number, width: number, height: number): Sprite | null {
    const drawable = drawableBoundary(locator);
    if (!drawable) return null;
    const { boundary, stops } = drawable;
    const cover = this.covers.cover(locator, boundary, ox, oy, width, height);
    if (!cover) return null;
    const bw = cover.x1 - cover.x0;
    const bh = cover.y1 - cover.y0;
    const size = bw * bh;
    if (this.clipAlpha.length < size) this.clipAlpha = new Uint8Array(Math.max(size, 2 * this.clipAlpha.length));
    const sprite: Sprite = { ...cover, rgba: new Uint8Array(4 * size), mask: new Uint8Array(size) };
    const { clipAlpha } = this;
    const { rgba, mask } = sprite;
    this.paintRamp(boundary, stops, { x0: cover.x0, y0: cover.y0, width: bw, height: bh, ox, oy }, rgba, mask);
    const constraint = this.covers.constraintInBox(locator, cover.x0 + ox, cover.y0 + oy);
    if (constraint) {
      this.clip.reset(bw, bh);
      this.clip.addPolygon(clipToBox(constraint, bw, bh));
      this.clip.toAlpha(clipAlpha);
      // Destination-in: the ramp and the mask keep the share of each pixel the constraint covers.
      for (let i = 0; i < size; i++) {
        const keep = clipAlpha[i]!;
        if (keep === 255) continue;
        mask[i] = Math.round((mask[i]! * keep) / 255);
        for (let q = 4 * i; q < 4 * i + 4; q++) rgba[q] = Math.round((rgba[q]! * keep) / 255);
      }
    }
    return sprite;
  }

  /**
   * The part of a sprite inside `part` (within its box) into the surfaces: lighter into A (the
   * clamped array saturates), source-over of magenta into M.
   */
  private accumulate(sprite: Sprite, part: Box): void {
    const { a, m, counts, atLeast, width } = this;
    const { rgba, mask, inside } = sprite;
    const bw = sprite.x1 - sprite.x0;
    for (let y = part.y0; y < part.y1; y++) {
      let i = (y - sprite.y0) * bw + (part.x0 - sprite.x0);
      let p = y * width + part.x0;
      for (let x = part.x0; x < part.x1; x++, i++, p++) {
        if (inside[i]) {
          const seen = counts[p]!;
          if (seen < 3) atLeast[seen + 1]!++;
          if (seen < 255) counts[p] = seen + 1;
        }
        const q = 4 * i;
        const alpha = rgba[q + 3]!;
        const cover = mask[i]!;
        if ((alpha | cover) === 0) continue;
        const o = 4 * p;
        a[o] = a[o]! + rgba[q]!;
        a[o + 1] = a[o + 1]! + rgba[q + 1]!;
        a[o + 2] = a[o + 2]! + rgba[q + 2]!;
        a[o + 3] = a[o + 3]! + alpha;
        m[p] = cover + Math.round((m[p]! * (255 - cover)) / 255);
      }
    }
  }

  /** M onto A with the difference blend, over one box. */
  private compositeBox({ x0, y0, x1, y1 }: Box): void {
    const width = this.width;
    for (let y = y0; y < y1; y++) differenceInto(this.a, this.m, this.output, y * width + x0, y * width + x1);
  }
}

/**
 * Draws M = (s, 0, s, s) onto A with the difference blend, both premultiplied:
 * colour = Sc + Dc − 2·min(Sc·Da, Dc·Sa), alpha = Sa + Da·(1 − Sa), divided by 255 as the engine's
 * 8-bit blending does it. Green's source is 0. The result is written straight, as the canvas hands
 * it out.
 */
function differenceInto(a: Uint8ClampedArray, m: Uint8ClampedArray, output: Uint8ClampedArray, from: number, to: number): void {
  for (let p = from; p < to; p++) {
    const q = p << 2;
    const da = a[q + 3]!;
    const s = m[p]!;
    // Nothing drawn here: the output is still clear.
    if ((da | s) === 0) continue;
    const sda = s * da;
    const alpha = s + div255(da * (255 - s));
    const k = 255 / alpha;
    const red = a[q]!;
    const blue = a[q + 2]!;
    output[q] = Math.floor((s + red - 2 * div255(Math.min(sda, red * s))) * k + 0.5);
    output[q + 1] = Math.floor(a[q + 1]! * k + 0.5);
    output[q + 2] = Math.floor((s + blue - 2 * div255(Math.min(sda, blue * s))) * k + 0.5);
    output[q + 3] = alpha;
  }
}

/** v / 255 for v up to 255 × 255, the way 8-bit blending approximates it. */
function div255(v: number): number {
  return (v + 255) >> 8;
}
