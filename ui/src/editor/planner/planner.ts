// The coverage planner: places as few new locators as it can so that at least `k` locators see at
// least a share `p` of an area, by the heatmap's rule (a 3 px/m pixel is seen by a locator when its
// centre lies inside the locator's 32-point boundary, cut by its own constraint). New locators are
// untilted, of one model and height, on a grid of candidate points inside the area.
//
// Greedy by gain, then rounds that remove locators the target does not need and move each one to
// the best place left for it, while the target holds; then tries to drop one locator at a time,
// moving its neighbours to close the hole. Each candidate's gain is kept up to date as counts
// change, so no step rescans the area. Needs neither DOM nor stage: it runs in a worker.

import type { PlanePoint } from '../../project/document';
import { coverageBoundary, PIXELS_PER_METRE, type LocatorPlacement } from '../heatmap/boundary';
import { CentreMarker } from '../heatmap/raster';

export const MAX_NEW_LOCATORS = 500;
/** Candidate spacing in pixels: 1 m, coarser on large areas to keep the candidates below this. */
const MAX_CANDIDATES = 40_000;

export interface PlanRequest {
  /** A simple polygon in floor coordinates, metres. */
  area: PlanePoint[];
  model: string;
  /** Mounting height of the new locators, metres. */
  height: number;
  k: number;
  /** Share of the area to reach, 0..1. */
  share: number;
  /** Locators that count and stay (empty when the existing ones do not count). */
  existing: LocatorPlacement[];
}

export interface AreaShares {
  atLeast1: number;
  atLeast2: number;
  atLeast3: number;
}

export type PlanResult =
  | {
      kind: 'plan';
      /** New locators' floor positions, metres. */
      positions: PlanePoint[];
      /** Share of the area seen by at least k locators, existing ones included. */
      reached: number;
      shares: AreaShares;
      /** Candidate grid spacing, metres. */
      spacing: number;
    }
  | { kind: 'too-small' }
  | { kind: 'unreachable'; reached: number; count: number };

export interface PlanHooks {
  /** Called now and then with the share of the work done, 0..1. */
  progress?(done: number): void;
}

/** The area's pixels: a box of the floor's heatmap grid and which of its pixels lie in the area. */
class AreaGrid {
  readonly x0: number;
  readonly y0: number;
  readonly width: number;
  readonly height: number;
  readonly inArea: Uint8Array;
  readonly pixels: number;
  private readonly marker = new CentreMarker();
  private scratch = new Uint8Array(0);

  constructor(area: PlanePoint[]) {
    const xs = area.map((p) => PIXELS_PER_METRE * p.x);
    const ys = area.map((p) => PIXELS_PER_METRE * p.y);
    this.x0 = Math.floor(Math.min(...xs));
    this.y0 = Math.floor(Math.min(...ys));
    this.width = Math.max(0, Math.ceil(Math.max(...xs)) - this.x0);
    this.height = Math.max(0, Math.ceil(Math.max(...ys)) - this.y0);
    this.inArea = new Uint8Array(this.width * this.height);
    this.marker.mark(this.local(area.flatMap((p) => [PIXELS_PER_METRE * p.x, PIXELS_PER_METRE * p.y])), this.width, this.height, this.inArea);
    this.pixels = this.inArea.reduce((sum, v) => sum + v, 0);
  }

  /** A polygon in floor pixels moved into the box. */
  local(points: ArrayLike<number>): Float64Array {
    return Float64Array.from(points, (v, i) => v - (i % 2 === 0 ? this.x0 : this.y0));
  }

