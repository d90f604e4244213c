// The beacon table: one `kw-table` row per beacon MAC. The raw texts of every row are kept here
// (for the dialogs' first values and for exports); cells get them escaped, so that text from a
// device always shows as text. A report or a status writes only its own row.
//
// Reports arrive by the ten thousand a second, in batches: a report only changes the row's texts
// here and marks what changed; the table element is written once per batch (at the end of the
// task that delivered it), new rows in one go and each changed row once.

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

/** Bits of a row's pending changes: one per value column, then the Status and the Datetime. */
const STATUS_BIT = 1 << BEACON_VALUE_COLUMNS.length;
const DATETIME_BIT = STATUS_BIT << 1;
const VALUE_BITS = STATUS_BIT - 1;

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
  /** Rows at the end of `rows` that the element does not have yet. */
  private added = 0;
  /** Row index → bits of what changed since the element was last written. */
  private readonly changed = new Map<number, number>();
  private writeQueued = false;

  constructor(isMac: boolean) {
    super('beacons-table', isMac, HEADERS);
  }

  override clear(): void {
    this.added = 0;
    this.changed.clear();
    super.clear();
  }

  /** Adds a row for a new MAC, or writes the values a report carries into that MAC's row. */
  upsert(cells: BeaconCells): void {
    const index = this.indexByMac.get(cells.mac);
    if (index === undefined) {
      const values = Object.fromEntries(BEACON_VALUE_COLUMNS.map((c) => [c, cells.values[c] ?? ''])) as BeaconRow['values'];
      this.append({ mac: cells.mac, values, status: this.takeKeptStatus(cells.mac), datetime: this.clock.now() });
      this.added++;
      this.queueWrite();
      return;
    }
    // Most reports repeat what the row shows: only cells whose text changes are written.
    const row = this.rows[index]!;
    let mask = 0;
    BEACON_VALUE_COLUMNS.forEach((c, k) => {
      const value = cells.values[c];
      if (value === undefined || value === row.values[c]) return;
      row.values[c] = value;
      mask |= 1 << k;
    });
    const datetime = this.clock.now();
    if (datetime !== row.datetime) {
      row.datetime = datetime;
      mask |= DATETIME_BIT;
    }
    if (mask === 0) return;
    this.changed.set(index, (this.changed.get(index) ?? 0) | mask);
    this.queueWrite();
  }

  /** Shows a status in the beacon's row at once; false when the beacon has no row. */
  setStatus(mac: string, status: BeaconStatus): boolean {
    const index = this.indexByMac.get(mac);
    const row = index === undefined ? undefined : this.rows[index];
    if (index === undefined || !row) return false;
    row.status = status;
    let mask = STATUS_BIT;
    if (!UNSTAMPED.has(status)) {
      row.datetime = this.clock.now();
      mask |= DATETIME_BIT;
    }
    this.changed.set(index, (this.changed.get(index) ?? 0) | mask);
    this.writeChanges();
    return true;
  }

  /** Writes the rows and cells changed since the last write into the table element. */
  writeChanges(): void {
    const firstAdded = this.rows.length - this.added;
    if (this.added > 0) {
      const fresh = this.rows.slice(firstAdded);
      this.added = 0;
      this.element.addFixedLeftValues(fresh.map((r) => [escapeHtml(r.mac)]));
      this.element.addValues(fresh.map((r) => BEACON_VALUE_COLUMNS.map((c) => valueHtml(r.values[c]))));
      this.element.addFixedRightValues(fresh.map((r) => [statusHtml(r.status), r.datetime]));
    }
    for (const [index, mask] of this.changed) {
      const row = this.rows[index];
      // A row added in this write already shows its latest texts.
      if (!row || index >= firstAdded) continue;
      if (mask & VALUE_BITS) {
        this.element.setValues(
          index,
          BEACON_VALUE_COLUMNS.map((c, k) => (mask & (1 << k) ? valueHtml(row.values[c]) : null)),
        );
      }
      if (mask & (STATUS_BIT | DATETIME_BIT)) {
        this.element.setFixedRightValues(index, [
          mask & STATUS_BIT ? statusHtml(row.status) : null,
          mask & DATETIME_BIT ? row.datetime : null,
        ]);
      }
    }
    this.changed.clear();
  }

  /** One write after the task that delivers the current batch of reports. */
  private queueWrite(): void {
    if (this.writeQueued) return;
    this.writeQueued = true;
    queueMicrotask(() => {
      this.writeQueued = false;
      this.writeChanges();
    });
  }

  headerKeys(): MessageKey[] {
    return [...HEADERS.left, ...HEADERS.middle, ...HEADERS.right].map(([key]) => key);
  }

  texts(): string[][] {
    return this.rows.map((r) => [r.mac, ...BEACON_VALUE_COLUMNS.map((c) => r.values[c]), statusText(r.status), r.datetime]);
  }
}
