import { describe, expect, it } from 'vitest';
import {
  boxesIntersect,
  calibrationFactor,
  closestEdgeWithin,
  defaultOctagon,
  dimensionText,
  parseDistance,
  pictureBox,
  visibleGridIndices,
  isMajorGridLine,
} from '../../../src/editor/geometry';

describe('default octagon', () => {
  it('uses the 4/π angle: w = 3 tan 57°, i ≈ 0.70681 w', () => {
    const v = defaultOctagon(3, 57);
    const w = 3 * Math.tan((57 * Math.PI) / 180);
    expect(w).toBeCloseTo(4.6196, 4);
    expect(v.map((p) => [p.x, p.y])).toEqual([
      [-w, 0], [-v[3]!.x, v[3]!.x], [0, w], [v[3]!.x, v[3]!.x], [w, 0], [v[3]!.x, -v[3]!.x], [0, -w], [-v[3]!.x, -v[3]!.x],
    ]);
    expect(v[3]!.x / w).toBeCloseTo(0.70681, 5);
  });

  it('collapses to the locator at height 0', () => {
    expect(defaultOctagon(0, 57).every((p) => Object.is(p.x, 0) && Object.is(p.y, 0))).toBe(true);
  });
});

describe('dimension text', () => {
  it.each([
    [[1, 2, 6, 2], '5m'],
    [[0, 0, 3, 4], '5m'],
    [[0, 0, 1, 1], '1.41m'],
    [[0, 0, 3.5, 0], '3.5m'],
    [[0, 0, 5, 5], '7.07m'],
    [[0, 0, 0, 0], '0m'],
  ])('%j reads %s', (points, text) => expect(dimensionText(points)).toBe(text));
});

describe('closest edge within reach', () => {
  const square = [
    { x: 0, y: 0 },
    { x: 0, y: 4 },
    { x: 4, y: 4 },
    { x: 4, y: 0 },
  ];

  it('the first edge in vertex order wins when two are within reach', () => {
    // Near the corner (0, 4): edge 0 (0,0→0,4) and edge 1 (0,4→4,4) are both 0.05 away.
    const hit = closestEdgeWithin({ x: 0.05, y: 3.95 }, square, 0.1);
    expect(hit?.edge).toBe(0);
    expect(hit?.point).toEqual({ x: 0, y: 3.95 });
  });

  it('the closing edge runs back to vertex 0, and the projection is clamped to the ends', () => {
    expect(closestEdgeWithin({ x: 2, y: -0.05 }, square, 0.1)).toEqual({ edge: 3, point: { x: 2, y: 0 } });
    expect(closestEdgeWithin({ x: 4.05, y: -0.05 }, square, 0.1)?.point).toEqual({ x: 4, y: 0 });
  });

  it('nothing within reach, and a zero-length edge gives its start', () => {
    expect(closestEdgeWithin({ x: 2, y: 2 }, square, 0.1)).toBeUndefined();
    const degenerate = [{ x: 1, y: 1 }, { x: 1, y: 1 }, { x: 1, y: 1 }];
    expect(closestEdgeWithin({ x: 1.05, y: 1 }, degenerate, 0.1)).toEqual({ edge: 0, point: { x: 1, y: 1 } });
  });
});

describe('boxes', () => {
  it('a picture box covers its scaled size and follows rotation about the top-left corner', () => {
    const flat = { x: 2, y: 3, width: 1000, height: 500, scaleX: 0.02, scaleY: 0.02, rotation: 0 };
    expect(pictureBox(flat)).toEqual({ x: 2, y: 3, width: 20, height: 10 });
    const turned = pictureBox({ ...flat, rotation: 90 });
    expect(turned.x).toBeCloseTo(-8, 9);
    expect(turned.y).toBeCloseTo(3, 9);
    expect(turned.width).toBeCloseTo(10, 9);
    expect(turned.height).toBeCloseTo(20, 9);
  });

  it('intersection counts touching and rejects apart', () => {
    const a = { x: 0, y: 0, width: 1, height: 1 };
    expect(boxesIntersect(a, { x: 1, y: 1, width: 1, height: 1 })).toBe(true);
    expect(boxesIntersect(a, { x: 1.01, y: 0, width: 1, height: 1 })).toBe(false);
  });
});

describe('grid', () => {
  it('a 12 m floor with origin 3 has 13 lines from −3 to 9, opaque at −3, 2 and 7', () => {
    const [first, last] = visibleGridIndices(12, 3, -100, 100);
    const xs = Array.from({ length: last - first + 1 }, (_, k) => first + k);
    expect(xs.map((i) => i - 3)).toEqual([-3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9]);
    expect(xs.filter(isMajorGridLine).map((i) => i - 3)).toEqual([-3, 2, 7]);
  });

  it('only the visible part of a 2,000 m floor is walked', () => {
    expect(visibleGridIndices(2000, 1000, -10.5, 10.5)).toEqual([990, 1010]);
    expect(visibleGridIndices(2000, 1000, 5000, 6000)[0]).toBeGreaterThan(visibleGridIndices(2000, 1000, 5000, 6000)[1]);
  });
});

describe('calibration', () => {
  it.each([
    ['10', 10],
    [' 2,5 ', 2.5],
    ['.5', 0.5],
    ['0', undefined],
    ['-1', undefined],
    ['1e3', undefined],
    ['abc', undefined],
    ['', undefined],
  ])('typed %j reads %s', (text, value) => expect(parseDistance(text)).toBe(value));

  it('400 picture pixels at 1/50 m each calibrated to 10 m scale by 1.25; identical points are refused', () => {
    expect(calibrationFactor({ x: 2, y: 3 }, { x: 10, y: 3 }, 10)).toBeCloseTo(1.25, 12);
    expect(calibrationFactor({ x: 2, y: 3 }, { x: 2, y: 3 }, 10)).toBeUndefined();
  });
});
