// The checks of the floor dialog and the floor it makes.

import type { MessageKey } from '../i18n/message-keys';
import type { Floor } from '../project/document';
import { newId } from '../project/new-id';

/** Floors larger than this are refused: every floor must still draw and zoom. */
export const MAX_FLOOR_METRES = 2000;

export type FloorFormField = 'name' | 'width' | 'height';

/** The message key of what is wrong with a field's value, or "" when it is fine. */
export function checkFloorField(field: FloorFormField, value: string): MessageKey | '' {
  const trimmed = value.trim();
  if (field === 'name') return trimmed === '' ? 'Name is required' : '';
  const width = field === 'width';
  if (!/^\d+$/.test(trimmed)) return width ? 'Width must be a positive integer' : 'Height must be a positive integer';
  if (Number(trimmed) > MAX_FLOOR_METRES) return width ? 'Width must not exceed 2000 m' : 'Height must not exceed 2000 m';
  return '';
}

/** The floor the dialog makes from checked values: origin at its centre, defaults for locators. */
export function newFloor(name: string, width: string, height: string): Floor {
  const w = Number(width.trim());
  const h = Number(height.trim());
  return {
    id: newId(),
    name: name.trim(),
    width: w,
    height: h,
    origin: { x: w / 2, y: h / 2 },
    default_locator_height: 3,
    default_locator_angles: { yaw: 0, pitch: 0, roll: 0 },
    locators: [],
    images: [],
    dimensions: [],
  };
}
