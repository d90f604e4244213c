// A pop-up menu panel at a window point. Its creator fills it with entries, gives it a stacking
// order, calls `show` and appends it to the page (in either order). Choosing an entry calls the
// selection callback with the entry's index and removes the menu; a click or context-menu event
// elsewhere removes it too, except in the first moments after `show`, so that the gesture that
// opened the menu does not close it again.

import { childIndexOf } from './child-index-of';
import { prependClass } from './class-list';
import { defineElement } from './define';

/** How long after `show` outside clicks leave the menu open, in milliseconds. */
export const CONTEXT_MENU_GRACE_MS = 500;

export type ContextMenuSelect = (index: number) => void;

export class KwContextMenu extends HTMLElement {
  private shownAt: number | undefined;
  private onSelect: ContextMenuSelect | undefined;
  private placed = false;
  private pendingPlace: { x: number; y: number } | undefined;
  private frame = 0;

  connectedCallback(): void {
    prependClass(this, 'kw-dropdown-menu');
    const pending = this.pendingPlace;
    if (pending) this.frame = requestAnimationFrame(() => this.place(pending.x, pending.y));
    this.addEventListener('click', this.onClick);
    document.addEventListener('click', this.onDocumentEvent);
    document.addEventListener('contextmenu', this.onDocumentEvent);
  }

  disconnectedCallback(): void {
    this.removeEventListener('click', this.onClick);
    document.removeEventListener('click', this.onDocumentEvent);
    document.removeEventListener('contextmenu', this.onDocumentEvent);
    cancelAnimationFrame(this.frame);
  }

  /** Opens the menu with its corner at window point (x, y) (placed on the first call only). */
  show(x: number, y: number, onSelect?: ContextMenuSelect): void {
    this.shownAt = performance.now();
    this.onSelect = onSelect;
    this.classList.add('open');
    if (this.placed) return;
    this.placed = true;
    this.frame = requestAnimationFrame(() => this.place(x, y));
  }

  /** Right of and below the point, or left of / above it where the window ends. */
  private place(x: number, y: number): void {
    // Not in the page yet: it has no size to place by; placed once it is appended.
    this.pendingPlace = this.isConnected ? undefined : { x, y };
    if (this.pendingPlace) return;
    const width = this.offsetWidth;
    const height = this.offsetHeight;
    const overflowRight = x + width > window.innerWidth;
    const overflowBottom = y + height > window.innerHeight;
    this.classList.toggle('overflow-right', overflowRight);
    this.classList.toggle('overflow-bottom', overflowBottom);
    this.style.left = `${overflowRight ? x - width : x}px`;
    this.style.top = `${overflowBottom ? y - height : y}px`;
  }

  private readonly onClick = (event: MouseEvent): void => {
    const index = childIndexOf(this, event.target as Element | null);
    if (index < 0) return;
    this.onSelect?.(index);
    this.remove();
  };

  private readonly onDocumentEvent = (event: Event): void => {
    if (this.shownAt === undefined) return;
    if (performance.now() - this.shownAt < CONTEXT_MENU_GRACE_MS) return;
    if (event.composedPath().includes(this)) return;
    this.remove();
  };
}

export function defineKwContextMenu(): void {
  defineElement('kw-context-menu', KwContextMenu);
}

declare global {
  interface HTMLElementTagNameMap {
    'kw-context-menu': KwContextMenu;
  }
}
