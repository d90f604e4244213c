import { describe, expect, it } from 'vitest';
import { pointErrors, type Point3 } from '../../../src/editor/accuracy/model';

const h = 1.2;
const sigma = 3;
const s = (3 * Math.PI) / 180;
const H = 3 - h; // a locator 3 m high above the tag plane

/** e of one locator seen at horizontal distance r: s · d · √(d² + H²) / H. */
const single = (r: number, height: number) => {
  const d = Math.hypot(r, height);
  return (s * d * Math.hypot(d, height)) / height;
};

describe('predicted error against closed forms', () => {
  const cases: Array<{ name: string; locators: Point3[]; error: number | null; singleFailure: number | null }> = [
    // √2 · s · (Z − h): 0.133 m for Z = 3, h = 1.2, σ = 3°.
    { name: 'one locator straight above', locators: [{ x: 0, y: 0, z: 3 }], error: Math.SQRT2 * s * H, singleFailure: null },
    { name: 'one locator off to the side', locators: [{ x: 4, y: 0, z: 3 }], error: single(4, H), singleFailure: null },
    // Each alone sees the point edge-on; together J = diag(1, 1) / (s² a²).
    {
      name: 'two at right angles in the tag plane',
      locators: [{ x: 2, y: 0, z: h }, { x: 0, y: 2, z: h }],
      error: s * 2 * Math.SQRT2,
      singleFailure: null,
    },
    // J = (1 / s²) k I with k = (H² + d²) / d⁴, so e = s · √(2 / k); each alone gives `single`.
    {
      name: 'two raised at right angles',
      locators: [{ x: 3, y: 0, z: 3 }, { x: 0, y: -3, z: 3 }],
      error: s * Math.sqrt((2 * (9 + H * H) ** 2) / (H * H + 9 + H * H)),
      singleFailure: single(3, H),
    },
    { name: 'seen edge-on: singular', locators: [{ x: 1.5, y: 1, z: h }], error: null, singleFailure: null },
    // Above plus two edge-on at right angles: leaving out the one above is the worst case.
    {
      name: 'three: one above, two edge-on at right angles',
      locators: [{ x: 0, y: 0, z: 3 }, { x: 2, y: 0, z: h }, { x: 0, y: 2, z: h }],
      error: s * Math.sqrt((2 * H * H * 4) / (H * H + 4)),
      singleFailure: s * 2 * Math.SQRT2,
    },
  ];

  it.each(cases)('$name', ({ locators, error, singleFailure }) => {
    const got = pointErrors(locators, 0, 0, h, sigma);
    if (error === null) expect(got.error).toBeNull();
    else expect(got.error).toBeCloseTo(error, 9);
    if (singleFailure === null) expect(got.singleFailure).toBeNull();
    else expect(got.singleFailure).toBeCloseTo(singleFailure, 9);
  });

  it('gives 0.133 m in the worked case', () => {
    expect(pointErrors([{ x: 0, y: 0, z: 3 }], 0, 0, 1.2, 3).error).toBeCloseTo(0.133, 3);
  });

  it('takes the worst of the removals, not the first', () => {
    // Three raised locators: leaving out the nearest hurts most, whatever the order.
    const locators = [{ x: 6, y: 0, z: 3 }, { x: 0, y: 1, z: 3 }, { x: -5, y: -5, z: 3 }];
    const worst = Math.max(...locators.map((_, i) => pointErrors(locators.filter((__, j) => j !== i), 0, 0, h, sigma).error!));
    for (const order of [locators, [...locators].reverse()]) {
      expect(pointErrors(order, 0, 0, h, sigma).singleFailure).toBeCloseTo(worst, 9);
    }
  });

  it('scales every value with the angle error and gives none without contributors', () => {
    const locators = [{ x: 3, y: 1, z: 4 }, { x: -2, y: 2, z: 2.5 }];
    const one = pointErrors(locators, 0.5, 0.5, h, 1);
    const five = pointErrors(locators, 0.5, 0.5, h, 5);
    expect(five.error! / one.error!).toBeCloseTo(5, 9);
    expect(five.singleFailure! / one.singleFailure!).toBeCloseTo(5, 9);
    expect(pointErrors([], 0, 0, h, sigma)).toEqual({ error: null, singleFailure: null });
  });
});
