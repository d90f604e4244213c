// Which rows `kw-table` shows and in what order, apart from the DOM: the sort a header click
// chooses, the comparison of cell texts (numbers as numbers), and the filter over every cell.

export type SortBlock = 'left' | 'middle' | 'right';

export interface SortOrder {
  block: SortBlock;
  column: number;
  descending: boolean;
}

/** A click on a header sorts by its column; a second click on the same header reverses the order. */
export function nextSort(current: SortOrder | undefined, block: SortBlock, column: number): SortOrder {
  const same = current?.block === block && current.column === column;
  return { block, column, descending: same ? !current.descending : false };
}

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });
const NUMBER = /^[-+]?(\d+\.?\d*|\.\d+)(e[-+]?\d+)?$/i;
const HEX_GROUPS = /^[0-9a-f]{2}([:-][0-9a-f]{2})+$/i;

/**
 * Numbers by value ("-8" after "-60"), MAC addresses digit by digit in hexadecimal, everything
 * else by the language's order with digit runs as numbers ("1.3.10" after "1.3.9").
 */
export function compareCells(a: string, b: string): number {
  const x = a.trim();
  const y = b.trim();
  if (NUMBER.test(x) && NUMBER.test(y)) return Number(x) - Number(y);
  if (HEX_GROUPS.test(x) && HEX_GROUPS.test(y)) {
    const [p, q] = [x.toLowerCase(), y.toLowerCase()];
    return p < q ? -1 : p > q ? 1 : 0;
  }
  return collator.compare(x, y);
}

/**
 * The store indices of the rows to show, in order: those whose text contains `filter` (any
 * letter case; an empty filter keeps all), sorted by `sortText` when a sort is given (equal rows
 * keep their store order). `text(i)` is row i's text of every cell; `sortText(i)` that of the
 * sorted column.
 */
export function viewOrder(
  count: number,
  filter: string,
  text: (index: number) => string,
  sort: SortOrder | undefined,
  sortText: (index: number) => string,
): number[] {
  const wanted = filter.trim().toLocaleLowerCase();
  const rows: number[] = [];
  for (let i = 0; i < count; i++) if (wanted === '' || text(i).toLocaleLowerCase().includes(wanted)) rows.push(i);
  if (!sort) return rows;
  const keys = new Map(rows.map((i) => [i, sortText(i)]));
  const sign = sort.descending ? -1 : 1;
  return rows.sort((a, b) => sign * compareCells(keys.get(a)!, keys.get(b)!) || a - b);
}
