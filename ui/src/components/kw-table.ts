// `kw-table`: the grid of the device pages. Three blocks of columns (a frozen left block, a middle
// block that scrolls sideways, a frozen right block) share one vertical offset; the scroll bars
// are drawn thumbs. Cells hold markup as the caller wrote it: whatever came from outside must
// already be escaped (`escapeHtml`). A row update rewrites that row's cells only.
//
// Only the rows in sight (and a few beyond) have elements, each placed at its position and marked
// with `data-index` (its index in the stores): a thousand rows cost what thirty do, for scrolling
// as for adding.
//
// A click on a header sorts the rows by that column (again: the other way round) and `filter`
// keeps the rows whose text contains it; both change only the order shown: indices, selection and
// callbacks keep speaking of store indices. A cell or header cut short shows its whole text as a
// tooltip. Width the columns leave free goes to the first column of the right block (the status).

import { defineElement } from './define';
import { tooltipIfCut } from './cut-tooltip';
import { Block, type TableBlockName, type TableColumn, type TableRow } from './table-block';
import { nextSort, viewOrder, type SortOrder } from './table-view';
import {
  clickSelection,
  computeWidths,
  HEADER_HEIGHT,
  horizontalThumb,
  MIN_COLUMN_WIDTH,
  ROW_HEIGHT,
  scrollHorizontal,
  scrollVertical,
  verticalThumb,
  type Selection,
  type Widths,
} from './table-layout';

