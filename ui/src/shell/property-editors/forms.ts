// The texts each property field accepts and why it refuses the others. A field whose trimmed text
// does not match its form, or holds a value outside the editor's range, is marked, shows the
// reason and is never committed.

import type { MessageKey } from '../../i18n/message-keys';
import { FLOOR_METRES, LOCATOR_HEIGHT_METRES, POSITION_METRES } from '../../project/limits';
import { macKey } from '../../project/mac-key';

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
export const MAX_FLOOR_METRES = FLOOR_METRES.max;

/** What is wrong with a text a field holds: a message key, or "" when the field takes it. */
export type FieldProblem = MessageKey | '';

export interface FieldForm {
  form: FormName;
  /** The message for a text the form does not match; "Enter a number" when absent. */
  refused?: MessageKey;
  /** The check of a text the form matches (trimmed): the editor's range for the value. */
  check?: (text: string) => FieldProblem;
}

/** What is wrong with `text` in the field; "" when the field takes it. */
export function problemOf(field: FieldForm, text: string): FieldProblem {
  const trimmed = text.trim();
  if (!FORMS[field.form].test(trimmed)) return field.refused ?? 'Enter a number';
  return field.check?.(trimmed) ?? '';
}

/** True when `text`, trimmed, is accepted by the field. */
export function accepts(field: FieldForm, text: string): boolean {
  return problemOf(field, text) === '';
}

/** The floor dialog's and the floor editor's check of a width or height in whole metres. */
export function floorSizeProblem(which: 'width' | 'height', text: string): FieldProblem {
  const trimmed = text.trim();
  const width = which === 'width';
  if (!FORMS.digits.test(trimmed) || Number(trimmed) < FLOOR_METRES.min) return width ? 'Width must be a positive integer' : 'Height must be a positive integer';
  if (Number(trimmed) > FLOOR_METRES.max) return width ? 'Width must not exceed 2000 m' : 'Height must not exceed 2000 m';
  return '';
}

const within = (min: number, max: number, problem: MessageKey) => (text: string): FieldProblem => {
  const value = Number(text);
  return value >= min && value <= max ? '' : problem;
};

const macProblem = (text: string): FieldProblem =>
  text === '' || (/^[0-9a-f:.\-\s]+$/i.test(text) && macKey(text).length === 12) ? '' : 'MAC must be valid';

/** The program's fields, by what they hold. */
export const FIELD_FORMS = {
  floorWidth: { form: 'digits', refused: 'Width must be a positive integer', check: (t) => floorSizeProblem('width', t) },
  floorHeight: { form: 'digits', refused: 'Height must be a positive integer', check: (t) => floorSizeProblem('height', t) },
  /** A floor's or a locator's name: anything but nothing. */
  name: { form: 'text', check: (t) => (t === '' ? 'Name is required' : '') },
  text: { form: 'text' },
  mac: { form: 'text', check: macProblem },
  /** A position from the origin, metres. */
  position: { form: 'signed', check: within(-POSITION_METRES, POSITION_METRES, 'Position must be within 10 km of the origin') },
  /** A locator's height above its floor, metres: one locator, several, a floor's default. */
  height: { form: 'signed', check: within(LOCATOR_HEIGHT_METRES.min, LOCATOR_HEIGHT_METRES.max, 'Height must be between 0 and 100 m') },
  sharedHeight: { form: 'unsigned', check: within(LOCATOR_HEIGHT_METRES.min, LOCATOR_HEIGHT_METRES.max, 'Height must be between 0 and 100 m') },
  defaultHeight: { form: 'decimal', check: within(LOCATOR_HEIGHT_METRES.min, LOCATOR_HEIGHT_METRES.max, 'Height must be between 0 and 100 m') },
  /** Angles and picture sizes: any number of the form. */
  signed: { form: 'signed' },
  unsigned: { form: 'unsigned' },
  decimal: { form: 'decimal' },
} as const satisfies Record<string, FieldForm>;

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
