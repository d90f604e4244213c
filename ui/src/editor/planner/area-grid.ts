// The planner's raster: the area as pixels of the heatmap's grid, one locator's footprint on it,
// and the lattice of candidate points. Shared by the search and by the coverage figures of a
// finished plan.

import type { PlanePoint } from '../../project/document';
import { coverageBoundary, PIXELS_PER_METRE, type LocatorPlacement } from '../heatmap/boundary';
import { CentreMarker } from '../heatmap/raster';

export interface AreaShares {
  atLeast1: number;
  atLeast2: number;
  atLeast3: number;
}

/** The area's pixels: a box of the floor's heatmap grid and which of its pixels lie in the area. */
export class AreaGrid {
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

/**
 * The shares of an area seen by at least 1, 2 and 3 of these locators, by pixel centres, and how
 * many of the area's pixels each locator sees.
 */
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
export class Footprint {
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
export class Lattice {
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
