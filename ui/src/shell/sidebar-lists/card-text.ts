// The texts of the drawer's cards and the floor order by dragging, apart from the page.

/** A number to two decimals, trailing zeros dropped. */
export function twoDecimals(value: number): string {
  if (!Number.isFinite(value)) return '';
  const rounded = Math.round(value * 100) / 100;
  return String(Object.is(rounded, -0) ? 0 : rounded);
}

/** "30x20": a floor's width and height as stored. */
export function floorSizeText(width: unknown, height: unknown): string {
  return `${String(width)}x${String(height)}`;
}

/** A dimension's length: "5m", "1.41m". */
export function dimensionLengthText(points: readonly number[]): string {
  const [x1 = 0, y1 = 0, x2 = 0, y2 = 0] = points;
  return `${twoDecimals(Math.hypot(x2 - x1, y2 - y1))}m`;
}

/** One point of a dimension: "0, 10". */
export function pointText(x: number | undefined, y: number | undefined): string {
  return `${twoDecimals(x ?? 0)}, ${twoDecimals(y ?? 0)}`;
}

/** The centre of a dimension's line. */
export function dimensionMidpoint(points: readonly number[]): { x: number; y: number } {
  const [x1 = 0, y1 = 0, x2 = 0, y2 = 0] = points;
  return { x: (x1 + x2) / 2, y: (y1 + y2) / 2 };
}

/**
 * The middle of a picture on its floor: its size in metres is its pixels times its scales (1 when
 * absent), turned by its rotation (degrees, clockwise as drawn) about its top-left corner.
 */
export function pictureMiddle(picture: {
  x: number; y: number; width?: number; height?: number; scaleX?: number; scaleY?: number; rotation?: number;
}): { x: number; y: number } {
  const halfWidth = ((picture.width ?? 0) * (picture.scaleX ?? 1)) / 2;
  const halfHeight = ((picture.height ?? 0) * (picture.scaleY ?? 1)) / 2;
  const angle = ((picture.rotation ?? 0) * Math.PI) / 180;
  const cos = Math.cos(angle);
  const sin = Math.sin(angle);
  return { x: picture.x + halfWidth * cos - halfHeight * sin, y: picture.y + halfWidth * sin + halfHeight * cos };
}

/**
 * Moves the element with id `dragged` onto the place of the one with id `target`: dragged
 * downwards it lands right after the target, upwards right before it. False when nothing moved
 * (a drop onto itself, or an id that is not in the list).
 */
export function moveOnto<E extends { id: string }>(list: E[], dragged: string, target: string): boolean {
  const from = list.findIndex((e) => e.id === dragged);
  const to = list.findIndex((e) => e.id === target);
  if (from < 0 || to < 0 || from === to) return false;
  const [moved] = list.splice(from, 1);
  list.splice(to, 0, moved!);
  return true;
}