  /**
   * Adds 1 to `counts` for every box pixel that the locator sees (its boundary cut by its
   * constraint); answers how many of them lie in the area.
   */
  addLocator(locator: LocatorPlacement, counts: Uint8Array): number {
    if (!(locator.position.z > 0)) return 0;
    const boundary = coverageBoundary(locator);
    if (!boundary.points.every(Number.isFinite)) return 0;
    // Only the boundary's own box, clamped to the area's.
    let minX = Infinity;
    let minY = Infinity;
    let maxX = -Infinity;
    let maxY = -Infinity;
    for (let i = 0; i < boundary.points.length; i += 2) {
      minX = Math.min(minX, boundary.points[i]!);
      maxX = Math.max(maxX, boundary.points[i]!);
      minY = Math.min(minY, boundary.points[i + 1]!);
      maxY = Math.max(maxY, boundary.points[i + 1]!);
    }
    const bx = Math.max(0, Math.floor(minX) - this.x0);
    const by = Math.max(0, Math.floor(minY) - this.y0);
    const bw = Math.min(this.width, Math.ceil(maxX) - this.x0 + 1) - bx;
    const bh = Math.min(this.height, Math.ceil(maxY) - this.y0 + 1) - by;
    if (bw <= 0 || bh <= 0) return 0;
    const size = bw * bh;
    if (this.scratch.length < 2 * size) this.scratch = new Uint8Array(2 * size);
    const inside = this.scratch.subarray(0, size);
    const dx = this.x0 + bx;
    const dy = this.y0 + by;
    const shift = (points: ArrayLike<number>) => Float64Array.from(points, (v, i) => v - (i % 2 === 0 ? dx : dy));
    this.marker.mark(shift(boundary.points), bw, bh, inside);
    if (locator.constraint) {
      const clip = this.scratch.subarray(size, 2 * size);
      const polygon = locator.constraint.flatMap((v) => [
        PIXELS_PER_METRE * (v.x + locator.position.x),
        PIXELS_PER_METRE * (v.y + locator.position.y),
      ]);
      this.marker.mark(shift(polygon), bw, bh, clip);
      for (let q = 0; q < size; q++) inside[q]! &= clip[q]!;
    }
    let seen = 0;
    for (let y = 0; y < bh; y++) {
      for (let x = 0; x < bw; x++) {
        const q = (by + y) * this.width + bx + x;
        if (!inside[y * bw + x]) continue;
        counts[q] = Math.min(255, counts[q]! + 1);
        seen += this.inArea[q]!;
      }
    }
    return seen;
  }

  shares(counts: Uint8Array): AreaShares {
    const seen = [0, 0, 0, 0];
    for (let q = 0; q < counts.length; q++) {
      if (this.inArea[q]) seen[Math.min(3, counts[q]!)]!++;
    }
    const atLeast = (n: number) => seen.slice(n).reduce((a, b) => a + b, 0) / this.pixels;
    return { atLeast1: atLeast(1), atLeast2: atLeast(2), atLeast3: atLeast(3) };
  }
}

/** The shares of an area seen by at least 1, 2 and 3 of these locators, by pixel centres. */
export function areaShares(area: PlanePoint[], locators: readonly LocatorPlacement[]): AreaShares {
  return areaCoverage(area, locators).shares;
}

/** The shares, and how many of the area's pixels each locator sees. */
export function areaCoverage(
  area: PlanePoint[],
  locators: readonly LocatorPlacement[],
): { shares: AreaShares; seenBy: number[] } {
  const grid = new AreaGrid(area);
  const counts = new Uint8Array(grid.width * grid.height);
  const seenBy = locators.map((l) => grid.addLocator(l, counts));
  return { shares: grid.shares(counts), seenBy };
}

function insidePolygon(x: number, y: number, polygon: PlanePoint[]): boolean {
  let winding = 0;
  for (let i = 0; i < polygon.length; i++) {
    const a = polygon[i]!;
    const b = polygon[(i + 1) % polygon.length]!;
    if (a.y <= y && y < b.y && (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y) > 0) winding++;
    else if (b.y <= y && y < a.y && (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y) < 0) winding--;
  }
  return winding !== 0;
}

/** What a new locator sees: the pixels whose offsets from the pixel corner it stands on are marked. */
class Footprint {
  /** Offsets run from −reach to reach − 1 on both axes. */
  readonly reach: number;
  /** dx, dy of every marked pixel. */
  readonly offsets: Int32Array;

  constructor(model: string, height: number) {
    const template = coverageBoundary({ model, position: { x: 0, y: 0, z: height }, angles: { yaw: 0, pitch: 0, roll: 0 } });
    const reach = Math.ceil(Math.max(...template.points.map(Math.abs))) + 1;
    const side = 2 * reach;
    const cells = new Uint8Array(side * side);
    new CentreMarker().mark(Float64Array.from(template.points, (v) => v + reach), side, side, cells);
    const offsets: number[] = [];
    for (let y = 0; y < side; y++) {
      for (let x = 0; x < side; x++) if (cells[y * side + x]) offsets.push(x - reach, y - reach);
    }
    this.reach = reach;
    this.offsets = Int32Array.from(offsets);
  }
}

/**
 * The candidate points: pixel corners every `step` pixels of the area's box, those inside the area.
 * A candidate is known by its index in a lattice padded by `pad` on every side, so that the
 * candidates that see a pixel near the box's edge need no bounds checks.
 */
