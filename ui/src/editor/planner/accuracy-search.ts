// The accuracy search's raster: every pixel's sums and strongest contributors on the area's box,
// the score that says how close a pixel is to the target, and the footprint a new locator covers.

import type { PlanePoint } from '../../project/document';
import { errorFactor, RADIANS_PER_DEGREE } from '../accuracy/model';
import { PIXELS_PER_METRE } from '../heatmap/boundary';
import type { FloorExtent } from '../heatmap/heatmap';
import { CentreMarker } from '../heatmap/raster';
import { Footprint } from './area-grid';
import type { PlanRequest } from './planner';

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

/** Footprints of more pixels than this estimate gains from a quarter of them. */
const LARGE_FOOTPRINT = 4000;
/** Contributors a pixel remembers for the single-failure case: the strongest when there are more. */
const KEPT = 8;

interface Contributor {
  x: number;
  y: number;
  z: number;
}

/** The search's raster: the area's box on the floor's pixel grid, and every pixel's sums and contributors. */
export class AccuracySearch {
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
export class CandidateFootprint {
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

/** One offset in four, by a hash of the offset. */
function spread(dx: number, dy: number): boolean {
  return ((Math.imul(dx, 73856093) ^ Math.imul(dy, 19349663)) >>> 7) % 4 === 0;
}
