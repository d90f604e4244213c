// A whole floor as `add-floor` and `rm-floor` items keep it, and the floor rebuilt from it. The
// record holds copies, so later edits of the floor do not reach it; members this version does not
// know are kept too, so that a floor removed and brought back is the floor it was.

import type { Floor } from './document';
import type { FloorRecord } from './history-items';

const KNOWN: ReadonlySet<string> = new Set([
  'id', 'name', 'width', 'height', 'origin', 'default_locator_height', 'default_locator_angles', 'locators', 'images', 'dimensions',
]);

const list = <E>(value: E[] | undefined): E[] => (Array.isArray(value) ? value : []);

export function floorRecord(floor: Floor, index: number): FloorRecord {
  const record: FloorRecord = {
    index,
    name: floor.name,
    width: floor.width,
    height: floor.height,
    originX: floor.origin?.x,
    originY: floor.origin?.y,
    defaultLocatorHeight: floor.default_locator_height,
    defaultLocatorAnglesYaw: floor.default_locator_angles?.yaw,
    defaultLocatorAnglesPitch: floor.default_locator_angles?.pitch,
    defaultLocatorAnglesRoll: floor.default_locator_angles?.roll,
    locators: structuredClone(list(floor.locators)),
    images: structuredClone(list(floor.images)),
    dimensions: structuredClone(list(floor.dimensions)),
  };
  const others = Object.entries(floor).filter(([key]) => !KNOWN.has(key));
  if (others.length) record.others = structuredClone(Object.fromEntries(others));
  return record;
}

export function rebuildFloor(id: string, record: FloorRecord): Floor {
  return {
    ...structuredClone(record.others ?? {}),
    id,
    name: record.name ?? '',
    width: record.width ?? 0,
    height: record.height ?? 0,
    origin: { x: record.originX ?? 0, y: record.originY ?? 0 },
    default_locator_height: record.defaultLocatorHeight ?? 0,
    default_locator_angles: {
      yaw: record.defaultLocatorAnglesYaw ?? 0,
      pitch: record.defaultLocatorAnglesPitch ?? 0,
      roll: record.defaultLocatorAnglesRoll ?? 0,
    },
    locators: structuredClone(record.locators ?? []),
    images: structuredClone(record.images ?? []),
    dimensions: structuredClone(record.dimensions ?? []),
  };
}
