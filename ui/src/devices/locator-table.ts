// The locator table: one `kw-table` row per locator MAC. The raw texts of every row are kept
// here (for prefills, Copy MAC and exports); the cells get them escaped, so that text from a
// device always shows as text.

import dayjs from 'dayjs';
import { escapeHtml } from '../components/table-layout';
import { KwI18n } from '../i18n/kw-i18n';
import type { MessageKey } from '../i18n/message-keys';
import { DeviceRows, type TableHeaders, valueHtml } from './device-rows';
import type { LocatorInfo } from './locator-info';
import { macKey, plannedText as plannedLocatorText, type RowBinding } from './plan-binding';
import type { TableTexts } from './table-export';

export type StatusTone = 'warning' | 'success' | 'danger';

/**
 * A Status cell: a message key with its colour, or a locator's own text (firmware progress),
 * coloured when it reports an end.
 */
export type Status = { key: MessageKey; tone: StatusTone } | { text: string; tone?: StatusTone };

export const STATUS = {
  sending: { key: 'Sending command', tone: 'warning' },
  restarting: { key: 'Restarting', tone: 'warning' },
  configuredRestarting: { key: 'Configured and restarting', tone: 'warning' },
  configured: { key: 'Configured successfully', tone: 'success' },
  saving: { key: 'Saving...', tone: 'success' },
  reset: { key: 'Reset successfully', tone: 'success' },
  restarted: { key: 'Restarted', tone: 'success' },
  failed: { key: 'Configuration failed', tone: 'danger' },
  timeout: { key: 'Configuration timeout', tone: 'danger' },
  saveTimeout: { key: 'Save configuration timeout', tone: 'danger' },
  restartTimeout: { key: 'Restart timeout', tone: 'danger' },
  resetTimeout: { key: 'Reset timeout', tone: 'danger' },
  notSent: { key: 'Not sent: waiting for the locator to answer again', tone: 'danger' },
  upgradeStalled: { key: 'Upgrade failed (no progress)', tone: 'danger' },
  badMac: { key: 'The locator reports no usable MAC address', tone: 'danger' },
} as const satisfies Record<string, Status>;

export interface LocatorRow extends LocatorInfo {
  status: Status | undefined;
  datetime: string;
  /** When the locator was last heard, while it is offline (silent for a while). */
  offlineSince?: number;
}

const MIDDLE_FIELDS = ['model', 'version', 'scanChannel', 'ip', 'dhcp', 'subnet', 'gateway', 'natAddress', 'natInterval'] as const;
export type MiddleField = (typeof MIDDLE_FIELDS)[number];

const HEADERS = {
  left: [['MAC', 112]],
  middle: [
    ['Model', 100],
    ['Version', 50],
    ['Scan Channel', 85],
    ['IP', 100],
    ['DHCP', 40],
    ['Subnet', 100],
    ['Default Gateway', 100],
    ['NAT Address', 150],
    ['NAT Heartbeat Interval', 120],
    ['Planned Locator', 160],
  ],
  right: [
    ['Status', 150],
    ['Datetime', 150],
  ],
} as const satisfies TableHeaders;


export function now(): string {
  return dayjs().format('YYYY-MM-DD HH:mm:ss');
}

/** An offline row's Status: since when it has been silent; its last status comes back with it. */
function rowStatusHtml(row: LocatorRow): string {
  if (row.offlineSince === undefined) return statusHtml(row.status);
  const label = document.createElement('kw-i18n');
  label.setAttribute('key', 'Offline since');
  return `<span class="status-danger">${label.outerHTML} ${escapeHtml(dayjs(row.offlineSince).format('HH:mm:ss'))}</span>`;
}

/** The cells of an offline row are dimmed. */
function dim(row: LocatorRow, html: string): string {
  return row.offlineSince === undefined ? html : `<span class="row-offline">${html}</span>`;
}

function statusHtml(status: Status | undefined): string {
  if (!status) return '';
  if ('text' in status) {
    return status.tone ? `<span class="status-${status.tone}">${escapeHtml(status.text)}</span>` : escapeHtml(status.text);
  }
  const label = document.createElement('kw-i18n');
  label.className = `status-${status.tone}`;
  label.setAttribute('key', status.key);
  return label.outerHTML;
}

/** The Planned Locator cell: each planned locator with the row's MAC; two or more are a conflict. */
function plannedHtml({ planned, conflict }: RowBinding): string {
  const names = escapeHtml(planned.map(plannedLocatorText).join(', '));
  if (!conflict) return names;
  const mark = document.createElement('kw-i18n');
  mark.className = 'status-danger';
  mark.setAttribute('key', 'MAC conflict');
  return `${mark.outerHTML} ${names}`;
}

