// "Export CSV...": the device table in front as a CSV file, every row and every column in the
// table's order, with the texts the table shows in the current language. The host asks where to
// save it.

import dayjs from 'dayjs';
import { saveCsv } from '../host/export';
import { KwI18n } from '../i18n/kw-i18n';
import type { MessageKey } from '../i18n/message-keys';
import { showFailure } from '../shell/project-services';
import { tableCsv } from './table-csv';

/** A table's header keys and its rows as plain text, in column order. */
export interface TableTexts {
  headerKeys(): MessageKey[];
  texts(): string[][];
}

/** The CSV text of a table, the header in the current language. */
export function csvOf(table: TableTexts): string {
  return tableCsv(
    table.headerKeys().map((key) => KwI18n.t(key)),
    table.texts(),
  );
}

/** The name the save dialog suggests: the table and the day. */
export function csvName(table: 'locators' | 'beacons', date = new Date()): string {
  return `${table}-${dayjs(date).format('YYYY-MM-DD')}.csv`;
}

/** Saves the table where the user chooses; a failed write shows a message. */
export async function exportCsv(table: TableTexts, name: 'locators' | 'beacons'): Promise<void> {
  try {
    await saveCsv(csvOf(table), csvName(name));
  } catch (e) {
    console.error('export failed:', e);
    await showFailure('The CSV file could not be written');
  }
}
