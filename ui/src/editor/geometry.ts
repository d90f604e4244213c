// Plane geometry of the editor's elements: the default constraint octagon, dimension labels, the
// closest point on a polygon's outline, element boxes for band selection, grid line ranges and the
// scale calibration of pictures. Everything here is in floor metres unless said otherwise.

import type { Point } from './viewport';

/**
 * The default constraint around a locator at height z with the model's good angle g (degrees):
 * w = z × tan(g), i = w − w × cos(4/π) (4/π read as radians, as the plans in the field were made),
 * vertices from the left, counter-clockwise on the screen.
 */
export function defaultOctagon(z: number, goodAngleDegrees: number): Point[] {
  const w = z * Math.tan((Math.PI * goodAngleDegrees) / 180);
  const i = w - w * Math.cos(4 / Math.PI);
  const raw: Array<[number, number]> = [
    [-w, 0], [-i, i], [0, w], [i, i], [w, 0], [i, -i], [0, -w], [-i, -i],
  ];
  // `+ 0` turns the −0 of a collapsed octagon into 0.
  return raw.map(([x, y]) => ({ x: x + 0, y: y + 0 }));
}

/** The label of a dimension: its length rounded to 2 decimals, no trailing zeros, then "m". */
export function dimensionText(points: readonly number[]): string {
  const [x1 = 0, y1 = 0, x2 = 0, y2 = 0] = points;
  const length = Math.hypot(x2 - x1, y2 - y1);
  return `${Number((Math.round(length * 100) / 100).toFixed(2))}m`;
}

/** The point of segment a–b closest to p (a zero-length segment gives a). */
export function closestPointOnSegment(p: Point, a: Point, b: Point): Point {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const lengthSquared = dx * dx + dy * dy;
  if (lengthSquared === 0) return { x: a.x, y: a.y };
  const t = Math.min(1, Math.max(0, ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared));
  return { x: a.x + t * dx, y: a.y + t * dy };
}

/**
 * The first edge of a closed polygon, in vertex order (edge k from vertex k to k + 1, the last back
 * to vertex 0), whose closest point lies within `reach` of p; undefined when none does.
 */
export function closestEdgeWithin(
  p: Point,
  vertices: readonly Point[],
  reach: number,
): { edge: number; point: Point } | undefined {
  for (let k = 0; k < vertices.length; k++) {
    const a = vertices[k]!;
    const b = vertices[(k + 1) % vertices.length]!;
    const point = closestPointOnSegment(p, a, b);
    if (Math.hypot(point.x - p.x, point.y - p.y) <= reach) return { edge: k, point };
  }
  return undefined;
}

/** A rectangle in floor metres. */
export interface FloorRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The square of side `size` centred on a point (a locator's box at its screen size). */
export function centredBox(centre: Point, size: number): FloorRect {
  return { x: centre.x - size / 2, y: centre.y - size / 2, width: size, height: size };
}

/**
 * The bounding box of a picture: `width` × `height` pixels at `scaleX`, `scaleY` metres per pixel,
 * turned by `rotation` degrees clockwise about its top-left corner (x, y).
 */
export function pictureBox(p: {
  x: number;
  y: number;
  width: number;
  height: number;
  scaleX: number;
  scaleY: number;
  rotation: number;
}): FloorRect {
  const w = p.width * p.scaleX;
  const h = p.height * p.scaleY;
  const r = (p.rotation * Math.PI) / 180;
  const cos = Math.cos(r);
  const sin = Math.sin(r);
  const corners = [
    [0, 0], [w, 0], [0, h], [w, h],
  ].map(([u, v]) => ({ x: p.x + u! * cos - v! * sin, y: p.y + u! * sin + v! * cos }));
  return boxOfPoints(corners);
}

export function boxOfPoints(points: readonly Point[]): FloorRect {
  const xs = points.map((q) => q.x);
  const ys = points.map((q) => q.y);
  const x = Math.min(...xs);
  const y = Math.min(...ys);
  return { x, y, width: Math.max(...xs) - x, height: Math.max(...ys) - y };
}

/** True when the boxes overlap or touch. */
export function boxesIntersect(a: FloorRect, b: FloorRect): boolean {
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

/** The box spanned by two corners, in either order. */
export function bandBox(a: Point, b: Point): FloorRect {
  return boxOfPoints([a, b]);
}

/**
 * The whole-metre grid indices of one axis that fall inside the visible range [from, to]: index i
 * runs 0..extent and stands at i − origin.
 */
export function visibleGridIndices(extent: number, origin: number, from: number, to: number): [number, number] {
  const first = Math.max(0, Math.ceil(from + origin));
  const last = Math.min(Math.floor(extent), Math.floor(to + origin));
  return [first, last];
}

/** Every fifth line, counted from the floor's left or top edge, is drawn opaque. */
export function isMajorGridLine(index: number): boolean {
  return index % 5 === 0;
}

/** Parses a typed distance in metres: a positive number written with a decimal point or comma. */
export function parseDistance(text: string): number | undefined {
  const trimmed = text.trim().replace(',', '.');
  if (!/^(\d+\.?\d*|\.\d+)$/.test(trimmed)) return undefined;
  const value = Number(trimmed);
  return value > 0 && Number.isFinite(value) ? value : undefined;
}

/**
 * The factor k that turns the measured floor distance between two picked points into the typed one;
 * undefined for two identical points or a distance that is not positive.
 */
export function calibrationFactor(a: Point, b: Point, typedMetres: number): number | undefined {
  const measured = Math.hypot(b.x - a.x, b.y - a.y);
  if (!(measured > 0) || !(typedMetres > 0)) return undefined;
  return typedMetres / measured;
}
