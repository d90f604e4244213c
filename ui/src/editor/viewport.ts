// The metre/pixel transform of the stage and the zoom arithmetic. The stage's uniform scale s is in
// pixels per metre and its position p is the screen point of the floor origin:
// screen = p + s × floor. 100 % zoom is 50 pixels per metre.

export interface Point {
  x: number;
  y: number;
}

export const PIXELS_PER_METRE_AT_100 = 50;
export const MIN_SCALE = 0.5;
export const MAX_SCALE = 500;
export const ZOOM_STEP = 1.1;
export const ZOOM_PRESETS = [1, 10, 30, 50, 100, 200, 300, 500, 1000] as const;

export function toFloor(screen: Point, scale: number, position: Point): Point {
  return { x: (screen.x - position.x) / scale, y: (screen.y - position.y) / scale };
}

export function clampScale(scale: number): number {
  return Math.min(MAX_SCALE, Math.max(MIN_SCALE, scale));
}

/** One zoom step in or out, within the clamp. */
export function stepScale(scale: number, direction: 'in' | 'out'): number {
  return clampScale(direction === 'in' ? scale * ZOOM_STEP : scale / ZOOM_STEP);
}

/** The scale of a zoom percentage (not clamped: the presets reach the clamp's ends exactly). */
export function scaleOfPercent(percent: number): number {
  return (percent / 100) * PIXELS_PER_METRE_AT_100;
}

/**
 * A wheel step about the pointer q: out for a positive vertical delta, in otherwise, reversed with
 * Ctrl held (a trackpad pinch arrives as a wheel with Ctrl). The floor point under the pointer stays
 * under it.
 */
export function wheelZoom(
  scale: number,
  position: Point,
  pointer: Point,
  deltaY: number,
  ctrlKey: boolean,
): { scale: number; position: Point } {
  const under = toFloor(pointer, scale, position);
  let direction: 'in' | 'out' = deltaY > 0 ? 'out' : 'in';
  if (ctrlKey) direction = direction === 'in' ? 'out' : 'in';
  const next = stepScale(scale, direction);
  return { scale: next, position: { x: pointer.x - under.x * next, y: pointer.y - under.y * next } };
}

/** The stage position that puts floor point f at the centre of a view of the given size. */
export function centreOn(f: Point, scale: number, view: { width: number; height: number }): Point {
  return { x: view.width / 2 - f.x * scale, y: view.height / 2 - f.y * scale };
}

/**
 * Size in floor metres at scale s of something that is `size` metres at 100 % zoom and keeps its
 * screen size: with `size` 1, the factor that shapes drawn for 100 % zoom are scaled by.
 */
export function screenConstant(scale: number, size = 1): number {
  return (size * PIXELS_PER_METRE_AT_100) / scale;
}

/** The floor rectangle a view of the given size shows. */
export function visibleFloorRect(
  scale: number,
  position: Point,
  view: { width: number; height: number },
): { x1: number; y1: number; x2: number; y2: number } {
  const a = toFloor({ x: 0, y: 0 }, scale, position);
  const b = toFloor({ x: view.width, y: view.height }, scale, position);
  return { x1: a.x, y1: a.y, x2: b.x, y2: b.y };
}
