// One block of `kw-table`'s columns (frozen left, scrolling middle or frozen right): its header,
// its stored rows and the elements of the rows in sight. Cells hold markup as the caller wrote it.

import { CELL_PADDING, MIN_COLUMN_WIDTH, ROW_HEIGHT } from './table-layout';

export interface TableColumn {
  /** The dictionary key of the header text. */
  display: () => string;
  /** The cell's content width in pixels; resizing changes it. */
  width: number;
}

export type TableBlockName = 'left' | 'middle' | 'right';

/** A row: one HTML string per column; null in `setValues` keeps the stored cell. */
export type TableRow = string[];

export class Block {
  readonly element = document.createElement('div');
  readonly header = document.createElement('div');
  readonly headerRow = document.createElement('div');
  readonly body = document.createElement('div');
  readonly rows = document.createElement('div');
  columns: TableColumn[] = [];
  values: TableRow[] = [];
  /** Each row's cell texts as shown, made when sorting or filtering needs them. */
  texts: Array<string[] | undefined> = [];
  /** Row elements by index, for the rows in sight. */
  readonly shown = new Map<number, HTMLElement>();

  constructor(readonly name: TableBlockName) {
    this.element.className = `kw-table-block ${name}`;
    this.header.className = 'kw-table-header';
    this.headerRow.className = 'kw-table-row';
    this.body.className = 'kw-table-body';
    this.rows.className = 'kw-table-rows';
    this.header.append(this.headerRow);
    this.body.append(this.rows);
    this.element.append(this.header, this.body);
  }

  /** The position of cell `column` among a row's children (dividers stand between). */
  childOf(column: number): number {
    return this.name === 'right' ? 2 * column + 1 : 2 * column;
  }

  /** Cells and dividers in this block's order, each cell filled by `fill`. */
  buildRow(row: HTMLElement, fill: (cell: HTMLElement, column: number) => void): HTMLElement {
    const count = this.columns.length;
    for (let c = 0; c < count; c++) {
      if (this.name === 'right') row.append(divider());
      const cell = document.createElement('div');
      cell.className = 'cell';
      cell.style.width = `${this.columns[c]!.width}px`;
      // The right block's first column takes the width the others leave; elsewhere the last.
      if (this.name === 'right' ? c === 0 : c === count - 1) cell.style.flexGrow = '1';
      fill(cell, c);
      row.append(cell);
      if (this.name === 'left' || (this.name === 'middle' && c < count - 1)) row.append(divider());
    }
    return row;
  }

  buildBodyRow(index: number, position: number, values: TableRow, selected: boolean): HTMLElement {
    const row = document.createElement('div');
    row.className = selected ? 'kw-table-row selected' : 'kw-table-row';
    row.dataset['index'] = String(index);
    row.style.top = `${position * ROW_HEIGHT}px`;
    return this.buildRow(row, (cell, c) => {
      cell.innerHTML = values[c] ?? '';
    });
  }

  buildHeader(): void {
    this.headerRow.replaceChildren();
    this.buildRow(this.headerRow, (cell, c) => {
      const label = document.createElement('kw-i18n');
      label.setAttribute('key', this.columns[c]!.display());
      cell.append(label);
    });
  }

  writeRow(index: number): void {
    this.texts[index] = undefined;
    const row = this.shown.get(index);
    const values = this.values[index];
    if (!row || !values) return;
    for (let c = 0; c < this.columns.length; c++) {
      const cell = row.children[this.childOf(c)];
      if (!cell) continue;
      cell.innerHTML = values[c] ?? '';
      cell.removeAttribute('title');
    }
  }

  /** Row `index`'s cell texts, as the page shows them (message keys in the page's language). */
  textsOf(index: number): string[] {
    let texts = this.texts[index];
    if (!texts) this.texts[index] = texts = (this.values[index] ?? []).map(cellText);
    return texts;
  }

  /**
   * Gives the rows at positions `first`..`last` their elements, each at its position, and takes
   * them from the rows out of that range. `positionOf`/`indexAt` map store indices to positions
   * shown and back; `count` rows are shown in all.
   */
  render(
    first: number,
    last: number,
    count: number,
    positionOf: (index: number) => number | undefined,
    indexAt: (position: number) => number,
    isSelected: (index: number) => boolean,
  ): void {
    for (const [index, row] of this.shown) {
      const position = positionOf(index);
      if (position === undefined || position < first || position > last || index >= this.values.length) {
        row.remove();
        this.shown.delete(index);
      } else {
        const top = `${position * ROW_HEIGHT}px`;
        if (row.style.top !== top) row.style.top = top;
      }
    }
    const end = Math.min(last, count - 1);
    for (let position = first; position <= end; position++) {
      const index = indexAt(position);
      const values = this.values[index];
      if (this.shown.has(index) || !values) continue;
      const row = this.buildBodyRow(index, position, values, isSelected(index));
      this.shown.set(index, row);
      this.rows.append(row);
    }
    this.rows.style.height = `${count * ROW_HEIGHT}px`;
  }

  showSelection(isSelected: (index: number) => boolean): void {
    for (const [index, row] of this.shown) row.classList.toggle('selected', isSelected(index));
  }

  /** The column a header divider resizes: left and middle dividers follow their cell, right ones precede. */
  columnOfDivider(divider: Element): number | undefined {
    if (divider.parentElement !== this.headerRow) return undefined;
    const index = Array.prototype.indexOf.call(this.headerRow.children, divider) as number;
    return this.name === 'right' ? index / 2 : (index - 1) / 2;
  }

  /** The width column `column` needs for its widest content (every row's, shown or not), header included. */
  fittedWidth(column: number): number {
    const header = this.headerRow.children[this.childOf(column)] as HTMLElement;
    // One cell out of the flow measures each row's content in turn.
    const probe = document.createElement('div');
    probe.className = 'cell';
    Object.assign(probe.style, { position: 'absolute', visibility: 'hidden', width: 'max-content' });
    this.rows.append(probe);
    let widest = 0;
    for (const values of this.values) {
      probe.innerHTML = values[column] ?? '';
      widest = Math.max(widest, probe.offsetWidth);
    }
    probe.innerHTML = header.innerHTML;
    widest = Math.max(widest, probe.offsetWidth);
    probe.remove();
    return Math.max(MIN_COLUMN_WIDTH, widest - CELL_PADDING);
  }

  setColumnWidth(column: number, width: number): void {
    this.columns[column]!.width = width;
    const child = this.childOf(column);
    const set = (row: Element): void => {
      const cell = row.children[child] as HTMLElement | undefined;
      if (cell) cell.style.width = `${width}px`;
    };
    set(this.headerRow);
    for (const row of this.shown.values()) set(row);
  }
}

// A cell's text without its markup; a `kw-i18n` element counts as its text in the page's language.
const parser = document.createElement('template');
function cellText(html: string): string {
  if (!html.includes('<')) return html.includes('&') ? ((parser.innerHTML = html), parser.content.textContent ?? '') : html;
  parser.innerHTML = html;
  const i18n = customElements.get('kw-i18n') as unknown as { t?: (key: string) => string } | undefined;
  for (const label of parser.content.querySelectorAll('kw-i18n')) {
    const key = label.getAttribute('key') ?? '';
    label.textContent = i18n?.t ? i18n.t(key) : key;
  }
  return parser.content.textContent ?? '';
}

function divider(): HTMLElement {
  const element = document.createElement('div');
  element.className = 'cell-divider';
  return element;
}
