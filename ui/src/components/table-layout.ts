// The arithmetic of `kw-table`, apart from the DOM: block widths, scroll limits, thumb geometry and
// row selection by click.

export const HEADER_HEIGHT = 32;
export const ROW_HEIGHT = 24;
/** Inner spacing of a cell, both sides together. */
export const CELL_PADDING = 16;
/** A divider with its margins. */
export const DIVIDER_WIDTH = 21;
/** The narrowest a column gets by dragging its divider. */
export const MIN_COLUMN_WIDTH = 20;

export interface Widths {
  left: number;
  right: number;
  /** The middle block's viewport. */
  viewport: number;
  /** The middle block's content, at least the viewport. */
  middle: number;
}

const blockWidth = (widths: readonly number[]): number =>
  widths.reduce((sum, w) => sum + w + CELL_PADDING + DIVIDER_WIDTH, 0);

/**
 * The blocks' widths in a table `tableWidth` wide. The middle block's viewport is what the frozen
 * blocks leave; when its columns need less, the rest widens the right block instead.
 */
export function computeWidths(
  tableWidth: number,
  left: readonly number[],
  middle: readonly number[],
  right: readonly number[],
): Widths {
  const l = blockWidth(left);
  let r = blockWidth(right);
  let viewport = tableWidth - l - r;
  const content = middle.length > 0 ? blockWidth(middle) - DIVIDER_WIDTH : 0;
  // Width the middle columns leave free goes to the right block (its first column grows).
  if (right.length > 0 && content < viewport) {
    r += viewport - content;
    viewport = content;
  }
  return { left: l, right: r, viewport, middle: Math.max(content, viewport) };
}

const clamp = (value: number, low: number, high: number): number => Math.min(high, Math.max(low, value));

/** The vertical offset after a wheel movement `dy`; 0 when the rows fit the body. */
export function scrollVertical(offset: number, dy: number, tableHeight: number, rowsHeight: number): number {
  const body = tableHeight - HEADER_HEIGHT;
  if (rowsHeight <= body) return 0;
  return clamp(offset - dy, body - rowsHeight, 0);
}

/** The horizontal offset after a wheel movement `dx`; 0 when the middle columns fit. */
export function scrollHorizontal(offset: number, dx: number, widths: Widths): number {
  if (widths.middle <= widths.viewport) return 0;
  return clamp(offset - dx, widths.viewport - widths.middle, 0);
}

export interface Thumb {
  /** Where along its edge it starts, and how long it is; undefined when hidden. */
  start: number;
  length: number;
}

export function verticalThumb(offset: number, tableHeight: number, rowsHeight: number): Thumb | undefined {
  const body = tableHeight - HEADER_HEIGHT;
  if (rowsHeight <= body) return undefined;
  const length = ((body - HEADER_HEIGHT) * body) / rowsHeight;
  return { length, start: HEADER_HEIGHT + (-offset / (rowsHeight - body)) * (body - length) };
}

export function horizontalThumb(offset: number, tableWidth: number, widths: Widths): Thumb | undefined {
  if (widths.middle <= widths.viewport) return undefined;
  const length = (tableWidth * widths.viewport) / widths.middle;
  return { length, start: (-offset / (widths.middle - widths.viewport)) * (tableWidth - length) };
}

export interface ClickKeys {
  meta: boolean;
  ctrl: boolean;
  shift: boolean;
}

export interface Selection {
  /** Selected row indices. */
  selected: ReadonlySet<number>;
  /** Rows picked by plain and toggle clicks, in picking order; the last is the range anchor. */
  anchors: readonly number[];
}

/** The toggle key: Command without Control on macOS, Control without Command elsewhere. */
export function isToggleClick(keys: ClickKeys, isMac: boolean): boolean {
  return isMac ? keys.meta && !keys.ctrl : keys.ctrl && !keys.meta;
}

/** The selection after a click on `row`. */
export function clickSelection(current: Selection, row: number, keys: ClickKeys, isMac: boolean): Selection {
  if (isToggleClick(keys, isMac)) {
    const selected = new Set(current.selected);
    if (selected.delete(row)) return { selected, anchors: current.anchors.filter((a) => a !== row) };
    selected.add(row);
    return { selected, anchors: [...current.anchors, row] };
  }
  if (keys.shift) {
    const empty = current.anchors.length === 0;
    const anchor = empty ? 0 : current.anchors[current.anchors.length - 1]!;
    const selected = new Set<number>();
    for (let i = Math.min(anchor, row); i <= Math.max(anchor, row); i++) selected.add(i);
    return { selected, anchors: empty ? [row] : current.anchors };
  }
  return { selected: new Set([row]), anchors: [row] };
}

const ESCAPES: Readonly<Record<string, string>> = {
  '&': '&amp;',
  '<': '&lt;',
  '>': '&gt;',
  '"': '&quot;',
  "'": '&#39;',
};

/** `text` as markup that shows exactly that text. */
export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => ESCAPES[c]!);
}
