// The accuracy planner: places as few new locators as it can so that the predicted error e (or,
// held with any one locator failed, e₁) is at most T on a share p of an area, by the accuracy
// view's model on the floor's own raster. New locators are untilted, of one model and height, on
// a lattice of candidate points inside the area.
//
// Greedy by gain with lazy re-evaluation: a candidate's gain is what it adds to every pixel's
// score (how close the pixel is to the target, and a full point once it reaches it); gains only
// rarely grow when others are placed, so the best stale gain is evaluated again until it stays on
// top. Then removes, latest first, every locator the target does not need. The plan is checked by
// the accuracy view's own raster at the positions it would be applied at, and topped up while
// that check falls short. Last, a regular hexagonal grid that reaches the target by the view
// (spacing by bisection, unneeded locators removed) is proposed instead when it needs fewer. Needs neither DOM nor stage: it runs in the planner's worker.

import type { PlanePoint } from '../../project/document';
import { AccuracyRaster } from '../accuracy/accuracy-raster';
import { errorFactor, RADIANS_PER_DEGREE } from '../accuracy/model';
import { coverageBoundary, drawableBoundary, PIXELS_PER_METRE, type LocatorPlacement } from '../heatmap/boundary';
import { CoverMarker } from '../heatmap/cover';
import type { FloorExtent } from '../heatmap/heatmap';
import { CentreMarker } from '../heatmap/raster';
import { areaCoverage, Footprint } from './area-grid';
import { MAX_NEW_LOCATORS, type PlanHooks, type PlanRequest, type PlanResult } from './planner';

/** The accuracy target of a plan and the model's settings. */
export interface AccuracyTarget {
  /** T, metres. */
  error: number;
  /** Hold the target with any one locator failed (e₁ ≤ T). */
  singleFailure: boolean;
  tagHeight: number;
  /** σ, degrees. */
  angleError: number;
  /** The floor the area lies on: its raster is the one the plan is made and checked on. */
  floor: FloorExtent;
}

export type AccuracyPlanRequest = PlanRequest & { accuracy: AccuracyTarget };

/** Candidates at most, as for coverage: their spacing grows on large areas. */
const MAX_CANDIDATES = 40_000;
/** Footprints of more pixels than this estimate gains from a quarter of them. */
const LARGE_FOOTPRINT = 4000;
/** Pixel evaluations of the first gains at most. */
const MAX_EVALUATIONS = 5e7;
/** Contributors a pixel remembers for the single-failure case: the strongest when there are more. */
const KEPT = 8;

interface Contributor {
  x: number;
  y: number;
  z: number;
}

/** The search's raster: the area's box on the floor's pixel grid, and every pixel's sums and contributors. */
class AccuracySearch {
  readonly width: number;
  readonly height: number;
  /** The box's corner, pixels of the floor grid. */
  readonly gx0: number;
  readonly gy0: number;
  readonly inArea: Uint8Array;
  readonly pixels: number;
  private readonly sumA: Float64Array;
  private readonly sumB: Float64Array;
  private readonly sumC: Float64Array;
  private readonly count: Uint8Array;
  private readonly ids: Uint16Array;
  private readonly score: Float32Array;
  private readonly goodFlag: Uint8Array;
  readonly contributors: Contributor[] = [];
  /** Area pixels within the target now. */
  good = 0;
  private readonly s2: number;
  private readonly t2: number;

  constructor(
    private readonly left: number,
    private readonly top: number,
    area: PlanePoint[],
    private readonly target: AccuracyTarget,
  ) {
    const k = PIXELS_PER_METRE;
    const xs = area.map((p) => k * (p.x - left));
    const ys = area.map((p) => k * (p.y - top));
    this.gx0 = Math.floor(Math.min(...xs));
    this.gy0 = Math.floor(Math.min(...ys));
    this.width = Math.max(0, Math.ceil(Math.max(...xs)) - this.gx0);
    this.height = Math.max(0, Math.ceil(Math.max(...ys)) - this.gy0);
    const size = this.width * this.height;
    this.inArea = new Uint8Array(size);
    new CentreMarker().mark(
      Float64Array.from(area.flatMap((p, i) => [xs[i]! - this.gx0, ys[i]! - this.gy0])),
      this.width,
      this.height,
      this.inArea,
    );
    this.pixels = this.inArea.reduce((sum, v) => sum + v, 0);
    this.sumA = new Float64Array(size);
    this.sumB = new Float64Array(size);
    this.sumC = new Float64Array(size);
    this.count = new Uint8Array(size);
    this.ids = new Uint16Array(size * KEPT);
    this.score = new Float32Array(size);
    this.goodFlag = new Uint8Array(size);
    const s = target.angleError * RADIANS_PER_DEGREE;
    this.s2 = s * s;
    this.t2 = target.error * target.error;
  }