class Lattice {
  readonly step: number;
  readonly startX: number;
  readonly startY: number;
  readonly columns: number;
  readonly rows: number;
  readonly pad: number;
  readonly stride: number;
  /** Indices of the padded lattice. */
  readonly size: number;
  /** Lattice indices of the candidates inside the area. */
  readonly inside: Int32Array;

  constructor(grid: AreaGrid, area: PlanePoint[], step: number, reach: number) {
    this.step = step;
    const start = (v: number) => ((v % step) + step) % step;
    this.startX = start(-grid.x0);
    this.startY = start(-grid.y0);
    this.columns = Math.max(0, Math.floor((grid.width - this.startX) / step) + 1);
    this.rows = Math.max(0, Math.floor((grid.height - this.startY) / step) + 1);
    this.pad = Math.ceil(reach / step) + 2;
    this.stride = this.columns + 2 * this.pad;
    this.size = this.stride * (this.rows + 2 * this.pad);
    const inside: number[] = [];
    for (let j = 0; j < this.rows; j++) {
      for (let i = 0; i < this.columns; i++) {
        const x = (grid.x0 + this.startX + i * step) / PIXELS_PER_METRE;
        const y = (grid.y0 + this.startY + j * step) / PIXELS_PER_METRE;
        if (insidePolygon(x, y, area)) inside.push(this.index(i, j));
      }
    }
    this.inside = Int32Array.from(inside);
  }

  /** The candidate's corner in box pixels. */
  x(c: number): number {
    return this.startX + this.column(c) * this.step;
  }

  y(c: number): number {
    return this.startY + this.row(c) * this.step;
  }

  index(i: number, j: number): number {
    return (j + this.pad) * this.stride + i + this.pad;
  }

  column(c: number): number {
    return (c % this.stride) - this.pad;
  }

  row(c: number): number {
    return Math.floor(c / this.stride) - this.pad;
  }
}

/**
 * The search's state: the counts of the area's box, how many area pixels reach k, and each
 * candidate's gain (the weighted pixels it would raise towards k), kept up to date as counts change.
 */
class PlacementSearch {
  covered = 0;
  /** Gain updates made so far: what the search has cost. */
  work = 0;
  readonly gains: Int32Array;
  private readonly width: number;
  private readonly height: number;
  /** Per residue class (x mod step, y mod step) of a pixel, the index offsets of the candidates that see it. */
  private readonly seerStart: Int32Array;
  private readonly seerOffsets: Int32Array;
  /** Per pixel column and row: whole lattice steps and residue from the lattice's start. */
  private readonly colSteps: Int32Array;
  private readonly colResidue: Int32Array;
  private readonly rowSteps: Int32Array;
  private readonly rowResidue: Int32Array;

  constructor(
    private readonly grid: AreaGrid,
    private readonly counts: Uint8Array,
    private readonly footprint: Footprint,
    readonly lattice: Lattice,
    private readonly k: number,
  ) {
    this.width = grid.width;
    this.height = grid.height;
    const { step } = lattice;
    const split = (size: number, start: number) => {
      const steps = new Int32Array(size);
      const residue = new Int32Array(size);
      for (let v = 0; v < size; v++) {
        steps[v] = Math.floor((v - start) / step);
        residue[v] = v - start - steps[v]! * step;
      }
      return [steps, residue] as const;
    };
    [this.colSteps, this.colResidue] = split(this.width, lattice.startX);
    [this.rowSteps, this.rowResidue] = split(this.height, lattice.startY);
    // A candidate at lattice (i, j) sees pixel (x, y) when (x − its x, y − its y) is a footprint
    // offset (dx, dy); with x − startX = qx · step + rx, that is dx = rx + (qx − i) · step.
    const mod = (v: number) => ((v % step) + step) % step;
    const classes: number[][] = Array.from({ length: step * step }, () => []);
    const { offsets } = footprint;
    for (let o = 0; o < offsets.length; o += 2) {
      const rx = mod(offsets[o]!);
      const ry = mod(offsets[o + 1]!);
      classes[ry * step + rx]!.push(-((offsets[o + 1]! - ry) / step) * lattice.stride - (offsets[o]! - rx) / step);
    }
    this.seerStart = new Int32Array(classes.length + 1);
    classes.forEach((list, r) => (this.seerStart[r + 1] = this.seerStart[r]! + list.length));
    this.seerOffsets = Int32Array.from(classes.flat());

    for (let q = 0; q < counts.length; q++) if (grid.inArea[q] && counts[q]! >= k) this.covered++;
    this.gains = new Int32Array(lattice.size);
    for (const c of lattice.inside) {
      const x0 = lattice.x(c);
      const y0 = lattice.y(c);
      let gain = 0;
      for (let o = 0; o < offsets.length; o += 2) {
        const x = x0 + offsets[o]!;
        const y = y0 + offsets[o + 1]!;
        if (x >= 0 && x < this.width && y >= 0 && y < this.height) {
          const q = y * this.width + x;
          if (grid.inArea[q]) gain += this.weight(counts[q]!);
        }
      }
      this.gains[c] = gain;
    }
  }

