// The baseline the planner is measured against: a regular hexagonal (triangular-lattice) grid of
// untilted locators, its spacing shrunk until it reaches the target on the area.

import { coverageBoundary } from '../../src/editor/heatmap/boundary';
import { areaCoverage, type AreaShares } from '../../src/editor/planner/area-grid';
import type { PlanePoint } from '../../src/project/document';

export interface HexGrid {
  count: number;
  spacing: number;
  reached: number;
}

export function hexGrid(area: PlanePoint[], model: string, height: number, k: number, share: number): HexGrid | undefined {
  const radius = coverageBoundary({ model, position: { x: 0, y: 0, z: height }, angles: { yaw: 0, pitch: 0, roll: 0 } }).dMax / 3;
  const xs = area.map((p) => p.x);
  const ys = area.map((p) => p.y);
  const [x0, x1, y0, y1] = [Math.min(...xs) - radius, Math.max(...xs) + radius, Math.min(...ys) - radius, Math.max(...ys) + radius];
  const atLeast = (shares: AreaShares) => [0, shares.atLeast1, shares.atLeast2, shares.atLeast3][k]!;
  // From wider than the spacing that just covers the plane once (√3 r, enough when the target
  // leaves gaps), down in 2 % steps.
  for (let spacing = 2.2 * radius; spacing > radius / 10; spacing *= 0.98) {
    const rowStep = (spacing * Math.sqrt(3)) / 2;
    let best: HexGrid | undefined;
    for (const [px, py] of [[0, 0], [0.5, 0], [0, 0.5], [0.5, 0.5]] as const) {
      const positions: PlanePoint[] = [];
      for (let row = 0, y = y0 + py * rowStep; y <= y1; row++, y += rowStep) {
        for (let x = x0 + px * spacing + (row % 2 ? spacing / 2 : 0); x <= x1; x += spacing) positions.push({ x, y });
      }
      const locators = positions.map((p) => ({ model, position: { ...p, z: height }, angles: { yaw: 0, pitch: 0, roll: 0 } }));
      // Only the locators that see some of the area count.
      const { shares, seenBy } = areaCoverage(area, locators);
      const reached = atLeast(shares);
      const count = seenBy.filter((seen) => seen > 0).length;
      if (reached >= share && (!best || count < best.count)) best = { count, spacing, reached };
    }
    if (best) return best;
  }
  return undefined;
}
