// The beacon table: one `kw-table` row per beacon MAC. The raw texts of every row are kept here
// (for the dialogs' first values and for exports); cells get them escaped, so that text from a
// device always shows as text. A report or a status writes only its own row.

import { escapeHtml } from '../components/table-layout';
import { KwI18n } from '../i18n/kw-i18n';
import type { MessageKey } from '../i18n/message-keys';
import { BEACON_VALUE_COLUMNS, type BeaconCells, type BeaconValueColumn } from './beacon-cells';
import type { BeaconStatus } from './beacon-runs';
import type { TableTexts } from './table-export';
import { DeviceRows, type TableHeaders, valueHtml } from './device-rows';
import { now } from './locator-table';

export interface BeaconRow {
  mac: string;
  values: Record<BeaconValueColumn, string>;
  status: BeaconStatus | undefined;
  datetime: string;
}

const HEADERS = {
  left: [['MAC', 120]],
  middle: [
    ['Channel', 50],
    ['Frequency', 40],
    ['Power', 50],
    ['Battery Level', 100],
    ['SOS', 30],
    ['GSensors', 100],
    ['Height (m)', 100],
  ],
  right: [
    ['Status', 150],
    ['Datetime', 150],
  ],
} as const satisfies TableHeaders;


const TONES: Record<Exclude<BeaconStatus, object>, string> = {
  'In queue': 'status-warning',
  'Sending command': 'status-warning',
  Timeout: 'status-danger',
  Success: 'status-success',
  Failed: 'status-error',
};

/** Statuses that leave the Datetime as it was. */
const UNSTAMPED = new Set<BeaconStatus>(['In queue', 'Sending command', 'Timeout']);

function statusHtml(status: BeaconStatus | undefined): string {
  if (status === undefined) return '';
  if (typeof status === 'object') return `${status.step}/${status.total}`;
  const label = document.createElement('kw-i18n');
  label.className = TONES[status];
  label.setAttribute('key', status);
  return label.outerHTML;
}

/** The Status as the table shows it in the current language. */
function statusText(status: BeaconStatus | undefined): string {
  if (status === undefined) return '';
  return typeof status === 'object' ? `${status.step}/${status.total}` : KwI18n.t(status);
}

/** The local time of day to the second; formatted again only when the second changes. */
class Clock {
  private second = -1;
  private text = '';

  now(): string {
    const second = Math.floor(Date.now() / 1000);
    if (second !== this.second) {
      this.second = second;
      this.text = now();
    }
    return this.text;
  }
}

export class BeaconTable extends DeviceRows<BeaconRow> implements TableTexts {
  private readonly clock = new Clock();

  constructor(isMac: boolean) {
    super('beacons-table', isMac, HEADERS);
  }

  /** Adds a row for a new MAC, or writes the values a report carries into that MAC's row. */
  upsert(cells: BeaconCells): void {
    const index = this.indexByMac.get(cells.mac);
    if (index === undefined) {
      const values = Object.fromEntries(BEACON_VALUE_COLUMNS.map((c) => [c, cells.values[c] ?? ''])) as BeaconRow['values'];
      const row: BeaconRow = { mac: cells.mac, values, status: this.takeKeptStatus(cells.mac), datetime: this.clock.now() };
      this.append(row);
      this.element.addFixedLeftValues([[escapeHtml(row.mac)]]);
      this.element.addValues([BEACON_VALUE_COLUMNS.map((c) => valueHtml(values[c]))]);
      this.element.addFixedRightValues([[statusHtml(row.status), row.datetime]]);
      return;
    }
    // Most reports repeat what the row shows: only cells whose text changes are written.
    const row = this.rows[index]!;
    let changed: Array<string | null> | undefined;
    BEACON_VALUE_COLUMNS.forEach((c, k) => {
      const value = cells.values[c];
      if (value === undefined || value === row.values[c]) return;
      row.values[c] = value;
      changed ??= BEACON_VALUE_COLUMNS.map(() => null);
      changed[k] = valueHtml(value);
    });
    if (changed) this.element.setValues(index, changed);
    const datetime = this.clock.now();
    if (datetime !== row.datetime) {
      row.datetime = datetime;
      this.element.setFixedRightValues(index, [null, datetime]);
    }
  }

  /** Shows a status in the beacon's row; false when the beacon has no row. */
  setStatus(mac: string, status: BeaconStatus): boolean {
    const index = this.indexByMac.get(mac);
    const row = index === undefined ? undefined : this.rows[index];
    if (index === undefined || !row) return false;
    row.status = status;
    const stamp = !UNSTAMPED.has(status);
    if (stamp) row.datetime = this.clock.now();
    this.element.setFixedRightValues(index, [statusHtml(status), stamp ? row.datetime : null]);
    return true;
  }

  headerKeys(): MessageKey[] {
    return [...HEADERS.left, ...HEADERS.middle, ...HEADERS.right].map(([key]) => key);
  }

  texts(): string[][] {
    return this.rows.map((r) => [r.mac, ...BEACON_VALUE_COLUMNS.map((c) => r.values[c]), statusText(r.status), r.datetime]);
  }
}
