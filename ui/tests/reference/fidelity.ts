// Compares a heatmap image with the literal Canvas 2D drawing of the same scene, pixel by pixel.

import { drawableBoundary, PIXELS_PER_METRE } from '../../src/editor/heatmap/boundary';
import type { Scene } from './scenes';

export interface Fidelity {
  pixels: number;
  /** Covered (alpha > 0) in one image only. */
  coverageDiffers: number;
  /** ... of which farther than one pixel from any boundary or constraint edge. */
  coverageDiffersAwayFromEdges: number;
  /** Covered in both. */
  bothCover: number;
  /** Covered in both and some channel more than 3 levels apart. */
  beyondThreeLevels: number;
  largestDifference: number;
}

/** Marks the pixels whose centre lies within 1.5 pixels of an edge of any polygon. */
export function nearEdges(scene: Scene, width: number, height: number): Uint8Array {
  const near = new Uint8Array(width * height);
  const ox = PIXELS_PER_METRE * -scene.floor.origin.x;
  const oy = PIXELS_PER_METRE * -scene.floor.origin.y;
  const reach = 1.5;
  const polygons: number[][] = [];
  for (const l of scene.locators) {
    const d = drawableBoundary(l);
    if (!d) continue;
    polygons.push(Array.from(d.boundary.points, (v, i) => v - (i % 2 === 0 ? ox : oy)));
    if (l.constraint) {
      polygons.push(
        l.constraint.flatMap((v) => [
          PIXELS_PER_METRE * (v.x + l.position.x) - ox,
          PIXELS_PER_METRE * (v.y + l.position.y) - oy,
        ]),
      );
    }
  }
  for (const p of polygons) {
    const n = p.length / 2;
    for (let i = 0; i < n; i++) {
      const ax = p[2 * i]!;
      const ay = p[2 * i + 1]!;
      const bx = p[(2 * i + 2) % p.length]!;
      const by = p[(2 * i + 3) % p.length]!;
      const x0 = Math.max(0, Math.floor(Math.min(ax, bx) - reach));
      const x1 = Math.min(width - 1, Math.ceil(Math.max(ax, bx) + reach));
      const y0 = Math.max(0, Math.floor(Math.min(ay, by) - reach));
      const y1 = Math.min(height - 1, Math.ceil(Math.max(ay, by) + reach));
      const lx = bx - ax;
      const ly = by - ay;
      const ll = lx * lx + ly * ly;
      for (let y = y0; y <= y1; y++) {
        for (let x = x0; x <= x1; x++) {
          const px = x + 0.5 - ax;
          const py = y + 0.5 - ay;
          const t = ll === 0 ? 0 : Math.min(1, Math.max(0, (px * lx + py * ly) / ll));
          if (Math.hypot(px - t * lx, py - t * ly) <= reach) near[y * width + x] = 1;
        }
      }
    }
  }
  return near;
}

export function compareImages(
  scene: Scene,
  width: number,
  height: number,
  ours: ArrayLike<number>,
  reference: ArrayLike<number>,
): Fidelity {
  const near = nearEdges(scene, width, height);
  const result: Fidelity = {
    pixels: width * height,
    coverageDiffers: 0,
    coverageDiffersAwayFromEdges: 0,
    bothCover: 0,
    beyondThreeLevels: 0,
    largestDifference: 0,
  };
  for (let p = 0; p < width * height; p++) {
    const q = 4 * p;
    const a = ours[q + 3]! > 0;
    const b = reference[q + 3]! > 0;
    if (a !== b) {
      result.coverageDiffers++;
      if (!near[p]) result.coverageDiffersAwayFromEdges++;
      continue;
    }
    if (!a) continue;
    result.bothCover++;
    let worst = 0;
    for (let c = 0; c < 4; c++) worst = Math.max(worst, Math.abs(ours[q + c]! - reference[q + c]!));
    if (worst > 3) result.beyondThreeLevels++;
    result.largestDifference = Math.max(result.largestDifference, worst);
  }
  return result;
}
