import { describe, expect, it } from 'vitest';
import type { LocatorPlacement } from '../../../src/editor/heatmap/boundary';
import { HeatmapRenderer } from '../../../src/editor/heatmap/heatmap';
import { areaCoverage } from '../../../src/editor/planner/area-grid';
import { planCoverage, type PlanRequest } from '../../../src/editor/planner/planner';
import type { PlanePoint } from '../../../src/project/document';

const rect = (x0: number, y0: number, x1: number, y1: number): PlanePoint[] => [
  { x: x0, y: y0 },
  { x: x1, y: y0 },
  { x: x1, y: y1 },
  { x: x0, y: y1 },
];

const at = (x: number, y: number, z = 3): LocatorPlacement => ({
  model: 'KR120-S',
  position: { x, y, z },
  angles: { yaw: 0, pitch: 0, roll: 0 },
});

function request(overrides: Partial<PlanRequest>): PlanRequest {
  return { area: rect(0, 0, 4, 4), model: 'KR120-S', height: 3, k: 1, share: 0.99, existing: [], ...overrides };
}

function asLocators(positions: PlanePoint[], z = 3): LocatorPlacement[] {
  return positions.map((p) => at(p.x, p.y, z));
}

/** The smallest distance between two of the points, or from one of them to one of `others`. */
function closest(points: PlanePoint[], others: PlanePoint[] = []): number {
  let least = Infinity;
  points.forEach((p, i) => {
    for (const q of [...points.slice(i + 1), ...others]) least = Math.min(least, Math.hypot(p.x - q.x, p.y - q.y));
  });
  return least;
}

describe('coverage planner', () => {
  it.each([
    ['k = 2 on a small square', request({ k: 2, share: 0.95 })],
    ['k = 3 on a small square', request({ k: 3, share: 0.9 })],
    ['k = 2 with one that counts and stays', request({ k: 2, share: 0.95, existing: [at(2, 2)] })],
    ['k = 2 beside one that stays without counting', request({ k: 2, share: 0.95, standing: [{ x: 2, y: 2 }] })],
  ])('never stacks locators: %s', (_, asked) => {
    const plan = planCoverage(asked);
    expect(plan.kind).toBe('plan');
    const positions = plan.kind === 'plan' ? plan.positions : [];
    expect(positions.length).toBeGreaterThanOrEqual(asked.k - asked.existing.length);
    expect(closest(positions, asked.standing ?? asked.existing.map((l) => l.position))).toBeGreaterThanOrEqual(1 - 1e-9);
  });

  it('covers a small square with one locator', () => {
    const result = planCoverage(request({}));
    expect(result.kind).toBe('plan');
    if (result.kind !== 'plan') return;
    expect(result.positions).toHaveLength(1);
    expect(result.reached).toBeGreaterThanOrEqual(0.99);
    expect(areaCoverage(rect(0, 0, 4, 4), asLocators(result.positions)).shares.atLeast1).toBe(result.reached);
  });

  it('proposes none when the existing locators already meet the target', () => {
    const existing = [at(1, 1), at(1.2, 0.8), at(0.9, 1.1)];
    const result = planCoverage(request({ area: rect(0, 0, 2, 2), k: 3, share: 1, existing }));
    expect(result).toMatchObject({ kind: 'plan', positions: [], reached: 1 });
  });

  it('counts for k = 2 only the pixels inside two or more boundaries, as the heatmap figures do', () => {
    const locators = [at(-2, 0), at(2, 0), at(0, 6)];
    const floor = { width: 20, height: 20, origin: { x: 10, y: 10 } };
    const figures = new HeatmapRenderer().render(floor, locators)!.figures;
    const shares = areaCoverage(rect(-10, -10, 10, 10), locators).shares;
    expect(shares).toEqual(figures);
    expect(shares.atLeast2).toBeLessThan(shares.atLeast1);

    const area = rect(-6, -4, 6, 4);
    const result = planCoverage(request({ area, k: 2, share: 0.9 }));
    if (result.kind !== 'plan') throw new Error(result.kind);
    const reached = areaCoverage(area, asLocators(result.positions)).shares;
    expect(result.reached).toBe(reached.atLeast2);
    expect(reached.atLeast2).toBeGreaterThanOrEqual(0.9);
  });

  it.each([
    [1, 0.99],
    [2, 0.95],
  ])('reaches k = %i over %f of a 40 m × 30 m floor by the heatmap figures of the floor itself', (k, share) => {
    const area = rect(-20, -15, 20, 15);
    const result = planCoverage(request({ area, k, share }));
    if (result.kind !== 'plan') throw new Error(result.kind);
    const floor = { width: 40, height: 30, origin: { x: 20, y: 15 } };
    const figures = new HeatmapRenderer().render(floor, asLocators(result.positions))!.figures;
    const reached = [figures.atLeast1, figures.atLeast2][k - 1]!;
    expect(reached).toBe(result.reached);
    expect(reached).toBeGreaterThanOrEqual(share);
  });

  it('places new locators inside an L-shaped area and counts the existing ones', () => {
    const area = [
      { x: 0, y: 0 },
      { x: 30, y: 0 },
      { x: 30, y: 10 },
      { x: 10, y: 10 },
      { x: 10, y: 30 },
      { x: 0, y: 30 },
    ];
    const alone = planCoverage(request({ area, share: 0.95 }));
    const helped = planCoverage(request({ area, share: 0.95, existing: [at(5, 5), at(25, 5), at(5, 25)] }));
    if (alone.kind !== 'plan' || helped.kind !== 'plan') throw new Error('no plan');
    for (const p of alone.positions) expect(p.x <= 10 || p.y <= 10).toBe(true);
    expect(helped.positions.length).toBeLessThan(alone.positions.length);
    const all = [at(5, 5), at(25, 5), at(5, 25), ...asLocators(helped.positions)];
    expect(areaCoverage(area, all).shares.atLeast1).toBeGreaterThanOrEqual(0.95);
  });

  it.each([
    ['an area without a pixel', request({ area: rect(1, 1, 1.1, 1.1) })],
    ['a degenerate polygon', request({ area: [{ x: 0, y: 0 }, { x: 5, y: 5 }] })],
    ['a height of 0', request({ height: 0 })],
  ])('refuses %s as too small', (_, r) => {
    expect(planCoverage(r)).toEqual({ kind: 'too-small' });
  });

  it('says a target it cannot reach within 500 locators is unreachable', () => {
    // Three locators everywhere on 150 m × 150 m needs far more than 500 of them.
    const result = planCoverage(request({ area: rect(0, 0, 150, 150), k: 3, share: 0.99 }));
    expect(result).toMatchObject({ kind: 'unreachable', reached: 0 });
  });
});