  /** What one more locator over a pixel of this count is worth. */
  private weight(count: number): number {
    return count < this.k ? count + 1 : 0;
  }

  /** Adds (step 1) or takes away (step −1) a locator at candidate c. */
  place(c: number, step: 1 | -1): void {
    const { offsets } = this.footprint;
    const x0 = this.lattice.x(c);
    const y0 = this.lattice.y(c);
    for (let o = 0; o < offsets.length; o += 2) {
      const x = x0 + offsets[o]!;
      const y = y0 + offsets[o + 1]!;
      if (x >= 0 && x < this.width && y >= 0 && y < this.height) this.changeCount(x, y, step);
    }
  }

  /** Changes the count of pixel (x, y) by `step` and the gains of every candidate that sees it. */
  private changeCount(x: number, y: number, step: 1 | -1): void {
    const q = y * this.width + x;
    const before = this.counts[q]!;
    const after = before + step;
    this.counts[q] = after;
    if (!this.grid.inArea[q]) return;
    const k = this.k;
    if (before < k && after >= k) this.covered++;
    else if (before >= k && after < k) this.covered--;
    const delta = this.weight(after) - this.weight(before);
    if (delta === 0) return;
    const r = this.rowResidue[y]! * this.lattice.step + this.colResidue[x]!;
    const base = this.lattice.index(this.colSteps[x]!, this.rowSteps[y]!);
    const seers = this.seerOffsets;
    const gains = this.gains;
    const first = this.seerStart[r]!;
    const end = this.seerStart[r + 1]!;
    this.work += end - first;
    for (let e = first; e < end; e++) gains[base + seers[e]!]! += delta;
  }

  /** Area pixels that would fall below k if the locator at c went. */
  loss(c: number): number {
    const { offsets } = this.footprint;
    const x0 = this.lattice.x(c);
    const y0 = this.lattice.y(c);
    let lost = 0;
    for (let o = 0; o < offsets.length; o += 2) {
      const x = x0 + offsets[o]!;
      const y = y0 + offsets[o + 1]!;
      if (x >= 0 && x < this.width && y >= 0 && y < this.height) {
        const q = y * this.width + x;
        if (this.grid.inArea[q] && this.counts[q] === this.k) lost++;
      }
    }
    return lost;
  }

  /** The candidate of the highest gain above 0, or −1. */
  best(): number {
    let chosen = -1;
    let top = 0;
    const { gains } = this;
    for (const c of this.lattice.inside) {
      if (gains[c]! > top) {
        top = gains[c]!;
        chosen = c;
      }
    }
    return chosen;
  }

  /** The candidate of the highest gain within `radius` pixels of candidate c on both axes. */
  bestNear(c: number, radius: number): number {
    const { lattice } = this;
    const ci = lattice.column(c);
    const cj = lattice.row(c);
    const span = Math.ceil(radius / lattice.step);
    let chosen = c;
    let top = this.gains[c]!;
    for (let j = Math.max(0, cj - span); j <= Math.min(lattice.rows - 1, cj + span); j++) {
      for (let i = Math.max(0, ci - span); i <= Math.min(lattice.columns - 1, ci + span); i++) {
        const n = lattice.index(i, j);
        if (this.gains[n]! > top && this.isInside(n)) {
          top = this.gains[n]!;
          chosen = n;
        }
      }
    }
    return chosen;
  }

  private insideMask: Uint8Array | undefined;

  private isInside(c: number): boolean {
    if (!this.insideMask) {
      this.insideMask = new Uint8Array(this.gains.length);
      for (const i of this.lattice.inside) this.insideMask[i] = 1;
    }
    return this.insideMask[c] === 1;
  }
}

