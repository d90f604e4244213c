// The locators found on the network in this run, as the report lists them.

import type { LocatorTable } from './locator-table';
import { plannedText } from './plan-binding';

export interface DeviceEntry {
  mac: string;
  ip: string;
  model: string;
  version: string;
  planned: string;
}

export function inventory(table: LocatorTable): DeviceEntry[] {
  return table.rows.map((row) => ({
    mac: row.mac,
    ip: row.ip,
    model: row.model,
    version: row.version,
    planned: table.planOf(row.mac).planned.map(plannedText).join(', '),
  }));
}
