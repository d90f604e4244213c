// A text cut short by its box (an ellipsis) shows its whole text as a tooltip while it stays cut.

/** Gives an element cut short its whole text as a tooltip, and takes it from one that fits. */
export function tooltipIfCut(cell: HTMLElement): void {
  if (cell.scrollWidth > cell.clientWidth) cell.title = cell.textContent?.trim() ?? '';
  else cell.removeAttribute('title');
}
