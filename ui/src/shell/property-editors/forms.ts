// The texts each property field accepts. A field whose trimmed text does not match its form is
// marked and never committed.

/** The forms by name. */
export const FORMS = {
  /** Any text. */
  text: /^[\s\S]*$/,
  /** One or more digits: floor sizes in whole metres. */
  digits: /^\d+$/,
  /** Digits, optionally a point and one or more digits: floor defaults. */
  decimal: /^\d+(\.\d+)?$/,
  /** Optional minus, digits, optional point, optional digits: positions, sizes and angles. */
  signed: /^-?\d+\.?\d*$/,
  /** Digits, optional point, optional digits: the shared values of several locators. */
  unsigned: /^\d+\.?\d*$/,
} as const;

export type FormName = keyof typeof FORMS;

/** Floors larger than this are refused, as the floor dialog refuses them: every floor must still draw. */
export const MAX_FLOOR_METRES = 2000;

export interface FieldForm {
  form: FormName;
  /** The largest number accepted, when there is one. */
  max?: number;
}

/** True when `text`, trimmed, is accepted by the field. */
export function accepts(field: FieldForm, text: string): boolean {
  const trimmed = text.trim();
  if (!FORMS[field.form].test(trimmed)) return false;
  return field.max === undefined || Number(trimmed) <= field.max;
}

/** A number as the locator and picture editors show it: three decimals at most, trailing zeros dropped. */
export function showNumber3(value: unknown): string {
  if (typeof value !== 'number' || !Number.isFinite(value)) return '';
  const rounded = Math.round(value * 1000) / 1000;
  return String(Object.is(rounded, -0) ? 0 : rounded);
}

/** A value as the floor editor shows it: as stored. */
export function showStored(value: unknown): string {
  return value === undefined || value === null ? '' : String(value);
}
