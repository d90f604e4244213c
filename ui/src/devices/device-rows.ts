// What the locator and beacon tables share: one `kw-table` row per MAC in arrival order, the
// three column blocks from one header list, lookup by MAC, the selection, the row menu, and the
// statuses kept across a clear for the rows that come back.

import type { KwTable, TableColumn } from '../components/kw-table';
import { escapeHtml } from '../components/table-layout';
import type { MessageKey } from '../i18n/message-keys';

/** A column as [header key, width]. */
export type ColumnSpec = readonly [MessageKey, number];

export interface TableHeaders {
  left: readonly ColumnSpec[];
  middle: readonly ColumnSpec[];
  right: readonly ColumnSpec[];
}

export const column = ([key, width]: ColumnSpec): TableColumn => ({ display: () => key, width });

/** The words a device value is shown as, in the page's language. */
const VALUE_WORDS: ReadonlySet<string> = new Set<MessageKey>(['YES', 'NO', 'MOVING', 'IDLE']);

/** A value cell: one of the value words in the page's language, any other text as text. */
export function valueHtml(text: string): string {
  if (!VALUE_WORDS.has(text)) return escapeHtml(text);
  const word = document.createElement('kw-i18n');
  word.setAttribute('key', text);
  return word.outerHTML;
}

export class DeviceRows<R extends { mac: string; status?: unknown }> {
  readonly element: KwTable;
  readonly rows: R[] = [];
  protected readonly indexByMac = new Map<string, number>();
  /** The last status of each row cleared away, until its device shows up again. */
  private readonly keptStatus = new Map<string, R['status']>();

  constructor(id: string, isMac: boolean, headers: TableHeaders) {
    this.element = document.createElement('kw-table');
    this.element.id = id;
    this.element.className = 'project device-management-table z-0';
    this.element.isMac = isMac;
    this.element.fixedLeftColumns = headers.left.map(column);
    this.element.columns = headers.middle.map(column);
    this.element.fixedRightColumns = headers.right.map(column);
  }

  /** Empties the table; a row that comes back gets its last status again (a failure stays visible). */
  clear(): void {
    for (const row of this.rows) if (row.status !== undefined) this.keptStatus.set(row.mac, row.status);
    this.rows.length = 0;
    this.indexByMac.clear();
    this.element.clear();
  }

  row(mac: string): R | undefined {
    const index = this.indexByMac.get(mac);
    return index === undefined ? undefined : this.rows[index];
  }

  /** The selected rows, in ascending order. */
  selection(): R[] {
    return this.element.getSelectedRowIndices().flatMap((i) => (this.rows[i] ? [this.rows[i]] : []));
  }

  /** The status a row of `mac` had before the table was cleared, taken once. */
  protected takeKeptStatus(mac: string): R['status'] | undefined {
    const status = this.keptStatus.get(mac);
    this.keptStatus.delete(mac);
    return status;
  }

  /** Appends a row under its MAC; answers its index. */
  protected append(row: R): number {
    this.indexByMac.set(row.mac, this.rows.length);
    this.rows.push(row);
    return this.rows.length - 1;
  }

  /** Opens the row menu `fill` builds on a right click over selected rows. */
  onRowMenu(fill: (menu: HTMLElement, selection: R[]) => void): void {
    this.element.onContextMenu = (event) => {
      const selection = this.selection();
      if (selection.length === 0) return;
      const menu = document.createElement('kw-context-menu');
      menu.style.zIndex = '10000';
      fill(menu, selection);
      menu.show(event.x, event.y);
      document.body.append(menu);
    };
  }
}
