// Writes locator MACs chosen outside the stage (the Devices page binds planned locators to the
// hardware) into the open project as history: floors never shown are drawn hidden first, so that
// undo and redo reach those locators like any other.

import type { HistoryItem } from '../project/history-items';
import type { Project } from './project';

type LocatorItem = Extract<HistoryItem, { type: 'locator' }>;

/** Applies the items' new MACs and records them as one history entry. */
export async function setLocatorMacs(project: Project, items: LocatorItem[]): Promise<void> {
  for (const item of items) {
    const floor = project.floorById(item.data.curr.floorId);
    const locator = floor?.locators.find((l) => l.id === item.id);
    if (!floor || !locator || item.data.curr.mac === undefined) continue;
    await project.drawFloorHidden(floor);
    locator.mac = item.data.curr.mac;
    project.redrawLocator(floor, locator);
  }
  project.push(items);
}
