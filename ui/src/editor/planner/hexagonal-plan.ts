// The regular alternative to the accuracy search: a hexagonal grid of new locators checked by the view.

import type { PlanePoint } from '../../project/document';
import { coverageBoundary, PIXELS_PER_METRE, type LocatorPlacement } from '../heatmap/boundary';
import type { AccuracyPlanRequest } from './accuracy-search';
import { distanceToPolygon, round3 } from './plan-geometry';
import { MAX_NEW_LOCATORS } from './planner';
import type { ViewCheck } from './view-check';

/** Renders of the view a hexagonal grid's pruning may cost, counted in pixels. */
const HEX_PRUNE_PIXELS = 2e7;

/**
 * A regular hexagonal grid of new locators that reaches the target by the view: the widest
 * spacing found by bisection, its best of four offsets, the locators whose reach misses the area
 * left out, then (on areas small enough) each one the target does not need. Undefined when no
 * grid of at most 500 reaches it. Regular grids do well where footprints are large.
 */
export function hexagonalPlan(request: AccuracyPlanRequest, existing: readonly LocatorPlacement[], check: ViewCheck): PlanePoint[] | undefined {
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
