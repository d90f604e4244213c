// The coverage planner: places as few new locators as it can so that at least `k` locators see at
// least a share `p` of an area, by the heatmap's rule (a 3 px/m pixel is seen by a locator when its
// centre lies inside the locator's 32-point boundary, cut by its own constraint). New locators are
// untilted, of one model and height, on a grid of candidate points inside the area.
//
// Greedy by gain, then rounds that remove locators the target does not need and move each one to
// the best place left for it, while the target holds. Needs neither DOM nor stage: it runs in a
// worker.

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

export function planCoverage(request: PlanRequest, hooks: PlanHooks = {}): PlanResult {
  const { area, model, height, k } = request;
  if (area.length < 3 || !(height > 0) || !(k >= 1)) return { kind: 'too-small' };
  const grid = new AreaGrid(area);
  if (grid.pixels === 0) return { kind: 'too-small' };
  const { width, height: rows, inArea } = grid;
  const target = Math.ceil(Math.min(1, Math.max(0, request.share)) * grid.pixels);
  const counts = new Uint8Array(width * rows);
  for (const l of request.existing) grid.addLocator(l, counts);

  // What a new locator at a pixel corner sees: the same pixel offsets wherever the corner is.
  const template = coverageBoundary({
    model,
    position: { x: 0, y: 0, z: height },
    angles: { yaw: 0, pitch: 0, roll: 0 },
  });
  const reach = Math.ceil(Math.max(...template.points.map(Math.abs))) + 1;
  const side = 2 * reach;
  const footprint = new Uint8Array(side * side);
  new CentreMarker().mark(
    Float64Array.from(template.points, (v) => v + reach),
    side,
    side,
    footprint,
  );
  const offsets: number[] = [];
  for (let y = 0; y < side; y++) for (let x = 0; x < side; x++) if (footprint[y * side + x]) offsets.push(x - reach, y - reach);

  // Candidates: grid points inside the area, in whole pixels of the box.
  const areaMetres = grid.pixels / PIXELS_PER_METRE ** 2;
  const spacing = Math.max(PIXELS_PER_METRE, Math.ceil(PIXELS_PER_METRE * Math.sqrt(areaMetres / MAX_CANDIDATES)));
  const cx: number[] = [];
  const cy: number[] = [];
  const start = (v: number) => ((v % spacing) + spacing) % spacing;
  for (let y = start(-grid.y0); y <= rows; y += spacing) {
    for (let x = start(-grid.x0); x <= width; x += spacing) {
      if (insidePolygon((grid.x0 + x) / PIXELS_PER_METRE, (grid.y0 + y) / PIXELS_PER_METRE, area)) {
        cx.push(x);
        cy.push(y);
      }
    }
  }
  if (cx.length === 0) return { kind: 'too-small' };

  const weight = (count: number) => (count < k ? count + 1 : 0);
  let covered = 0;
  for (let q = 0; q < counts.length; q++) if (inArea[q] && counts[q]! >= k) covered++;
  const shares = () => grid.shares(counts);
  const done = (positions: number[]): PlanResult => ({
    kind: 'plan',
    positions: positions.map((c) => ({
      x: (grid.x0 + cx[c]!) / PIXELS_PER_METRE,
      y: (grid.y0 + cy[c]!) / PIXELS_PER_METRE,
    })),
    reached: covered / grid.pixels,
    shares: shares(),
    spacing: spacing / PIXELS_PER_METRE,
  });
  if (covered >= target) return done([]);
  // Each new locator adds at most one count to each pixel it sees: when even the cheapest `target`
  // pixels lack more counts than 500 locators can give, no plan reaches the target.
  const missing = new Array<number>(k + 1).fill(0);
  for (let q = 0; q < counts.length; q++) if (inArea[q]) missing[k - Math.min(k, counts[q]!)]!++;
  let need = 0;
  for (let lack = 0, left = target; lack <= k && left > 0; lack++) {
    const take = Math.min(left, missing[lack]!);
    need += take * lack;
    left -= take;
  }
  if (need > MAX_NEW_LOCATORS * (offsets.length / 2)) {
    return { kind: 'unreachable', reached: covered / grid.pixels, count: 0 };
  }

  // Gains: the weighted pixels a candidate would raise towards k. Kept up to date as counts change.
  const candidateAt = new Int32Array((width + 1) * (rows + 1)).fill(-1);
  cx.forEach((x, c) => (candidateAt[cy[c]! * (width + 1) + x] = c));
  const gains = new Float64Array(cx.length);
  for (let c = 0; c < cx.length; c++) {
    let gain = 0;
    for (let o = 0; o < offsets.length; o += 2) {
      const x = cx[c]! + offsets[o]!;
      const y = cy[c]! + offsets[o + 1]!;
      if (x >= 0 && x < width && y >= 0 && y < rows && inArea[y * width + x]) gain += weight(counts[y * width + x]!);
    }
    gains[c] = gain;
  }

  /** Changes the count of pixel (x, y) by `step` and the gains of every candidate that sees it. */
  const changeCount = (x: number, y: number, step: 1 | -1): void => {
    const q = y * width + x;
    const before = counts[q]!;
    const after = before + step;
    counts[q] = after;
    if (!inArea[q]) return;
    if (before < k && after >= k) covered++;
    if (before >= k && after < k) covered--;
    const delta = weight(after) - weight(before);
    if (delta === 0) return;
    // Candidate g sees (x, y) when (x − gx, y − gy) is in the footprint.
    for (let fy = 0; fy < side; fy++) {
      const gy = y - (fy - reach);
      if (gy < 0 || gy > rows) continue;
      for (let fx = 0; fx < side; fx++) {
        if (!footprint[fy * side + fx]) continue;
        const gx = x - (fx - reach);
        if (gx < 0 || gx > width) continue;
        const c = candidateAt[gy * (width + 1) + gx]!;
        if (c >= 0) gains[c]! += delta;
      }
    }
  };
  const place = (c: number, step: 1 | -1): void => {
    for (let o = 0; o < offsets.length; o += 2) {
      const x = cx[c]! + offsets[o]!;
      const y = cy[c]! + offsets[o + 1]!;
      if (x >= 0 && x < width && y >= 0 && y < rows) changeCount(x, y, step);
    }
  };
  /** Pixels that would fall below k if the locator at c went. */
  const loss = (c: number): number => {
    let lost = 0;
    for (let o = 0; o < offsets.length; o += 2) {
      const x = cx[c]! + offsets[o]!;
      const y = cy[c]! + offsets[o + 1]!;
      if (x >= 0 && x < width && y >= 0 && y < rows && inArea[y * width + x] && counts[y * width + x] === k) lost++;
    }
    return lost;
  };
  const best = (): number => {
    let chosen = -1;
    let top = 0;
    for (let c = 0; c < gains.length; c++) {
      if (gains[c]! > top) {
        top = gains[c]!;
        chosen = c;
      }
    }
    return chosen;
  };

  const placed: number[] = [];
  while (covered < target) {
    const c = best();
    if (c < 0 || placed.length >= MAX_NEW_LOCATORS) {
      return { kind: 'unreachable', reached: covered / grid.pixels, count: placed.length };
    }
    place(c, 1);
    placed.push(c);
    hooks.progress?.(0.8 * (covered / target));
  }

  // Remove what the target does not need (latest first: the greedy's last picks gain least), then
  // move each locator to the best place left for it; repeat while that frees one.
  for (let round = 0; round < 8; round++) {
    let removed = false;
    for (let i = placed.length - 1; i >= 0; i--) {
      if (covered - loss(placed[i]!) >= target) {
        place(placed[i]!, -1);
        placed.splice(i, 1);
        removed = true;
      }
    }
    let moved = false;
    for (let i = 0; i < placed.length; i++) {
      const from = placed[i]!;
      place(from, -1);
      const to = best();
      const go = to >= 0 && to !== from && gains[to]! > gains[from]!;
      place(go ? to : from, 1);
      if (go && covered >= target) {
        placed[i] = to;
        moved = true;
      } else if (go) {
        place(to, -1);
        place(from, 1);
      }
    }
    hooks.progress?.(0.8 + (0.2 * (round + 1)) / 8);
    if (!removed && !moved) break;
  }
  return done(placed);
}