  /** The floor position of a box pixel corner, metres. */
  metresX(px: number): number {
    return this.left + (this.gx0 + px) / PIXELS_PER_METRE;
  }

  metresY(py: number): number {
    return this.top + (this.gy0 + py) / PIXELS_PER_METRE;
  }

  /** One locator's entries at pixel q of the box, into `entry`. */
  private readonly entry = new Float64Array(3);

  private term(c: Contributor, q: number): Float64Array {
    const vx = this.metresX((q % this.width) + 0.5) - c.x;
    const vy = this.metresY(Math.floor(q / this.width) + 0.5) - c.y;
    const vz = this.target.tagHeight - c.z;
    const d2 = vx * vx + vy * vy + vz * vz;
    const e = this.entry;
    if (!(d2 > 1e-12)) {
      e[0] = e[1] = e[2] = 0;
      return e;
    }
    const inv = 1 / (d2 * d2);
    e[0] = (d2 - vx * vx) * inv;
    e[1] = -vx * vy * inv;
    e[2] = (d2 - vy * vy) * inv;
    return e;
  }

  /**
   * A pixel's score from its sums and contributors, with one more contributor of entries
   * (ea, eb, ec) when `added`: up to 1 as the error nears the target, and 1 more once it is
   * reached (2 or more means reached).
   */
  private scoreOf(q: number, added = false, ea = 0, eb = 0, ec = 0): number {
    const a = this.sumA[q]! + ea;
    const b = this.sumB[q]! + eb;
    const c = this.sumC[q]! + ec;
    const n = this.count[q]! + (added ? 1 : 0);
    const { s2, t2 } = this;
    const f = n === 0 ? NaN : errorFactor(a, b, c);
    const qe = Number.isNaN(f) ? 0 : Math.min(1, t2 / (s2 * f * f));
    if (!this.target.singleFailure) return qe >= 1 ? 2 : qe;
    if (n < 2 || qe === 0) return 0.25 * qe;
    // Leaving out the added one leaves the sums as they are.
    let worst = added ? (this.count[q] === 0 ? NaN : errorFactor(a - ea, b - eb, c - ec)) : 0;
    const kept = Math.min(KEPT, this.count[q]!);
    for (let i = 0; i < kept && !Number.isNaN(worst); i++) {
      const t = this.term(this.contributors[this.ids[q * KEPT + i]!]!, q);
      worst = Math.max(worst, errorFactor(a - t[0]!, b - t[1]!, c - t[2]!));
    }
    const q1 = Number.isNaN(worst) ? 0 : Math.min(1, t2 / (s2 * worst * worst));
    return q1 >= 1 ? 2.25 : 0.25 * qe + q1;
  }

  /** Adds (1) or takes away (−1) a contributor over these box pixels. */
  change(id: number, pixels: Iterable<number>, step: 1 | -1): void {
    const c = this.contributors[id]!;
    for (const q of pixels) {
      const t = this.term(c, q);
      const a = t[0]!;
      const b = t[1]!;
      const cc = t[2]!;
      const wasGood = this.goodFlag[q] === 1;
      this.sumA[q] += step * a;
      this.sumB[q] += step * b;
      this.sumC[q] += step * cc;
      const base = q * KEPT;
      const n = this.count[q]!;
      if (step === 1) {
        if (n < KEPT) {
          this.ids[base + n] = id;
        } else {
          // Full: keep the strongest, whose failure costs most; leaving out a weak one changes little.
          let weakest = 0;
          let weakestTrace = Infinity;
          for (let i = 0; i < KEPT; i++) {
            const w = this.term(this.contributors[this.ids[base + i]!]!, q);
            if (w[0]! + w[2]! < weakestTrace) {
              weakestTrace = w[0]! + w[2]!;
              weakest = i;
            }
          }
          if (a + cc > weakestTrace) this.ids[base + weakest] = id;
        }
        this.count[q] = Math.min(255, n + 1);
      } else {
        const kept = Math.min(KEPT, n);
        const at = this.ids.subarray(base, base + kept).indexOf(id);
        if (at >= 0) {
          this.ids.copyWithin(base + at, base + at + 1, base + kept);
        }
        this.count[q] = n - 1;
        if (this.count[q] === 0) {
          // Nothing left: no drift of the sums either.
          this.sumA[q] = this.sumB[q] = this.sumC[q] = 0;
        }
      }
      const score = this.scoreOf(q);
      const good = score >= 2;
      this.score[q] = score;
      this.goodFlag[q] = good ? 1 : 0;
      if (this.inArea[q]) this.good += (good ? 1 : 0) - (wasGood ? 1 : 0);
    }
  }

