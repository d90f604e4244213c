// DXF geometry made into polylines: arcs and ellipse arcs, bulged polyline vertices and NURBS
// splines, and the affine transforms block inserts are placed by.

/** 2D affine transform [a, b, c, d, e, f]: x' = a x + c y + e, y' = b x + d y + f. */
export type Matrix = readonly [number, number, number, number, number, number];
export const IDENTITY: Matrix = [1, 0, 0, 1, 0, 0];

export function multiply(m: Matrix, n: Matrix): Matrix {
  return [
    m[0] * n[0] + m[2] * n[1], m[1] * n[0] + m[3] * n[1],
    m[0] * n[2] + m[2] * n[3], m[1] * n[2] + m[3] * n[3],
    m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5],
  ];
}

/** Straight pieces of a full circle; arcs get their share. */
const CIRCLE_SEGMENTS = 72;

/** Points of an arc from `start` to `end` radians (counter-clockwise), `end` > `start`. */
export function arcPoints(cx: number, cy: number, rx: number, ry: number, start: number, end: number, out: number[], skipFirst = false): void {
  const n = Math.max(2, Math.ceil(((end - start) / (2 * Math.PI)) * CIRCLE_SEGMENTS));
  for (let k = skipFirst ? 1 : 0; k <= n; k++) {
    const a = start + ((end - start) * k) / n;
    out.push(cx + rx * Math.cos(a), cy + ry * Math.sin(a));
  }
}

/** Vertices with bulges as a polyline: each bulge is tan(θ/4) of the arc to the next vertex. */
export function bulgedPoints(vertices: Array<{ x: number; y: number; bulge: number }>, closed: boolean): number[] {
  const out: number[] = [];
  const count = vertices.length;
  for (let k = 0; k < count; k++) {
    const v = vertices[k]!;
    if (k === 0) out.push(v.x, v.y);
    const last = k === count - 1;
    if (last && !closed) break;
    const w = vertices[(k + 1) % count]!;
    if (v.bulge === 0 || (v.x === w.x && v.y === w.y)) {
      if (!(last && closed)) out.push(w.x, w.y);
      continue;
    }
    const theta = 4 * Math.atan(v.bulge);
    const chord = Math.hypot(w.x - v.x, w.y - v.y);
    const radius = chord / (2 * Math.sin(theta / 2));
    // The centre lies off the chord's midpoint, to the left for a counter-clockwise (positive) bulge.
    const mx = (v.x + w.x) / 2, my = (v.y + w.y) / 2;
    const offset = radius * Math.cos(theta / 2);
    const nx = -(w.y - v.y) / chord, ny = (w.x - v.x) / chord;
    const cx = mx + nx * offset, cy = my + ny * offset;
    const a0 = Math.atan2(v.y - cy, v.x - cx);
    const r = Math.abs(radius);
    const segments = Math.max(2, Math.ceil((Math.abs(theta) / (2 * Math.PI)) * CIRCLE_SEGMENTS));
    for (let s = 1; s <= segments; s++) {
      if (last && closed && s === segments) break;
      const a = a0 + (theta * s) / segments;
      out.push(cx + r * Math.cos(a), cy + r * Math.sin(a));
    }
  }
  return out;
}

/** A NURBS curve evaluated at even steps of its parameter (de Boor). */
export function splinePoints(degree: number, knots: number[], control: number[][], weights: number[]): number[] {
  const n = control.length;
  if (n < 2) return [];
  const p = Math.min(degree, n - 1);
  const k = knots.length === n + p + 1 ? knots : [...Array(p + 1).fill(0), ...Array.from({ length: n - p - 1 }, (_, i) => i + 1), ...Array(p + 1).fill(n - p)];
  const w = weights.length === n ? weights : Array(n).fill(1);
  const t0 = k[p]!, t1 = k[n]!;
  const steps = Math.max(8, (n - p) * 8);
  const out: number[] = [];
  for (let s = 0; s <= steps; s++) {
    const t = s === steps ? t1 : t0 + ((t1 - t0) * s) / steps;
    let span = p;
    while (span < n - 1 && t >= k[span + 1]!) span++;
    const d: number[][] = [];
    for (let j = 0; j <= p; j++) {
      const c = control[span - p + j]!, wj = w[span - p + j]!;
      d.push([c[0]! * wj, c[1]! * wj, wj]);
    }
    for (let r = 1; r <= p; r++) {
      for (let j = p; j >= r; j--) {
        const i = span - p + j;
        const denom = k[i + p - r + 1]! - k[i]!;
        const alpha = denom === 0 ? 0 : (t - k[i]!) / denom;
        const a: number[] = d[j - 1]!, b: number[] = d[j]!;
        d[j] = [(1 - alpha) * a[0]! + alpha * b[0]!, (1 - alpha) * a[1]! + alpha * b[1]!, (1 - alpha) * a[2]! + alpha * b[2]!];
      }
    }
    const q = d[p]!;
    out.push(q[0]! / q[2]!, q[1]! / q[2]!);
  }
  return out;
}