/**
 * Gain updates that the rounds after the greedy may spend (each a few nanoseconds), per 5000 m²
 * of area, from half to ten times: they bound the planner's time, most of all on large areas where
 * one round costs most.
 */
const REFINE_WORK = 2e8;
/** Tries to do with one locator fewer: after this many failures in a row, or attempts in all, it stops. */
const DROP_FAILURES = 40;
const DROP_ATTEMPTS = 400;
/** Rounds of moves that try to close the hole a dropped locator leaves. */
const REPAIR_ROUNDS = 8;

export function planCoverage(request: PlanRequest, hooks: PlanHooks = {}): PlanResult {
  const { area, model, height, k } = request;
  if (area.length < 3 || !(height > 0) || !(k >= 1)) return { kind: 'too-small' };
  const grid = new AreaGrid(area);
  if (grid.pixels === 0) return { kind: 'too-small' };
  const target = Math.ceil(Math.min(1, Math.max(0, request.share)) * grid.pixels);
  const counts = new Uint8Array(grid.width * grid.height);
  for (const l of request.existing) grid.addLocator(l, counts);

  const footprint = new Footprint(model, height);
  // Candidates 1 m apart, wider on large areas to keep their number below the limit.
  const areaMetres = grid.pixels / PIXELS_PER_METRE ** 2;
  const step = Math.max(PIXELS_PER_METRE, Math.ceil(PIXELS_PER_METRE * Math.sqrt(areaMetres / MAX_CANDIDATES)));
  const lattice = new Lattice(grid, area, step, footprint.reach);
  if (lattice.inside.length === 0) return { kind: 'too-small' };

  let covered = 0;
  for (let q = 0; q < counts.length; q++) if (grid.inArea[q] && counts[q]! >= k) covered++;
  const done = (positions: number[], seen: number): PlanResult => ({
    kind: 'plan',
    positions: positions.map((c) => ({
      x: (grid.x0 + lattice.x(c)) / PIXELS_PER_METRE,
      y: (grid.y0 + lattice.y(c)) / PIXELS_PER_METRE,
    })),
    reached: seen / grid.pixels,
    shares: grid.shares(counts),
    spacing: step / PIXELS_PER_METRE,
  });
  if (covered >= target) return done([], covered);
  if (lacksMoreThanReachable(grid, counts, k, target, footprint)) {
    return { kind: 'unreachable', reached: covered / grid.pixels, count: 0 };
  }

  const search = new PlacementSearch(grid, counts, footprint, lattice, k);
  const placed: number[] = [];
  while (search.covered < target) {
    const c = search.best();
    if (c < 0 || placed.length >= MAX_NEW_LOCATORS) {
      return { kind: 'unreachable', reached: search.covered / grid.pixels, count: placed.length };
    }
    search.place(c, 1);
    placed.push(c);
    hooks.progress?.(0.6 * (search.covered / target));
  }
  const refineEnd = search.work + REFINE_WORK * Math.min(10, Math.max(0.5, areaMetres / 5000));
  polish(search, placed, target, footprint.reach, refineEnd, (round) => hooks.progress?.(0.6 + 0.1 * round));
  dropWhilePossible(search, placed, target, footprint.reach, refineEnd, (share) => hooks.progress?.(0.7 + 0.3 * share));
  return done(placed, search.covered);
}

/**
 * Each new locator adds at most one count to each pixel it sees: when even the cheapest `target`
 * pixels lack more counts than 500 locators can give, no plan reaches the target.
 */
function lacksMoreThanReachable(grid: AreaGrid, counts: Uint8Array, k: number, target: number, footprint: Footprint): boolean {
  const missing = new Array<number>(k + 1).fill(0);
  for (let q = 0; q < counts.length; q++) if (grid.inArea[q]) missing[k - Math.min(k, counts[q]!)]!++;
  let need = 0;
  for (let lack = 0, left = target; lack <= k && left > 0; lack++) {
    const take = Math.min(left, missing[lack]!);
    need += take * lack;
    left -= take;
  }
  return need > MAX_NEW_LOCATORS * (footprint.offsets.length / 2);
}

/**
 * Removes what the target does not need (latest first: the greedy's last picks gain least), then
 * moves each locator to the best place left for it; repeats while that frees one.
 */
