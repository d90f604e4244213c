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
import { PIXELS_PER_METRE, type LocatorPlacement } from '../heatmap/boundary';
import { AreaGrid, Footprint, Lattice, type AreaShares } from './area-grid';

export const MAX_NEW_LOCATORS = 500;
/** Candidate spacing in pixels: 1 m, coarser on large areas to keep the candidates below this. */
const MAX_CANDIDATES = 40_000;
/** No two locators of a plan, nor a new one and one that stays, stand closer than this, pixels. */
const MIN_APART = PIXELS_PER_METRE;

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
  /**
   * Where the locators that stay on the floor stand, counted or not; new locators keep at least
   * 1 m from them. The positions of `existing` when absent.
   */
  standing?: PlanePoint[];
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
  /** Per candidate: the locators, placed or standing, less than 1 m from it; taken only at 0. */
  private readonly crowd: Int32Array;

  constructor(
    private readonly grid: AreaGrid,
    private readonly counts: Uint8Array,
    private readonly footprint: Footprint,
    readonly lattice: Lattice,
    private readonly k: number,
    standing: readonly PlanePoint[] = [],
  ) {
    this.crowd = new Int32Array(lattice.size);
    for (const p of standing) this.crowdAround(p.x, p.y, 1);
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

  /** Counts a locator at (x, y), grid pixels, in (1) or out (−1) of the crowd of the candidates near it. */
  private crowdAround(x: number, y: number, step: 1 | -1): void {
    const { lattice } = this;
    const i0 = Math.max(0, Math.ceil((x - MIN_APART - lattice.startX) / lattice.step));
    const i1 = Math.min(lattice.columns - 1, Math.floor((x + MIN_APART - lattice.startX) / lattice.step));
    const j0 = Math.max(0, Math.ceil((y - MIN_APART - lattice.startY) / lattice.step));
    const j1 = Math.min(lattice.rows - 1, Math.floor((y + MIN_APART - lattice.startY) / lattice.step));
    for (let j = j0; j <= j1; j++) {
      for (let i = i0; i <= i1; i++) {
        const c = lattice.index(i, j);
        if (Math.hypot(lattice.x(c) - x, lattice.y(c) - y) < MIN_APART - 1e-9) this.crowd[c]! += step;
      }
    }
  }

  /** Adds (step 1) or takes away (step −1) a locator at candidate c. */
  place(c: number, step: 1 | -1): void {
    const { offsets } = this.footprint;
    const x0 = this.lattice.x(c);
    const y0 = this.lattice.y(c);
    this.crowdAround(x0, y0, step);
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

  /** The candidate of the highest gain above 0 with no locator within 1 m, or −1. */
  best(): number {
    let chosen = -1;
    let top = 0;
    const { gains, crowd } = this;
    for (const c of this.lattice.inside) {
      if (gains[c]! > top && crowd[c] === 0) {
        top = gains[c]!;
        chosen = c;
      }
    }
    return chosen;
  }

  /** The free candidate of the highest gain within `radius` pixels of candidate c on both axes; c when none beats it. */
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
        if (this.gains[n]! > top && this.crowd[n] === 0 && this.isInside(n)) {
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

  const standing = (request.standing ?? request.existing.map((l) => l.position)).map((p) => ({
    x: p.x * PIXELS_PER_METRE - grid.x0,
    y: p.y * PIXELS_PER_METRE - grid.y0,
  }));
  const search = new PlacementSearch(grid, counts, footprint, lattice, k, standing);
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
