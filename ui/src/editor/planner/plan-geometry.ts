// Plane geometry of the accuracy plan: inside and distance to the area's polygon, and positions
// rounded to the millimetre as plans propose them.

import type { PlanePoint } from '../../project/document';

export const round3 = (v: number): number => Math.round(v * 1000) / 1000;

/** How far a point lies from a polygon: 0 inside. */
export function distanceToPolygon(p: PlanePoint, polygon: PlanePoint[]): number {
  if (insidePolygon(p.x, p.y, polygon)) return 0;
  let nearest = Infinity;
  for (let i = 0, j = polygon.length - 1; i < polygon.length; j = i++) {
    const a = polygon[j]!;
    const b = polygon[i]!;
    const dx = b.x - a.x;
    const dy = b.y - a.y;
    const t = dx === 0 && dy === 0 ? 0 : Math.min(1, Math.max(0, ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy)));
    nearest = Math.min(nearest, Math.hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
  }
  return nearest;
}

export function insidePolygon(x: number, y: number, polygon: PlanePoint[]): boolean {
  let inside = false;
  for (let i = 0, j = polygon.length - 1; i < polygon.length; j = i++) {
    const a = polygon[i]!;
    const b = polygon[j]!;
    if (a.y > y !== b.y > y && x < ((b.x - a.x) * (y - a.y)) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}
