// The number check of the deployment page's inputs: an optional "-", digits, optionally a point
// and digits, and a value inside the field's range (bounds included).

export interface NumberRange {
  min: number;
  max: number;
}

export const LONGITUDE: NumberRange = { min: -180, max: 180 };
export const LATITUDE: NumberRange = { min: -90, max: 90 };
export const ANGLE: NumberRange = { min: 0, max: 360 };
export const UNBOUNDED: NumberRange = { min: -Infinity, max: Infinity };

const NUMBER_FORM = /^-?\d+(\.\d+)?$/;

/** True when `text` is a number in the check's form and lies within `range`. */
export function passesNumberCheck(text: string, range: NumberRange): boolean {
  if (!NUMBER_FORM.test(text)) return false;
  const value = Number(text);
  return Number.isFinite(value) && value >= range.min && value <= range.max;
}
