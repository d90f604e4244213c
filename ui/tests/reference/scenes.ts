// Seeded scenes for the heatmap's comparisons and benchmarks: the same locators in every engine.

import type { LocatorPlacement } from '../../src/editor/heatmap/boundary';
import type { FloorExtent } from '../../src/editor/heatmap/heatmap';

export interface Scene {
  name: string;
  floor: FloorExtent;
  locators: LocatorPlacement[];
}

/** A small deterministic generator (mulberry32). */
export function seeded(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export interface SceneOptions {
  width: number;
  height: number;
  count: number;
  /** A fixed height, or varied heights 2..8 m. */
  z?: number;
  /** Give some locators tilts, models and constraints. */
  varied?: boolean;
  seed?: number;
}

export function randomScene(name: string, o: SceneOptions): Scene {
  const random = seeded(o.seed ?? 1);
  const floor = { width: o.width, height: o.height, origin: { x: o.width / 2, y: o.height / 2 } };
  const locators: LocatorPlacement[] = [];
  for (let i = 0; i < o.count; i++) {
    const locator: LocatorPlacement = {
      model: o.varied && random() < 0.1 ? 'KR140-XL-S' : 'KR120-S',
      position: {
        x: (random() - 0.5) * o.width,
        y: (random() - 0.5) * o.height,
        z: o.z ?? 2 + 6 * random(),
      },
      angles: o.varied
        ? { yaw: 360 * random(), pitch: random() < 0.3 ? 40 * random() - 20 : 0, roll: random() < 0.3 ? 30 * random() - 15 : 0 }
        : { yaw: 0, pitch: 0, roll: 0 },
    };
    if (o.varied && random() < 0.2) {
      const r = 1 + 4 * random();
      locator.constraint = [
        { x: -r, y: -r * 0.7 },
        { x: r * 1.2, y: -r },
        { x: r, y: r },
        { x: -r * 0.5, y: r * 1.3 },
        { x: -r * 1.1, y: 0.2 },
      ];
    }
    locators.push(locator);
  }
  return { name, floor, locators };
}

/** The scenes the heatmap benchmark times. */
export function benchmarkScenes(): Scene[] {
  return [
    randomScene('200 locators, 300 m × 300 m, 3 m', { width: 300, height: 300, count: 200, z: 3 }),
    randomScene('200 locators, 300 m × 300 m, 8 m', { width: 300, height: 300, count: 200, z: 8 }),
    randomScene('1000 locators, 500 m × 500 m, 3 m', { width: 500, height: 500, count: 1000, z: 3 }),
    randomScene('50 locators, 60 m × 40 m, 3 m', { width: 60, height: 40, count: 50, z: 3 }),
  ];
}

/** Scenes with every feature in play (tilts, both models, constraints, overlaps, floor edges). */
export function fidelityScenes(): Scene[] {
  return [
    randomScene('mixed, 60 m × 40 m', { width: 60, height: 40, count: 50, varied: true, seed: 7 }),
    randomScene('dense, 30 m × 20 m', { width: 30, height: 20, count: 25, varied: true, seed: 3 }),
    // Untilted and apart: most covered pixels are anti-aliased rims, where the blend is sharpest.
    randomScene('sparse, 80 m × 60 m, 3 m', { width: 80, height: 60, count: 30, z: 3, seed: 5 }),
  ];
}