export type { TableBlockName, TableColumn, TableRow } from './table-block';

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
  private sort: SortOrder | undefined;
  private filterText = '';
  /** The store indices shown, in order; undefined: every row in store order. */
  private order: number[] | undefined;
  private positions = new Map<number, number>();
  private orderFrame: number | undefined;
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
    this.addEventListener('mouseover', this.onMouseOver);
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
    this.removeEventListener('mouseover', this.onMouseOver);
    window.removeEventListener('resize', this.onResize);
    if (this.orderFrame !== undefined) cancelAnimationFrame(this.orderFrame);
    this.orderFrame = undefined;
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
      block.texts = [];
      block.shown.clear();
      block.rows.replaceChildren();
    }
    this.selection = { selected: new Set(), anchors: [] };
    this.order = undefined;
    this.positions.clear();
    this.offsetY = 0;
    this.offsetX = 0;
    this.refreshTables();
  }

  /** The text rows must contain to be shown (any letter case, any cell); empty shows every row. */
  get filter(): string {
    return this.filterText;
  }
  set filter(text: string) {
    if (text === this.filterText) return;
    this.filterText = text;
    this.refreshOrder();
  }

  /** The column the rows are sorted by, if any. */
  get sortOrder(): SortOrder | undefined {
    return this.sort && { ...this.sort };
  }

  /** Sorts by a column of a block; the same column again reverses the order. */
  sortBy(block: TableBlockName, column: number): void {
    this.sort = nextSort(this.sort, block, column);
    for (const b of this.blocks) {
      [...b.headerRow.querySelectorAll(':scope > .cell')].forEach((cell, c) => {
        const sorted = this.sort?.block === b.name && this.sort.column === c;
        cell.classList.toggle('sort-ascending', sorted && !this.sort!.descending);
        cell.classList.toggle('sort-descending', sorted && this.sort!.descending);
      });
    }
    this.refreshOrder();
  }

  /** The store indices of the rows shown, in the order shown. */
  shownIndices(): number[] {
    return this.order ? [...this.order] : this.middle.values.map((_, i) => i);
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
    this.moveBy(event.deltaX, event.deltaY);
  }

  private rowsHeight(): number {
    return this.shownCount() * ROW_HEIGHT;
  }

  private shownCount(): number {
    return this.order ? this.order.length : this.middle.values.length;
  }

  private positionOf(index: number): number | undefined {
    if (this.order) return this.positions.get(index);
    return index < this.middle.values.length ? index : undefined;
  }

  /** Orders the rows again by the sort and the filter, keeping the selection of those still shown. */
  private refreshOrder(): void {
    if (this.orderFrame !== undefined) cancelAnimationFrame(this.orderFrame);
    this.orderFrame = undefined;
    const sort = this.sort;
    if (!sort && this.filterText.trim() === '') {
      this.order = undefined;
      this.positions.clear();
    } else {
      const text = (i: number): string => this.blocks.map((b) => b.textsOf(i).join('\n')).join('\n');
      const sortText = (i: number): string => (sort ? (this.blockNamed(sort.block).textsOf(i)[sort.column] ?? '') : '');
      this.order = viewOrder(this.middle.values.length, this.filterText, text, sort, sortText);
      this.positions = new Map(this.order.map((index, position) => [index, position]));
    }
    const shown = (i: number): boolean => this.positionOf(i) !== undefined;
    if ([...this.selection.selected].some((i) => !shown(i))) {
      this.selection = {
        selected: new Set([...this.selection.selected].filter(shown)),
        anchors: this.selection.anchors.filter(shown),
      };
      this.showSelection();
    }
    this.moveBy(0, 0);
  }

  /** Rows changed while sorted or filtered: ordered again once before the next frame. */
  private orderLater(): void {
    if ((!this.sort && this.filterText.trim() === '') || this.orderFrame !== undefined) return;
    this.orderFrame = requestAnimationFrame(() => {
      this.orderFrame = undefined;
      this.refreshOrder();
    });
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
    if (this.order) {
      // New rows show at the end until the order is made again.
      if (block === this.middle) this.orderLater();
      return;
    }
    if (block === this.middle) this.moveBy(0, 0);
    else this.renderRows();
  }

  /**
   * Gives the rows in sight their elements, each at its position, and takes them from the rows out
   * of sight.
   */
  private renderRows(): void {
    const overscan = 5;
    const first = Math.max(0, Math.floor(-this.offsetY / ROW_HEIGHT) - overscan);
    const last = first + Math.ceil(Math.max(0, this.height - HEADER_HEIGHT) / ROW_HEIGHT) + 2 * overscan;
    const count = this.shownCount();
    const positionOf = (index: number): number | undefined => this.positionOf(index);
    const indexAt = (position: number): number => (this.order ? this.order[position]! : position);
    const isSelected = (index: number): boolean => this.selection.selected.has(index);
    for (const block of this.blocks) block.render(first, last, count, positionOf, indexAt, isSelected);
  }

  private set(block: Block, index: number, row: Array<string | null>): void {
    const stored = block.values[index];
    if (!stored) return;
    row.forEach((value, c) => {
      if (value !== null) stored[c] = value;
    });
    block.writeRow(index);
    this.orderLater();
  }

  private showSelection(): void {
    const isSelected = (index: number): boolean => this.selection.selected.has(index);
    for (const block of this.blocks) block.showSelection(isSelected);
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
      this.selectByClick(hit.index, { meta: event.metaKey, ctrl: event.ctrlKey, shift: event.shiftKey });
    } else if (event.detail <= 1) {
      // The second click of a double click (which fits the column) leaves the order as it is.
      this.sortBy(hit.header, hit.index);
    }
    this.onClick(this.tableEvent(hit, event));
  };

  // Ranges run over the rows as shown: the selection is worked out on positions, kept as indices.
  private selectByClick(index: number, keys: { meta: boolean; ctrl: boolean; shift: boolean }): void {
    const position = this.positionOf(index);
    if (position === undefined) return;
    const toPositions = (indices: Iterable<number>): number[] =>
      [...indices].flatMap((i) => {
        const p = this.positionOf(i);
        return p === undefined ? [] : [p];
      });
    const atPositions: Selection = {
      selected: new Set(toPositions(this.selection.selected)),
      anchors: toPositions(this.selection.anchors),
    };
    const next = clickSelection(atPositions, position, keys, this.isMac);
    const indexAt = (p: number): number => (this.order ? this.order[p]! : p);
    this.selection = { selected: new Set([...next.selected].map(indexAt)), anchors: next.anchors.map(indexAt) };
    this.showSelection();
  }

  private readonly onMouseOver = (event: MouseEvent): void => {
    const cell = event.target instanceof Element ? event.target.closest('.cell') : null;
    if (cell instanceof HTMLElement && this.contains(cell)) tooltipIfCut(cell);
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
    block.setColumnWidth(column, block.fittedWidth(column));
    this.onResize();
  }

  private readonly onPointerDown = (event: PointerEvent): void => {
    if (event.button !== 0) return;
    const target = event.target as Element;
    if (target === this.thumbY || target === this.thumbX) {
      this.drag = { kind: target === this.thumbY ? 'thumb-y' : 'thumb-x', lastX: event.clientX, lastY: event.clientY };
    } else if (target.classList.contains('cell-divider')) {
      const block = this.blocks.find((b) => b.headerRow === target.parentElement);
      const column = block?.columnOfDivider(target);
      if (!block || column === undefined) return;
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
