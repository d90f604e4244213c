import { describe, expect, it } from 'vitest';
import { centreOn, scaleOfPercent, stepScale, toFloor, wheelZoom, type Point } from '../../../src/editor/viewport';

/** screen = p + s × floor, the transform `toFloor` inverts. */
function toScreen(floor: Point, scale: number, position: Point): Point {
  return { x: position.x + scale * floor.x, y: position.y + scale * floor.y };
}

describe('zoom', () => {
  it.each([
    [455, 'in', 500],
    [0.52, 'out', 0.5],
    [500, 'in', 500],
    [50, 'in', 55.00000000000001],
    [55, 'out', 50],
  ] as const)('a step from %s px/m %s gives %s', (scale, direction, expected) => {
    expect(stepScale(scale, direction)).toBeCloseTo(expected, 10);
    expect(stepScale(scale, direction)).toBeLessThanOrEqual(500);
  });

  it('presets 1 % and 1000 % reach the ends of the clamp exactly', () => {
    expect(scaleOfPercent(1)).toBe(0.5);
    expect(scaleOfPercent(1000)).toBe(500);
  });

  it.each([
    [-1, false, 'in'],
    [1, false, 'out'],
    [1, true, 'in'],
    [-1, true, 'out'],
  ] as const)('wheel delta %s with ctrl %s zooms %s and keeps the floor point under the pointer', (delta, ctrl, way) => {
    const position = { x: 100, y: 80 };
    const pointer = { x: 333, y: 211 };
    const before = toFloor(pointer, 50, position);
    const next = wheelZoom(50, position, pointer, delta, ctrl);
    expect(next.scale).toBeCloseTo(way === 'in' ? 55 : 50 / 1.1, 10);
    const after = toScreen(before, next.scale, next.position);
    expect(after.x).toBeCloseTo(pointer.x, 9);
    expect(after.y).toBeCloseTo(pointer.y, 9);
  });

  it('centring puts the floor point at the middle of the view', () => {
    const p = centreOn({ x: 20, y: 0 }, 50, { width: 1128, height: 640 });
    expect(toScreen({ x: 20, y: 0 }, 50, p)).toEqual({ x: 564, y: 320 });
  });
});