export class LocatorTable extends DeviceRows<LocatorRow> implements TableTexts {
  /** The plan's side of a row (the page sets it to the open project's). */
  planOf: (mac: string) => RowBinding = () => ({ planned: [], conflict: false });

  constructor(isMac: boolean) {
    super('locators-table', isMac, HEADERS);
  }

  /** Adds a row for a new MAC, or updates that MAC's row; `status` replaces the Status when given. */
  upsert(info: LocatorInfo, status?: Status): void {
    const index = this.indexByMac.get(info.mac);
    if (index === undefined) {
      const row: LocatorRow = { ...info, status: status ?? this.takeKeptStatus(info.mac), datetime: now() };
      this.append(row);
      this.element.addFixedLeftValues([this.leftHtml(row)]);
      this.element.addValues([this.middleHtml(row)]);
      this.element.addFixedRightValues([this.rightHtml(row)]);
      return;
    }
    const row = this.rows[index]!;
    Object.assign(row, info, { datetime: now() });
    if (status) row.status = status;
    this.writeRow(index);
  }

  /** Marks the rows of the locators silent for a while (by `macKey`, with when each was last heard); the others are online. */
  setOffline(lastHeard: ReadonlyMap<string, number>): void {
    this.rows.forEach((row, index) => {
      const since = lastHeard.get(macKey(row.mac));
      if (since === row.offlineSince) return;
      row.offlineSince = since;
      this.writeRow(index);
    });
  }

  private writeRow(index: number): void {
    const row = this.rows[index]!;
    this.element.setFixedLeftValues(index, this.leftHtml(row));
    this.element.setValues(index, this.middleHtml(row));
    this.element.setFixedRightValues(index, this.rightHtml(row));
  }

  private leftHtml(row: LocatorRow): string[] {
    return [dim(row, escapeHtml(row.mac))];
  }

  private rightHtml(row: LocatorRow): string[] {
    return [rowStatusHtml(row), dim(row, row.datetime)];
  }

  /** Sets a row's Status; every status but "Sending command" also stamps its Datetime. */
  setStatus(mac: string, status: Status): void {
    const index = this.indexByMac.get(mac);
    const row = index === undefined ? undefined : this.rows[index];
    if (index === undefined || !row) return;
    row.status = status;
    const stamp = status !== STATUS.sending;
    if (stamp) row.datetime = now();
    this.element.setFixedRightValues(index, [rowStatusHtml(row), stamp ? dim(row, row.datetime) : null]);
  }

  /** Changes middle cells of a row. */
  setFields(mac: string, fields: Partial<Pick<LocatorRow, MiddleField>>): void {
    const index = this.indexByMac.get(mac);
    const row = index === undefined ? undefined : this.rows[index];
    if (index === undefined || !row) return;
    Object.assign(row, fields);
    this.element.setValues(index, this.middleHtml(row));
  }

  /** Gives a row a new MAC (its key from now on); false when another row has that MAC already. */
  renameMac(mac: string, newMac: string): boolean {
    const index = this.indexByMac.get(mac);
    if (index === undefined || this.indexByMac.has(newMac)) return false;
    this.indexByMac.delete(mac);
    this.indexByMac.set(newMac, index);
    const row = this.rows[index]!;
    row.mac = newMac;
    this.writeRow(index);
    return true;
  }

  /** Rewrites every row's Planned Locator cell after the plan changed. */
  refreshPlan(): void {
    this.rows.forEach((row, index) => this.element.setValues(index, this.middleHtml(row)));
  }

  headerKeys(): MessageKey[] {
    return [...HEADERS.left, ...HEADERS.middle, ...HEADERS.right].map(([key]) => key);
  }

  texts(): string[][] {
    const statusText = (r: LocatorRow): string => {
      if (r.offlineSince !== undefined) return `${KwI18n.t('Offline since')} ${dayjs(r.offlineSince).format('HH:mm:ss')}`;
      const s = r.status;
      return !s ? '' : 'text' in s ? s.text : KwI18n.t(s.key);
    };
    const plannedText = ({ planned, conflict }: RowBinding): string => {
      const names = planned.map(plannedLocatorText).join(', ');
      return conflict ? `${KwI18n.t('MAC conflict')} ${names}` : names;
    };
    return this.rows.map((r) => [r.mac, ...MIDDLE_FIELDS.map((f) => r[f]), plannedText(this.planOf(r.mac)), statusText(r), r.datetime]);
  }

  private middleHtml(row: LocatorRow): string[] {
    return [...MIDDLE_FIELDS.map((field) => valueHtml(row[field])), plannedHtml(this.planOf(row.mac))].map((html) => dim(row, html));
  }
}
