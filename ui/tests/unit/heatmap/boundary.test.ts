import { describe, expect, it } from 'vitest';
import {
  coverageBoundary,
  drawableBoundary,
  type LocatorPlacement,
} from '../../../src/editor/heatmap/boundary';

function locator(z: number, angles: Partial<LocatorPlacement['angles']> = {}, model = 'KR120-S'): LocatorPlacement {
  return { model, position: { x: 1, y: 2, z }, angles: { yaw: 0, pitch: 0, roll: 0, ...angles } };
}

/** Horizontal distances (metres) of the boundary points from the locator's foot. */
function reach(l: LocatorPlacement): number[] {
  const b = coverageBoundary(l);
  const out: number[] = [];
  for (let i = 0; i < b.points.length; i += 2) out.push(Math.hypot(b.points[i]! - b.px, b.points[i + 1]! - b.py) / 3);
  return out;
}

function centroid(l: LocatorPlacement): [number, number] {
  const b = coverageBoundary(l);
  let x = 0;
  let y = 0;
  for (let i = 0; i < b.points.length; i += 2) {
    x += b.points[i]! - b.px;
    y += b.points[i + 1]! - b.py;
  }
  return [x / 32, y / 32];
}

describe('coverage boundary', () => {
  it('is a circle of radius 3 × tan 61° for an untilted standard locator 3 m high, green to half of 3 × tan 57°', () => {
    const l = locator(3);
    for (const r of reach(l)) expect(r).toBeCloseTo(5.4122, 3);
    const b = coverageBoundary(l);
    expect(b.points[0]).toBeCloseTo(b.px + b.rMax, 9); // starts at +x and turns towards +y
    expect(b.points[17]).toBeGreaterThan(b.py);
    const { stops } = drawableBoundary(l)!;
    expect((stops.white * b.dMax) / 3).toBeCloseTo(2.3098, 3);
    expect((stops.cyan * b.dMax) / 3).toBeCloseTo(4.6196, 3);
  });

  it('pulls a point whose ray meets the floor beyond the maximum distance back along its direction', () => {
    const tilted = locator(3, { pitch: 25 });
    const r = reach(tilted);
    // Untilted, the far side would land at 3 × tan(61° + 25°) ≈ 42.9 m.
    // Pulled back to 12 m in space along the ray, so just short of 12 m from the foot.
    expect(Math.max(...r)).toBeGreaterThan(11.9);
    for (const d of r) expect(d).toBeLessThanOrEqual(12);
    // The pulled-back points keep their heading: the farthest one lies straight along +y.
    const b = coverageBoundary(tilted);
    const far = r.indexOf(Math.max(...r));
    expect(Math.abs(b.points[2 * far]! - b.px)).toBeLessThan(1e-6);
    expect(b.points[2 * far + 1]! - b.py).toBeGreaterThan(0);
  });

  it('sends rays that never reach the floor to the maximum distance', () => {
    // Tilted past the horizon on one side: those rays go up.
    const r = reach(locator(3, { pitch: 60 }));
    expect(Math.max(...r)).toBeGreaterThan(11);
    for (const d of r) expect(d).toBeLessThanOrEqual(12);
  });

  it.each([
    ['pitch leans the cone towards +y', { pitch: 20 }, 1, 1],
    ['roll leans it towards −x', { roll: 20 }, 0, -1],
    ['yaw turns the lean with it', { pitch: 20, yaw: 90 }, 0, -1],
    ['negative pitch leans towards −y', { pitch: -20 }, 1, -1],
  ] as const)('tilt: %s', (_, angles, axis, sign) => {
    const c = centroid(locator(3, angles));
    expect(Math.sign(c[axis])).toBe(sign);
    expect(Math.abs(c[axis])).toBeGreaterThan(3 * Math.abs(c[1 - axis]) + 0.3);
  });

  it('widens the good angle by the tilt measured in radians, read as degrees', () => {
    const pitch = 20;
    const b = coverageBoundary(locator(3, { pitch }));
    const tilt = (pitch * Math.PI) / 180;
    expect(b.dGood).toBeCloseTo(Math.tan(((57 + tilt) * Math.PI) / 180) * 9, 9);
    expect(b.dMax).toBeGreaterThan(b.rMax);
  });

  it('clamps the stops to 0..1 when the good radius passes the pulled-back boundary (8 m)', () => {
    const { boundary, stops } = drawableBoundary(locator(8))!;
    expect(boundary.dGood / boundary.dMax).toBeGreaterThan(1);
    expect(stops.cyan).toBe(1);
    expect(stops.white).toBeCloseTo(boundary.rGood / boundary.dMax / 2, 12);
  });

  it('uses the large parameters only for KR140-XL-S', () => {
    expect(reach(locator(3, {}, 'KR140-XL-S'))[0]).toBeCloseTo(3 * Math.tan((80 * Math.PI) / 180), 6);
    expect(reach(locator(3, {}, 'KR130-XL'))[0]).toBeCloseTo(5.4122, 3);
  });

  it.each([
    ['height 0', locator(0)],
    ['negative height', locator(-1)],
    ['height not a number', locator(Number.NaN)],
    ['position not finite', { ...locator(3), position: { x: Infinity, y: 0, z: 3 } }],
    ['angle not a number', locator(3, { pitch: Number.NaN })],
  ])('skips a locator with %s', (_, l) => {
    expect(drawableBoundary(l)).toBeUndefined();
  });
});