  /**
   * What adding a locator with these entries over these pixels adds to the area's score, from the
   * footprint's pixels at `sample` (every one of them, or an even spread of a large footprint).
   */
  gain(pixels: Int32Array, terms: Float64Array, sample: Int32Array): number {
    let gain = 0;
    for (const o of sample) {
      const q = pixels[o]!;
      if (q < 0 || !this.inArea[q]) continue;
      const before = this.score[q]!;
      if (before >= 2) continue;
      gain += this.scoreOf(q, true, terms[3 * o]!, terms[3 * o + 1]!, terms[3 * o + 2]!) - before;
    }
    return gain;
  }
}

/** Each new locator's footprint: box pixel offsets it covers and its entries at each. */
class CandidateFootprint {
  readonly offsets: Int32Array;
  readonly terms: Float64Array;
  /**
   * The offsets a gain is estimated from: all of a small footprint, one in four of a large one when
   * `sampled`,
   * scattered so that candidates on a regular lattice do not all look at the same pixels.
   */
  readonly sample: Int32Array;

  constructor(model: string, height: number, tagHeight: number, sampled: boolean) {
    this.offsets = new Footprint(model, height).offsets;
    const n = this.offsets.length / 2;
    const all = Array.from({ length: n }, (_, o) => o);
    this.sample = Int32Array.from(!sampled || n <= LARGE_FOOTPRINT ? all : all.filter((o) => spread(this.offsets[2 * o]!, this.offsets[2 * o + 1]!)));
    this.terms = new Float64Array(3 * n);
    const vz = tagHeight - height;
    for (let o = 0; o < n; o++) {
      const vx = (this.offsets[2 * o]! + 0.5) / PIXELS_PER_METRE;
      const vy = (this.offsets[2 * o + 1]! + 0.5) / PIXELS_PER_METRE;
      const d2 = vx * vx + vy * vy + vz * vz;
      const inv = d2 > 1e-12 ? 1 / (d2 * d2) : 0;
      this.terms[3 * o] = (d2 - vx * vx) * inv;
      this.terms[3 * o + 1] = -vx * vy * inv;
      this.terms[3 * o + 2] = (d2 - vy * vy) * inv;
    }
  }

  /** The box pixels it covers from corner (px, py), −1 off the box. */
  pixels(px: number, py: number, width: number, height: number, out: Int32Array): Int32Array {
    const { offsets } = this;
    for (let o = 0; o < offsets.length; o += 2) {
      const x = px + offsets[o]!;
      const y = py + offsets[o + 1]!;
      out[o >> 1] = x >= 0 && x < width && y >= 0 && y < height ? y * width + x : -1;
    }
    return out;
  }
}

const round3 = (v: number): number => Math.round(v * 1000) / 1000;

/** How far a point lies from a polygon: 0 inside. */
function distanceToPolygon(p: PlanePoint, polygon: PlanePoint[]): number {
  if (insidePolygon(p.x, p.y, polygon)) return 0;
  let nearest = Infinity;
  for (let i = 0, j = polygon.length - 1; i < polygon.length; j = i++) {
    const a = polygon[j]!;
    const b = polygon[i]!;
    const dx = b.x - a.x;
    const dy = b.y - a.y;
    const t = dx === 0 && dy === 0 ? 0 : Math.min(1, Math.max(0, ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy)));
    nearest = Math.min(nearest, Math.hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
  }
  return nearest;
}

