// The join between the plan's locators and the locators the Devices page hears: a planned
// locator is bound to a row when its `mac` equals the row's MAC, compared without case and
// separators. Answers what the table, the status bar and the bind dialog show, and the history
// items of a binding.

import type { ProjectDocument } from '../project/document';
import type { HistoryItem } from '../project/history-items';
import { macKey } from '../project/mac-key';

export { macKey };

/** A locator of the plan, with where it is. */
export interface PlannedLocator {
  floorId: string;
  floorName: string;
  index: number;
  id: string;
  name: string;
  model: string;
  mac: string;
}

/** Every planned locator of the document, floor by floor. */
export function plannedLocators(document: ProjectDocument | undefined): PlannedLocator[] {
  const out: PlannedLocator[] = [];
  for (const floor of document?.floors ?? []) {
    const locators = Array.isArray(floor.locators) ? floor.locators : [];
    locators.forEach((locator, index) =>
      out.push({
        floorId: floor.id,
        floorName: floor.name,
        index,
        id: locator.id,
        name: locator.name,
        model: locator.model,
        mac: locator.mac ?? '',
      }),
    );
  }
  return out;
}

/** The plan's side of one row: the planned locators with its MAC; more than one is a conflict. */
export interface RowBinding {
  planned: PlannedLocator[];
  conflict: boolean;
}

/** Rows bound to the plan, rows not in it, planned locators with a MAC no row shows. */
export interface BindingCounts {
  bound: number;
  notInPlan: number;
  unseen: number;
}

export class PlanIndex {
  readonly planned: PlannedLocator[];
  private readonly byMac = new Map<string, PlannedLocator[]>();

  constructor(document: ProjectDocument | undefined) {
    this.planned = plannedLocators(document);
    for (const locator of this.planned) {
      const key = macKey(locator.mac);
      if (key) (this.byMac.get(key) ?? this.byMac.set(key, []).get(key)!).push(locator);
    }
  }

  binding(mac: string): RowBinding {
    const planned = this.byMac.get(macKey(mac)) ?? [];
    return { planned, conflict: planned.length > 1 };
  }

  counts(rowMacs: Iterable<string>): BindingCounts {
    const seen = new Set<string>();
    let bound = 0;
    let notInPlan = 0;
    for (const mac of rowMacs) {
      const key = macKey(mac);
      seen.add(key);
      if (this.byMac.has(key)) bound++;
      else notInPlan++;
    }
    let unseen = 0;
    for (const [key, planned] of this.byMac) if (!seen.has(key)) unseen += planned.length;
    return { bound, notInPlan, unseen };
  }

  /**
   * What the bind dialog offers a row: the planned locators without a MAC, those of the row's
   * model first (otherwise in plan order).
   */
  candidates(model: string): PlannedLocator[] {
    const free = this.planned.filter((l) => !macKey(l.mac));
    return [...free.filter((l) => l.model === model), ...free.filter((l) => l.model !== model)];
  }
}

/** A history item that changes one locator's MAC. */
export type LocatorMacItem = Extract<HistoryItem, { type: 'locator' }>;

function macItem(locator: PlannedLocator, mac: string): LocatorMacItem {
  const place = { floorId: locator.floorId, index: locator.index };
  return { type: 'locator', id: locator.id, data: { prev: { ...place, mac: locator.mac }, curr: { ...place, mac } } };
}

/**
 * The history items that bind `mac` (as the locator reports it) to `target`: the MAC cleared from
 * every other planned locator that holds it (a move), then set on the target.
 */
export function bindingItems(index: PlanIndex, target: PlannedLocator, mac: string): LocatorMacItem[] {
  const moved = index.binding(mac).planned.filter((l) => l.id !== target.id);
  return [...moved.map((l) => macItem(l, '')), macItem(target, mac)];
}

/** The table's text for a planned locator: its floor and name. */
export function plannedText(locator: PlannedLocator): string {
  return `${locator.floorName} / ${locator.name}`;
}
