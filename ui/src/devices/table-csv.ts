// A device table as CSV text for spreadsheets: a byte-order mark (so that CJK texts read as
// UTF-8), a header row, CRLF line ends and RFC 4180 quoting. A cell that a spreadsheet would take
// as a formula gets a leading apostrophe, since cell texts come from devices; a plain negative
// number (a power, a height) is a number to the spreadsheet too and stays as it is.

const BOM = '\uFEFF';
const FORMULA_START = /^[=+\-@\t\r]/;
const PLAIN_NUMBER = /^-?\d+(?:\.\d+)?$/;
const NEEDS_QUOTES = /[",\r\n]/;

/** The field as written: guarded against formulas, then quoted when it must be. */
export function csvField(text: string): string {
  const guarded = FORMULA_START.test(text) && !PLAIN_NUMBER.test(text) ? `'${text}` : text;
  return NEEDS_QUOTES.test(guarded) ? `"${guarded.replaceAll('"', '""')}"` : guarded;
}

/** The CSV text of a header row and the data rows, all as plain text. */
export function tableCsv(header: readonly string[], rows: readonly (readonly string[])[]): string {
  const line = (cells: readonly string[]): string => cells.map(csvField).join(',');
  return BOM + [header, ...rows].map((cells) => `${line(cells)}\r\n`).join('');
}
