// The predicted horizontal error of angle-of-arrival positioning at a floor point.
//
// A locator L contributes at the tag point q = (x, y, h) the information (1 / (s² d²)) (I₃ − u uᵀ),
// with d = |q − L|, u = (q − L) / d and s the angle error in radians. The tag's height is known,
// so only the upper-left 2 × 2 block counts: J = (1 / s²) [[a, b], [b, c]] summed over the
// contributing locators, and the error is e = √(trace J⁻¹) = s · √((a + c) / (ac − b²)).
// The sums a, b, c do not depend on s, so the raster keeps e / s and a change of the angle error
// only scales it.
//
// The error with one locator failed is the largest e over leaving out each contributor in turn;
// there is none when leaving one out leaves J singular (one contributor only, or the rest seeing
// the point edge-on).

/** A contributor's position, metres (z above the floor). */
export interface Point3 {
  x: number;
  y: number;
  z: number;
}

/** J's entries (times s²) summed over contributors: [[a, b], [b, c]]. */
export interface Information {
  a: number;
  b: number;
  c: number;
}

/** Below this share of trace², the determinant counts as zero: J is singular. */
const SINGULAR = 1e-12;

/**
 * The entries one locator adds at the tag point, seen along (vx, vy, vz) = q − L. A locator at the
 * tag point itself adds nothing.
 */
export function contribution(vx: number, vy: number, vz: number): Information {
  const d2 = vx * vx + vy * vy + vz * vz;
  if (!(d2 > 1e-12)) return { a: 0, b: 0, c: 0 };
  const inv = 1 / (d2 * d2);
  return { a: (d2 - vx * vx) * inv, b: -vx * vy * inv, c: (d2 - vy * vy) * inv };
}

/** e / s for J = (1 / s²) [[a, b], [b, c]], or NaN when J is singular. */
export function errorFactor(a: number, b: number, c: number): number {
  const trace = a + c;
  const det = a * c - b * b;
  if (!(trace > 0) || !(det > SINGULAR * trace * trace)) return NaN;
  return Math.sqrt(trace / det);
}

export const RADIANS_PER_DEGREE = Math.PI / 180;

export interface PointErrors {
  /** Predicted horizontal error, metres; null where no locator contributes or J is singular. */
  error: number | null;
  /** The largest error with any one contributor failed, metres; null where the point is not resilient. */
  singleFailure: number | null;
}

/**
 * The errors at floor point (x, y) for a tag at `tagHeight` seen by `contributors`, with the angle
 * error `angleError` in degrees.
 */
export function pointErrors(contributors: readonly Point3[], x: number, y: number, tagHeight: number, angleError: number): PointErrors {
  const terms = contributors.map((l) => contribution(x - l.x, y - l.y, tagHeight - l.z));
  const sum = terms.reduce((s, t) => ({ a: s.a + t.a, b: s.b + t.b, c: s.c + t.c }), { a: 0, b: 0, c: 0 });
  const s = angleError * RADIANS_PER_DEGREE;
  const factor = errorFactor(sum.a, sum.b, sum.c);
  let worst = terms.length >= 2 ? 0 : NaN;
  for (const t of terms) worst = Math.max(worst, errorFactor(sum.a - t.a, sum.b - t.b, sum.c - t.c));
  return { error: metres(s * factor), singleFailure: metres(s * worst) };
}

function metres(value: number): number | null {
  return Number.isFinite(value) ? value : null;
}
