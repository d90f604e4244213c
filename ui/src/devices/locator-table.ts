// The locator table: one `kw-table` row per locator MAC. The raw texts of every row are kept
// here (for prefills, Copy MAC and exports); the cells get them escaped, so that text from a
// device always shows as text.

import dayjs from 'dayjs';
import { escapeHtml } from '../components/table-layout';
import type { KwTable, TableColumn } from '../components/kw-table';
import type { MessageKey } from '../i18n/message-keys';
import type { LocatorInfo } from './locator-info';

export type StatusTone = 'warning' | 'success' | 'danger';

/** A Status cell: a message key with its colour, or a locator's own text (firmware progress). */
export type Status = { key: MessageKey; tone: StatusTone } | { text: string };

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
} as const satisfies Record<string, Status>;

export interface LocatorRow extends LocatorInfo {
  status: Status | undefined;
  datetime: string;
}

const MIDDLE_FIELDS = ['model', 'version', 'scanChannel', 'ip', 'dhcp', 'subnet', 'gateway', 'natAddress', 'natInterval'] as const;
export type MiddleField = (typeof MIDDLE_FIELDS)[number];

const column = (key: string, width: number): TableColumn => ({ display: () => key, width });

export function now(): string {
  return dayjs().format('YYYY-MM-DD HH:mm:ss');
}

function statusHtml(status: Status | undefined): string {
  if (!status) return '';
  if ('text' in status) return escapeHtml(status.text);
  const label = document.createElement('kw-i18n');
  label.className = `status-${status.tone}`;
  label.setAttribute('key', status.key);
  return label.outerHTML;
}

export class LocatorTable {
  readonly element: KwTable;
  readonly rows: LocatorRow[] = [];
  private readonly indexByMac = new Map<string, number>();

  constructor(isMac: boolean) {
    this.element = document.createElement('kw-table');
    this.element.className = 'project device-management-table z-0';
    this.element.isMac = isMac;
    this.element.fixedLeftColumns = [column('MAC', 112)];
    this.element.columns = [
      column('Model', 100),
      column('Version', 50),
      column('Scan Channel', 85),
      column('IP', 100),
      column('DHCP', 40),
      column('Subnet', 100),
      column('Default Gateway', 100),
      column('NAT Address', 150),
      column('NAT Heartbeat Interval', 120),
    ];
    this.element.fixedRightColumns = [column('Status', 150), column('Datetime', 150)];
  }

  clear(): void {
    this.rows.length = 0;
    this.indexByMac.clear();
    this.element.clear();
  }

  row(mac: string): LocatorRow | undefined {
    const index = this.indexByMac.get(mac);
    return index === undefined ? undefined : this.rows[index];
  }

  /** The selected rows, in ascending order. */
  selection(): LocatorRow[] {
    return this.element.getSelectedRowIndices().flatMap((i) => (this.rows[i] ? [this.rows[i]] : []));
  }

  /** Adds a row for a new MAC, or updates that MAC's row; `status` replaces the Status when given. */
  upsert(info: LocatorInfo, status?: Status): void {
    const index = this.indexByMac.get(info.mac);
    if (index === undefined) {
      const row: LocatorRow = { ...info, status, datetime: now() };
      this.indexByMac.set(info.mac, this.rows.length);
      this.rows.push(row);
      this.element.addFixedLeftValues([[escapeHtml(row.mac)]]);
      this.element.addValues([this.middleHtml(row)]);
      this.element.addFixedRightValues([[statusHtml(row.status), row.datetime]]);
      return;
    }
    const row = this.rows[index]!;
    Object.assign(row, info, { datetime: now() });
    if (status) row.status = status;
    this.element.setFixedLeftValues(index, [escapeHtml(row.mac)]);
    this.element.setValues(index, this.middleHtml(row));
    this.element.setFixedRightValues(index, [statusHtml(row.status), row.datetime]);
  }

  /** Sets a row's Status; every status but "Sending command" also stamps its Datetime. */
  setStatus(mac: string, status: Status): void {
    const index = this.indexByMac.get(mac);
    const row = index === undefined ? undefined : this.rows[index];
    if (index === undefined || !row) return;
    row.status = status;
    const stamp = status !== STATUS.sending;
    if (stamp) row.datetime = now();
    this.element.setFixedRightValues(index, [statusHtml(status), stamp ? row.datetime : null]);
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
    this.rows[index]!.mac = newMac;
    this.element.setFixedLeftValues(index, [escapeHtml(newMac)]);
    return true;
  }

  private middleHtml(row: LocatorRow): string[] {
    return MIDDLE_FIELDS.map((field) => escapeHtml(row[field]));
  }
}