/** One offset in four, by a hash of the offset. */
function spread(dx: number, dy: number): boolean {
  return ((Math.imul(dx, 73856093) ^ Math.imul(dy, 19349663)) >>> 7) % 4 === 0;
}

function insidePolygon(x: number, y: number, polygon: PlanePoint[]): boolean {
  let inside = false;
  for (let i = 0, j = polygon.length - 1; i < polygon.length; j = i++) {
    const a = polygon[i]!;
    const b = polygon[j]!;
    if (a.y > y !== b.y > y && x < ((b.x - a.x) * (y - a.y)) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

/**
 * The share of the area's pixels within the target by the accuracy view's raster of the floor:
 * one raster and one mask of the area for a request, whose buffers every check reuses.
 */
class ViewCheck {
  private readonly raster = new AccuracyRaster();
  private marks: Uint8Array | undefined;

  constructor(private readonly request: AccuracyPlanRequest) {}

  share(locators: readonly LocatorPlacement[]): number {
    const { accuracy: t, area } = this.request;
    const { raster } = this;
    const mode = t.singleFailure ? 'single-failure' : 'accuracy';
    const image = raster.render(t.floor, locators, { tagHeight: t.tagHeight, angleError: t.angleError, target: t.error }, mode);
    if (!image) return 0;
    if (!this.marks) {
      const polygon = Float64Array.from(area.flatMap((p) => [PIXELS_PER_METRE * (p.x - image.left), PIXELS_PER_METRE * (p.y - image.top)]));
      this.marks = new Uint8Array(image.width * image.height);
      new CentreMarker().mark(polygon, image.width, image.height, this.marks);
    }
    const { marks } = this;
    let inArea = 0;
    let within = 0;
    for (let p = 0; p < marks.length; p++) {
      if (!marks[p]) continue;
      inArea++;
      const x = image.left + ((p % image.width) + 0.5) / PIXELS_PER_METRE;
      const y = image.top + (Math.floor(p / image.width) + 0.5) / PIXELS_PER_METRE;
      const errors = raster.errorsAt(x, y)!;
      const e = t.singleFailure ? errors.singleFailure : errors.error;
      if (e !== null && e <= t.error) within++;
    }
    return inArea === 0 ? 0 : within / inArea;
  }
}

/** The share of the area's pixels within the target by the accuracy view's raster of the floor. */
export function viewShare(request: AccuracyPlanRequest, locators: readonly LocatorPlacement[]): number {
  return new ViewCheck(request).share(locators);
}

/** Renders of the view a hexagonal grid's pruning may cost, counted in pixels. */
const HEX_PRUNE_PIXELS = 2e7;

/**
 * A regular hexagonal grid of new locators that reaches the target by the view: the widest
 * spacing found by bisection, its best of four offsets, the locators whose reach misses the area
 * left out, then (on areas small enough) each one the target does not need. Undefined when no
 * grid of at most 500 reaches it. Regular grids do well where footprints are large.
 */
function hexagonalPlan(request: AccuracyPlanRequest, existing: readonly LocatorPlacement[], check: ViewCheck): PlanePoint[] | undefined {
  const { area, model, height, share } = request;
  const radius = coverageBoundary({ model, position: { x: 0, y: 0, z: height }, angles: { yaw: 0, pitch: 0, roll: 0 } }).dMax / PIXELS_PER_METRE;
  if (!(radius > 0)) return undefined;
  const xs = area.map((p) => p.x);
  const ys = area.map((p) => p.y);
  const [x0, x1, y0, y1] = [Math.min(...xs) - radius, Math.max(...xs) + radius, Math.min(...ys) - radius, Math.max(...ys) + radius];
  const locators = (points: PlanePoint[]): LocatorPlacement[] => [
    ...existing,
    ...points.map((p) => ({ model, position: { ...p, z: height }, angles: { yaw: 0, pitch: 0, roll: 0 } })),
  ];
  /** The best grid at this spacing: fewest locators among the offsets that reach the target. */
  const gridAt = (spacing: number): PlanePoint[] | undefined => {
    const rowStep = (spacing * Math.sqrt(3)) / 2;
    let best: PlanePoint[] | undefined;
    for (const [px, py] of [[0, 0], [0.5, 0], [0, 0.5], [0.5, 0.5]] as const) {
      const all: PlanePoint[] = [];
      for (let row = 0, y = y0 + py * rowStep; y <= y1; row++, y += rowStep) {
        for (let x = x0 + px * spacing + (row % 2 ? spacing / 2 : 0); x <= x1; x += spacing) all.push({ x: round3(x), y: round3(y) });
      }
      // Those whose reach meets the area (a pixel grid of a large area per grid would cost more).
      const points = all.filter((p) => distanceToPolygon(p, area) < radius);
      if (points.length > MAX_NEW_LOCATORS) return best;
      if (best && points.length >= best.length) continue;
      if (check.share(locators(points)) >= share) best = points;
    }
    return best;
  };
  // From wider than a single cover of the plane (√3 r) down in 4 % steps to the first grid that
  // reaches the target, then bisection between it and the step above.
  let found: PlanePoint[] | undefined;
  let low = 2.2 * radius;
  let high = low;
  // Proposed locators stand at least 1 m apart, as the search's candidates do.
  for (; low >= 1; high = low, low *= 0.96) {
    // Far more grid points than a plan may hold: no denser grid will do.
    if (((x1 - x0) * (y1 - y0)) / ((low * low * Math.sqrt(3)) / 2) > 4 * MAX_NEW_LOCATORS) break;
    found = gridAt(low);
    if (found) break;
  }
  if (!found) return undefined;
  for (let i = 0; i < 4 && high > low; i++) {
    const mid = (low + high) / 2;
    const grid = gridAt(mid);
    if (grid) {
      low = mid;
      found = grid;
    } else {
      high = mid;
    }
  }
  const pixels = PIXELS_PER_METRE ** 2 * request.accuracy.floor.width * request.accuracy.floor.height;
  if (pixels * found.length <= HEX_PRUNE_PIXELS) {
    for (let i = found.length - 1; i >= 0; i--) {
      const kept: PlanePoint[] = found;
      const without = kept.filter((_, j) => j !== i);
      if (check.share(locators(without)) >= share) found = without;
    }
  }
  return found;
}

export function planAccuracy(request: AccuracyPlanRequest, hooks: PlanHooks = {}): PlanResult {
  const { area, model, height, accuracy: target } = request;
  if (area.length < 3 || !(height > 0)) return { kind: 'too-small' };
  const left = -target.floor.origin.x;
  const top = -target.floor.origin.y;
  const search = new AccuracySearch(left, top, area, target);
  if (search.pixels === 0) return { kind: 'too-small' };
  const share = Math.min(1, Math.max(0, request.share));
  const check = new ViewCheck(request);
  const needed = Math.ceil(share * search.pixels);
  const { width, height: boxHeight } = search;

  // The existing locators, by the covers the view gives them on this box.
  const covers = new CoverMarker();
  const ox = PIXELS_PER_METRE * left + search.gx0;
  const oy = PIXELS_PER_METRE * top + search.gy0;
  for (const locator of request.existing) {
    const drawable = drawableBoundary(locator);
    const cover = drawable && covers.cover(locator, drawable.boundary, ox, oy, width, boxHeight);
    if (!cover) continue;
    const id = search.contributors.push({ ...locator.position }) - 1;
    const pixels: number[] = [];
    const cw = cover.x1 - cover.x0;
    for (let i = 0; i < cover.inside.length; i++) {
      if (cover.inside[i]) pixels.push((cover.y0 + Math.floor(i / cw)) * width + cover.x0 + (i % cw));
    }
    search.change(id, pixels, 1);
  }

  // Only the single-failure score costs enough to be estimated from a sample.
  const footprint = new CandidateFootprint(model, height, target.tagHeight, target.singleFailure);
  const areaMetres = search.pixels / PIXELS_PER_METRE ** 2;
  // Every candidate's gain is evaluated over its footprint at the start: a large footprint on a
  // large area spaces the candidates wider.
  const step = Math.max(
    PIXELS_PER_METRE,
    Math.ceil(PIXELS_PER_METRE * Math.sqrt(areaMetres / MAX_CANDIDATES)),
    Math.ceil(Math.sqrt((search.pixels * footprint.sample.length) / MAX_EVALUATIONS)),
  );
  const candidates: Array<{ px: number; py: number }> = [];
  for (let py = 0; py <= boxHeight; py += step) {
    for (let px = 0; px <= width; px += step) {
      if (insidePolygon(search.metresX(px), search.metresY(py), area)) candidates.push({ px, py });
    }
  }
  if (candidates.length === 0) return { kind: 'too-small' };

  const scratch = new Int32Array(footprint.offsets.length / 2);
  const pixelsOf = (c: number): Int32Array => footprint.pixels(candidates[c]!.px, candidates[c]!.py, width, boxHeight, scratch);
  const gains = Float64Array.from(candidates, (_, c) => search.gain(pixelsOf(c), footprint.terms, footprint.sample));
  const fresh = new Int32Array(candidates.length);
  const placed: Array<{ c: number; id: number }> = [];
  let round = 0;

  const place = (c: number): void => {
    const id = search.contributors.push({ x: search.metresX(candidates[c]!.px), y: search.metresY(candidates[c]!.py), z: height }) - 1;
    search.change(id, [...pixelsOf(c)].filter((q) => q >= 0), 1);
    placed.push({ c, id });
    round++;
  };
  /** The candidate of the highest gain, its gain evaluated after the last placement; −1 when none gains. */
  const best = (): number => {
    for (;;) {
      let top = -1;
      for (let c = 0; c < gains.length; c++) if (gains[c]! > 1e-9 && (top < 0 || gains[c]! > gains[top]!)) top = c;
      if (top < 0 || fresh[top] === round) return top;
      gains[top] = search.gain(pixelsOf(top), footprint.terms, footprint.sample);
      fresh[top] = round;
    }
  };
  const grow = (goal: number): boolean => {
    while (search.good < goal) {
      const c = placed.length < MAX_NEW_LOCATORS ? best() : -1;
      if (c < 0) return false;
      place(c);
      gains[c] = 0;
      fresh[c] = round;
      hooks.progress?.(0.8 * Math.min(1, search.good / Math.max(1, needed)));
    }
    return true;
  };

  const positions = (): PlanePoint[] => placed.map(({ id }) => ({ x: round3(search.contributors[id]!.x), y: round3(search.contributors[id]!.y) }));
  const asLocators = (points: PlanePoint[]): LocatorPlacement[] => [
    ...request.existing,
    ...points.map((p) => ({ model, position: { ...p, z: height }, angles: { yaw: 0, pitch: 0, roll: 0 } })),
  ];

  const prune = (): void => {
    // Latest first: the greedy's last picks gain least.
    for (let i = placed.length - 1; i >= 0; i--) {
      const { c, id } = placed[i]!;
      const pixels = [...pixelsOf(c)].filter((q) => q >= 0);
      search.change(id, pixels, -1);
      if (search.good >= needed) {
        placed.splice(i, 1);
        // Its candidate may be the best place again later.
        gains[c] = search.gain(pixelsOf(c), footprint.terms, footprint.sample);
        fresh[c] = -1;
      } else {
        search.change(id, pixels, 1);
      }
      hooks.progress?.(0.8 + 0.2 * (1 - i / Math.max(1, placed.length)));
    }
    round++;
  };

  let goal = needed;
  for (let attempt = 0; attempt < 8; attempt++) {
    if (!grow(goal)) break;
    if (attempt === 0) prune();
    const reached = check.share(asLocators(positions()));
    if (reached >= share) {
      const hex = hexagonalPlan(request, request.existing, check);
      const points = hex && hex.length < placed.length ? hex : positions();
      return {
        kind: 'plan',
        positions: points,
        reached: points === hex ? check.share(asLocators(points)) : reached,
        shares: areaCoverage(area, asLocators(points)).shares,
        spacing: step / PIXELS_PER_METRE,
      };
    }
    // The view's raster falls short of the search's estimate (it leaves out a pixel's weakest
    // contributors when one fails): add locators for what is missing.
    goal = Math.min(search.pixels, Math.max(search.good, goal) + Math.ceil((share - reached) * search.pixels) + 1);
  }
  // The search found nothing; a regular grid may.
  const hex = hexagonalPlan(request, request.existing, check);
  if (hex) {
    return { kind: 'plan', positions: hex, reached: check.share(asLocators(hex)), shares: areaCoverage(area, asLocators(hex)).shares, spacing: step / PIXELS_PER_METRE };
  }
  return { kind: 'unreachable', reached: check.share(asLocators(positions())), count: placed.length };
}