function polish(
  search: PlacementSearch,
  placed: number[],
  target: number,
  reach: number,
  budget: number,
  progress: (round: number) => void,
): void {
  const ROUNDS = 8;
  const { lattice } = search;
  const close = (a: number, b: number) => Math.hypot(lattice.x(a) - lattice.x(b), lattice.y(a) - lattice.y(b)) < 2 * reach;
  // After the first round only a locator near one that moved is likely to find a better place.
  let dirty: Set<number> | undefined;
  for (let round = 0; round < ROUNDS && search.work < budget; round++) {
    const removed = removeUnneeded(search, placed, target);
    if (removed) dirty = undefined;
    const next = new Set<number>();
    for (let i = 0; i < placed.length; i++) {
      if (dirty && !dirty.has(i)) continue;
      const from = placed[i]!;
      search.place(from, -1);
      const to = search.best();
      const go = to >= 0 && to !== from && search.gains[to]! > search.gains[from]!;
      search.place(go ? to : from, 1);
      if (go && search.covered >= target) {
        placed[i] = to;
        placed.forEach((c, j) => {
          if (j !== i && (close(c, from) || close(c, to))) next.add(j);
        });
      } else if (go) {
        search.place(to, -1);
        search.place(from, 1);
      }
    }
    dirty = next;
    progress((round + 1) / ROUNDS);
    if (!removed && next.size === 0) break;
  }
  removeUnneeded(search, placed, target);
}

function removeUnneeded(search: PlacementSearch, placed: number[], target: number): boolean {
  let removed = false;
  for (let i = placed.length - 1; i >= 0; i--) {
    if (search.covered - search.loss(placed[i]!) >= target) {
      search.place(placed[i]!, -1);
      placed.splice(i, 1);
      removed = true;
    }
  }
  return removed;
}

/**
 * Drops the locator that loses least and moves its neighbours, each to the best place within its
 * own reach, until the target holds again; gives the attempt up, every move undone, when it does
 * not. Tries the next weakest after a failure.
 */
function dropWhilePossible(
  search: PlacementSearch,
  placed: number[],
  target: number,
  reach: number,
  budget: number,
  progress: (share: number) => void,
): void {
  const { lattice } = search;
  const start = search.work;
  let failures = 0;
  for (let attempt = 0; attempt < DROP_ATTEMPTS && failures < DROP_FAILURES && search.work < budget && placed.length > 1; attempt++) {
    const losses = placed.map((c, i) => ({ i, loss: search.loss(c) })).sort((a, b) => a.loss - b.loss);
    const victim = losses[Math.min(failures, losses.length - 1)]!.i;
    const gone = placed[victim]!;
    search.place(gone, -1);
    placed.splice(victim, 1);
    const gx = lattice.x(gone);
    const gy = lattice.y(gone);
    const near = placed
      .map((c, i) => ({ i, d: Math.hypot(lattice.x(c) - gx, lattice.y(c) - gy) }))
      .filter((n) => n.d < 5 * reach)
      .sort((a, b) => a.d - b.d)
      .map((n) => n.i);
    const moves: Array<{ i: number; from: number }> = [];
    // Only a locator near one that moved can find a better place in the next round.
    let dirty = new Set(near);
    const close = (a: number, b: number) => Math.hypot(lattice.x(a) - lattice.x(b), lattice.y(a) - lattice.y(b)) < 2 * reach;
    for (let round = 0; round < REPAIR_ROUNDS && search.covered < target && dirty.size > 0; round++) {
      const now = near.filter((i) => dirty.has(i));
      dirty = new Set();
      for (const i of now) {
        const from = placed[i]!;
        search.place(from, -1);
        const to = search.bestNear(from, reach);
        if (to !== from && search.gains[to]! > search.gains[from]!) {
          placed[i] = to;
          moves.push({ i, from });
          for (const j of near) if (j !== i && (close(placed[j]!, from) || close(placed[j]!, to))) dirty.add(j);
        }
        search.place(placed[i]!, 1);
      }
    }
    if (search.covered >= target) {
      failures = 0;
    } else {
      for (let m = moves.length - 1; m >= 0; m--) {
        search.place(placed[moves[m]!.i]!, -1);
        search.place(moves[m]!.from, 1);
        placed[moves[m]!.i] = moves[m]!.from;
      }
      placed.splice(victim, 0, gone);
      search.place(gone, 1);
      failures++;
    }
    progress(Math.min(1, Math.max((attempt + 1) / DROP_ATTEMPTS, (search.work - start) / Math.max(1, budget - start))));
  }
  progress(1);
}
