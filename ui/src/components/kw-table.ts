// `kw-table`: the grid of the device pages. Three blocks of columns (a frozen left block, a middle
// block that scrolls sideways, a frozen right block) share one vertical offset; the scroll bars
// are drawn thumbs. Cells hold markup as the caller wrote it: whatever came from outside must
// already be escaped (`escapeHtml`). A row update rewrites that row's cells only.
//
// Only the rows in sight (and a few beyond) have elements, each placed at its index and marked
// with `data-index`: a thousand rows cost what thirty do, for scrolling as for adding.

import { defineElement } from './define';
import {
  clickSelection,
  computeWidths,
  HEADER_HEIGHT,
  horizontalThumb,
  MIN_COLUMN_WIDTH,
  CELL_PADDING,
  ROW_HEIGHT,
  scrollHorizontal,
  scrollVertical,
  verticalThumb,
  type Selection,
  type Widths,
} from './table-layout';

export interface TableColumn {
  /** The dictionary key of the header text. */
  display: () => string;
  /** The cell's content width in pixels; resizing changes it. */
  width: number;
}

export type TableBlockName = 'left' | 'middle' | 'right';

export type TableHit = { type: 'row'; index: number } | { type: 'header'; header: TableBlockName; index: number };

export type TableEvent = TableHit & {
  meta: boolean;
  ctrl: boolean;
  shift: boolean;
  alt: boolean;
  /** The pointer in window coordinates. */
  x: number;
  y: number;
  /** The selected rows after the click's own selection change, ascending. */
  selected: number[];
};

/** A row: one HTML string per column; null in `setValues` keeps the stored cell. */
export type TableRow = string[];

