// The checks of the floor dialog and the floor it makes.

import type { MessageKey } from '../i18n/message-keys';
import type { Floor } from '../project/document';
import { newId } from '../project/new-id';
import { floorSizeProblem, MAX_FLOOR_METRES } from '../shell/property-editors/forms';

export { MAX_FLOOR_METRES };

export type FloorFormField = 'name' | 'width' | 'height';

/** The message key of what is wrong with a field's value, or "" when it is fine. */
export function checkFloorField(field: FloorFormField, value: string): MessageKey | '' {
  const trimmed = value.trim();
  if (field === 'name') return trimmed === '' ? 'Name is required' : '';
  return floorSizeProblem(field, trimmed);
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
