// The values the editor gives floors and locators, and the check that a document read from a file
// keeps the floor sizes within them: a floor of 10 km × 10 km would make the heatmap take
// gigabytes, and one of 0 m has no grid to draw.

import type { ProjectDocument } from './document';

/** Floor width and height, metres. */
export const FLOOR_METRES = { min: 1, max: 2000 } as const;
/** How far from the origin a locator or picture may stand, metres. */
export const POSITION_METRES = 10_000;
/** Mounting height of a locator above its floor, metres. */
export const LOCATOR_HEIGHT_METRES = { min: 0, max: 100 } as const;

/** Why a project file could not be opened: a message key, or the host's own text. */
export type OpenFailureReason =
  | {
      key:
        | 'Project file is too large'
        | 'The file is damaged or was saved with another pass phrase'
        | 'The file holds no project'
        | 'A floor is smaller than 1 m or larger than 2000 m';
    }
  | { text: string };

const floorSize = (value: unknown): boolean =>
  typeof value === 'number' && Number.isFinite(value) && value >= FLOOR_METRES.min && value <= FLOOR_METRES.max;

/** Why the editor cannot open the document; nothing when it can. */
export function documentLimitError(document: ProjectDocument): OpenFailureReason | undefined {
  const bad = document.floors.some((floor) => !floor || typeof floor !== 'object' || !floorSize(floor.width) || !floorSize(floor.height));
  return bad ? { key: 'A floor is smaller than 1 m or larger than 2000 m' } : undefined;
}