class Block {
  readonly element = document.createElement('div');
  readonly header = document.createElement('div');
  readonly headerRow = document.createElement('div');
  readonly body = document.createElement('div');
  readonly rows = document.createElement('div');
  columns: TableColumn[] = [];
  values: TableRow[] = [];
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
      if (c === count - 1) cell.style.flexGrow = '1';
      fill(cell, c);
      row.append(cell);
      if (this.name === 'left' || (this.name === 'middle' && c < count - 1)) row.append(divider());
    }
    return row;
  }

  buildBodyRow(index: number, values: TableRow, selected: boolean): HTMLElement {
    const row = document.createElement('div');
    row.className = selected ? 'kw-table-row selected' : 'kw-table-row';
    row.dataset['index'] = String(index);
    row.style.top = `${index * ROW_HEIGHT}px`;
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
    const row = this.shown.get(index);
    const values = this.values[index];
    if (!row || !values) return;
    for (let c = 0; c < this.columns.length; c++) {
      const cell = row.children[this.childOf(c)];
      if (cell) cell.innerHTML = values[c] ?? '';
    }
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

function divider(): HTMLElement {
  const element = document.createElement('div');
  element.className = 'cell-divider';
  return element;
}

type Drag =
  | { kind: 'thumb-y' | 'thumb-x'; lastX: number; lastY: number }
  | { kind: 'resize'; block: Block; column: number; startX: number; startWidth: number };

export class KwTable extends HTMLElement {
  /** True on macOS: Command toggles rows there, Control elsewhere. */
  isMac = false;
  onClick: (event: TableEvent) => void = () => undefined;
  onDoubleClick: (event: TableEvent) => void = () => undefined;
  onContextMenu: (event: TableEvent) => void = () => undefined;

  private readonly left = new Block('left');
  private readonly middle = new Block('middle');
  private readonly right = new Block('right');
  private readonly blocks = [this.left, this.middle, this.right];
  private readonly thumbY = document.createElement('div');
  private readonly thumbX = document.createElement('div');
  private built = false;
  private width = 0;
  private height = 0;
  private widths: Widths = { left: 0, right: 0, viewport: 0, middle: 0 };
  private offsetY = 0;
  private offsetX = 0;
  private selection: Selection = { selected: new Set(), anchors: [] };
  private drag: Drag | undefined;
  private resizeObserver: ResizeObserver | undefined;

  connectedCallback(): void {
    if (!this.built) {
      this.built = true;
      this.thumbY.className = 'scroll-y';
      this.thumbX.className = 'scroll-x';
      this.append(...this.blocks.map((b) => b.element), this.thumbY, this.thumbX);
    }
    this.addEventListener('wheel', this.onWheel, { passive: false });
    this.addEventListener('click', this.onClickEvent);
    this.addEventListener('dblclick', this.onDoubleClickEvent);
    this.addEventListener('contextmenu', this.onContextMenuEvent);
    this.addEventListener('pointerdown', this.onPointerDown);
    window.addEventListener('resize', this.onResize);
    this.resizeObserver = new ResizeObserver(() => this.onResize());
    this.resizeObserver.observe(this);
    this.onResize();
  }

  disconnectedCallback(): void {
    this.removeEventListener('wheel', this.onWheel);
    this.removeEventListener('click', this.onClickEvent);
    this.removeEventListener('dblclick', this.onDoubleClickEvent);
    this.removeEventListener('contextmenu', this.onContextMenuEvent);
    this.removeEventListener('pointerdown', this.onPointerDown);
    window.removeEventListener('resize', this.onResize);
    this.resizeObserver?.disconnect();
    this.endDrag();
  }

  get columns(): TableColumn[] {
    return this.middle.columns;
  }
  set columns(columns: TableColumn[]) {
    this.setColumns(this.middle, columns);
  }
  get fixedLeftColumns(): TableColumn[] {
    return this.left.columns;
  }
  set fixedLeftColumns(columns: TableColumn[]) {
    this.setColumns(this.left, columns);
  }
  get fixedRightColumns(): TableColumn[] {
    return this.right.columns;
  }
  set fixedRightColumns(columns: TableColumn[]) {
    this.setColumns(this.right, columns);
  }

  addValues(rows: TableRow[]): void {
    this.add(this.middle, rows);
  }
  values(): TableRow[] {
    return this.middle.values;
  }
  setValues(index: number, row: Array<string | null>): void {
    this.set(this.middle, index, row);
  }
  updateValues(index: number): void {
    this.middle.writeRow(index);
  }
  addFixedLeftValues(rows: TableRow[]): void {
    this.add(this.left, rows);
  }
  fixedLeftValues(): TableRow[] {
    return this.left.values;
  }
  setFixedLeftValues(index: number, row: TableRow): void {
    this.set(this.left, index, row);
  }
  updateFixedLeftValues(index: number): void {
    this.left.writeRow(index);
  }
  addFixedRightValues(rows: TableRow[]): void {
    this.add(this.right, rows);
  }
  fixedRightValues(): TableRow[] {
    return this.right.values;
  }
  setFixedRightValues(index: number, row: Array<string | null>): void {
    this.set(this.right, index, row);
  }
  updateFixedRightValues(index: number): void {
    this.right.writeRow(index);
  }

  clear(): void {
    for (const block of this.blocks) {
      block.values = [];
      block.shown.clear();
      block.rows.replaceChildren();
    }
    this.selection = { selected: new Set(), anchors: [] };
    this.offsetY = 0;
    this.offsetX = 0;
    this.refreshTables();
  }

  getSelectedRowIndices(): number[] {
    return [...this.selection.selected].sort((a, b) => a - b);
  }

  refreshWidths(): void {
    const widthsOf = (b: Block): number[] => b.columns.map((c) => c.width);
    this.widths = computeWidths(this.width, widthsOf(this.left), widthsOf(this.middle), widthsOf(this.right));
  }

  refreshTables(): void {
    this.refreshWidths();
    const { left, right, viewport, middle } = this.widths;
    const place = (block: Block, x: number, width: number): void => {
      block.element.style.left = `${x}px`;
      block.element.style.width = `${width}px`;
    };
    place(this.left, 0, left);
    place(this.middle, left, viewport);
    place(this.right, this.width - right, right);
    this.middle.header.style.width = `${middle}px`;
    this.middle.body.style.width = `${middle}px`;
    this.moveBy(0, 0);
  }

  /** Measures the table again and lays it out (window and table resizes). */
  readonly onResize = (): void => {
    const box = this.getBoundingClientRect();
    this.width = box.width;
    this.height = box.height;
    this.refreshTables();
  };

  /** Scrolls by a wheel movement (pixels). */
  onScroll(event: { deltaX: number; deltaY: number }): void {
    this.refreshWidths();
    this.moveBy(event.deltaX, event.deltaY);
  }

  private rowsHeight(): number {
    return this.middle.values.length * ROW_HEIGHT;
  }

  private moveBy(dx: number, dy: number): void {
    const rowsHeight = this.rowsHeight();
    this.offsetY = scrollVertical(this.offsetY, dy, this.height, rowsHeight);
    this.offsetX = scrollHorizontal(this.offsetX, dx, this.widths);
    for (const block of this.blocks) block.rows.style.transform = `translateY(${this.offsetY}px)`;
    this.renderRows();
    const shift = `translateX(${this.offsetX}px)`;
    this.middle.header.style.transform = shift;
    this.middle.body.style.transform = shift;
    const y = verticalThumb(this.offsetY, this.height, rowsHeight);
    this.thumbY.classList.toggle('hidden', !y);
    if (y) {
      this.thumbY.style.top = `${y.start}px`;
      this.thumbY.style.height = `${y.length}px`;
    }
    const x = horizontalThumb(this.offsetX, this.width, this.widths);
    this.thumbX.classList.toggle('hidden', !x);
    if (x) {
      this.thumbX.style.left = `${x.start}px`;
      this.thumbX.style.width = `${x.length}px`;
    }
  }

  private setColumns(block: Block, columns: TableColumn[]): void {
    block.columns = columns;
    block.buildHeader();
    this.refreshTables();
  }

  private add(block: Block, rows: TableRow[]): void {
    block.values.push(...rows);
    if (block === this.middle) this.moveBy(0, 0);
    else this.renderRows();
  }

  /** Gives the rows in sight their elements and takes them from the rows out of sight. */
  private renderRows(): void {
    const overscan = 5;
    const first = Math.max(0, Math.floor(-this.offsetY / ROW_HEIGHT) - overscan);
    const last = first + Math.ceil(Math.max(0, this.height - HEADER_HEIGHT) / ROW_HEIGHT) + 2 * overscan;
    for (const block of this.blocks) {
      for (const [index, row] of block.shown) {
        if (index < first || index > last || index >= block.values.length) {
          row.remove();
          block.shown.delete(index);
        }
      }
      const end = Math.min(last, block.values.length - 1);
      for (let index = first; index <= end; index++) {
        if (block.shown.has(index)) continue;
        const row = block.buildBodyRow(index, block.values[index]!, this.selection.selected.has(index));
        block.shown.set(index, row);
        block.rows.append(row);
      }
      block.rows.style.height = `${block.values.length * ROW_HEIGHT}px`;
    }
  }

  private set(block: Block, index: number, row: Array<string | null>): void {
    const stored = block.values[index];
    if (!stored) return;
    row.forEach((value, c) => {
      if (value !== null) stored[c] = value;
    });
    block.writeRow(index);
  }

  private showSelection(): void {
    for (const block of this.blocks) {
      for (const [index, row] of block.shown) row.classList.toggle('selected', this.selection.selected.has(index));
    }
  }

  /** What a pointer event's target stands for; undefined for header dividers and the rest. */
  private hitTest(target: EventTarget | null): TableHit | undefined {
    if (!(target instanceof Element)) return undefined;
    const element = target.closest('.cell, .cell-divider, .kw-table-row');
    if (!element || !this.contains(element)) return undefined;
    const row = element.classList.contains('kw-table-row') ? element : element.parentElement;
    const block = this.blocks.find((b) => b.rows === row?.parentElement || b.headerRow === row);
    if (!block || !row) return undefined;
    if (row === block.headerRow) {
      if (!element.classList.contains('cell')) return undefined;
      const index = [...row.querySelectorAll(':scope > .cell')].indexOf(element);
      return { type: 'header', header: block.name, index };
    }
    return { type: 'row', index: Number((row as HTMLElement).dataset['index']) };
  }

  private tableEvent(hit: TableHit, event: MouseEvent): TableEvent {
    return {
      ...hit,
      meta: event.metaKey,
      ctrl: event.ctrlKey,
      shift: event.shiftKey,
      alt: event.altKey,
      x: event.clientX,
      y: event.clientY,
      selected: this.getSelectedRowIndices(),
    };
  }

  private readonly onClickEvent = (event: MouseEvent): void => {
    const hit = this.hitTest(event.target);
    if (!hit) return;
    event.preventDefault();
    if (hit.type === 'row') {
      const keys = { meta: event.metaKey, ctrl: event.ctrlKey, shift: event.shiftKey };
      this.selection = clickSelection(this.selection, hit.index, keys, this.isMac);
      this.showSelection();
    }
    this.onClick(this.tableEvent(hit, event));
  };

  private readonly onDoubleClickEvent = (event: MouseEvent): void => {
    const hit = this.hitTest(event.target);
    if (!hit) return;
    if (hit.type === 'header') this.autoFit(this.blockNamed(hit.header), hit.index);
    this.onDoubleClick(this.tableEvent(hit, event));
  };

  private readonly onContextMenuEvent = (event: MouseEvent): void => {
    event.preventDefault();
    const hit = this.hitTest(event.target);
    if (hit) this.onContextMenu(this.tableEvent(hit, event));
  };

  private readonly onWheel = (event: WheelEvent): void => {
    event.preventDefault();
    this.onScroll(event);
  };

  private blockNamed(name: TableBlockName): Block {
    return this.blocks.find((b) => b.name === name)!;
  }

  /** Widens or narrows a column to its widest content (every row's, shown or not), header included. */
  private autoFit(block: Block, column: number): void {
    const header = block.headerRow.children[block.childOf(column)] as HTMLElement;
    // One cell out of the flow measures each row's content in turn.
    const probe = document.createElement('div');
    probe.className = 'cell';
    Object.assign(probe.style, { position: 'absolute', visibility: 'hidden', width: 'max-content' });
    block.rows.append(probe);
    let widest = 0;
    for (const values of block.values) {
      probe.innerHTML = values[column] ?? '';
      widest = Math.max(widest, probe.offsetWidth);
    }
    probe.innerHTML = header.innerHTML;
    widest = Math.max(widest, probe.offsetWidth);
    probe.remove();
    block.setColumnWidth(column, Math.max(MIN_COLUMN_WIDTH, widest - CELL_PADDING));
    this.onResize();
  }

  private readonly onPointerDown = (event: PointerEvent): void => {
    if (event.button !== 0) return;
    const target = event.target as Element;
    if (target === this.thumbY || target === this.thumbX) {
      this.drag = { kind: target === this.thumbY ? 'thumb-y' : 'thumb-x', lastX: event.clientX, lastY: event.clientY };
    } else if (target.classList.contains('cell-divider')) {
      const block = this.blocks.find((b) => b.headerRow === target.parentElement);
      if (!block) return;
      const index = Array.prototype.indexOf.call(block.headerRow.children, target) as number;
      // Left and middle dividers follow their column's cell; right-block dividers precede it.
      const column = block.name === 'right' ? index / 2 : (index - 1) / 2;
      this.drag = { kind: 'resize', block, column, startX: event.clientX, startWidth: block.columns[column]!.width };
    } else {
      return;
    }
    event.preventDefault();
    document.addEventListener('pointermove', this.onDragMove);
    document.addEventListener('pointerup', this.endDrag);
  };

  private readonly onDragMove = (event: PointerEvent): void => {
    const drag = this.drag;
    if (!drag) return;
    if (drag.kind === 'resize') {
      const travel = event.clientX - drag.startX;
      const width = drag.startWidth + (drag.block.name === 'right' ? -travel : travel);
      drag.block.setColumnWidth(drag.column, Math.max(MIN_COLUMN_WIDTH, Math.round(width)));
      this.onResize();
      return;
    }
    const dx = event.clientX - drag.lastX;
    const dy = event.clientY - drag.lastY;
    drag.lastX = event.clientX;
    drag.lastY = event.clientY;
    this.refreshWidths();
    if (drag.kind === 'thumb-y') {
      this.moveBy(0, (dy * this.rowsHeight()) / (this.height - HEADER_HEIGHT));
    } else {
      this.moveBy((dx * this.widths.middle) / this.width, 0);
    }
  };

  private readonly endDrag = (): void => {
    this.drag = undefined;
    document.removeEventListener('pointermove', this.onDragMove);
    document.removeEventListener('pointerup', this.endDrag);
  };
}

export function defineKwTable(): void {
  defineElement('kw-table', KwTable);
}

declare global {
  interface HTMLElementTagNameMap {
    'kw-table': KwTable;
  }
}
