// A button with a menu panel. First child: the trigger; second child: the panel
// (`kw-dropdown-menu`); further children are shown inline after the trigger and take no part.
// Choosing an entry closes the panel and fires `select` with the entry's index in the panel.

import { childIndexOf } from './child-index-of';
import { prependClass } from './class-list';
import { defineElement } from './define';
import { KwSelectEvent } from './events';

export interface KwDropdownEvents extends HTMLElementEventMap {
  /** The index of the chosen entry in the panel. */
  select: KwSelectEvent;
}

export interface KwDropdown {
  addEventListener<K extends keyof KwDropdownEvents>(
    type: K,
    listener: (this: KwDropdown, event: KwDropdownEvents[K]) => unknown,
    options?: boolean | AddEventListenerOptions,
  ): void;
  addEventListener(type: string, listener: EventListenerOrEventListenerObject, options?: boolean | AddEventListenerOptions): void;
  removeEventListener<K extends keyof KwDropdownEvents>(
    type: K,
    listener: (this: KwDropdown, event: KwDropdownEvents[K]) => unknown,
    options?: boolean | EventListenerOptions,
  ): void;
  removeEventListener(type: string, listener: EventListenerOrEventListenerObject, options?: boolean | EventListenerOptions): void;
}

export class KwDropdown extends HTMLElement {
  private frame = 0;

  get trigger(): HTMLElement | undefined {
    return (this.children[0] as HTMLElement | undefined) ?? undefined;
  }

  get panel(): HTMLElement | undefined {
    return (this.children[1] as HTMLElement | undefined) ?? undefined;
  }

  get isOpen(): boolean {
    return this.panel?.classList.contains('open') ?? false;
  }

  connectedCallback(): void {
    prependClass(this, 'kw-dropdown');
    this.addEventListener('click', this.onClick);
    document.addEventListener('click', this.onDocumentClick);
  }

  disconnectedCallback(): void {
    this.removeEventListener('click', this.onClick);
    document.removeEventListener('click', this.onDocumentClick);
    cancelAnimationFrame(this.frame);
  }

  open(): void {
    const panel = this.panel;
    if (!panel) return;
    panel.classList.add('open');
    cancelAnimationFrame(this.frame);
    this.frame = requestAnimationFrame(() => this.place());
  }

  close(): void {
    this.panel?.classList.remove('open');
  }

  toggle(): void {
    if (this.isOpen) this.close();
    else this.open();
  }

  /** Below the trigger, or above it near the bottom; right-aligned with it near the right edge. */
  private place(): void {
    const trigger = this.trigger;
    const panel = this.panel;
    if (!trigger || !panel) return;
    const box = trigger.getBoundingClientRect();
    const width = panel.offsetWidth;
    const height = panel.offsetHeight;
    panel.style.left = `${box.left + width > window.innerWidth ? box.right - width : box.left}px`;
    panel.style.top = `${box.bottom + height > window.innerHeight ? box.bottom - height : box.bottom}px`;
  }

  private readonly onClick = (event: MouseEvent): void => {
    const target = event.target as Element | null;
    const trigger = this.trigger;
    const panel = this.panel;
    if (trigger && target && trigger.contains(target)) {
      this.toggle();
      return;
    }
    if (!panel || !target || !panel.contains(target)) return;
    // The entry's own handlers have run by now (this listener sits on an ancestor).
    event.preventDefault();
    const index = childIndexOf(panel, target);
    if (index < 0) return;
    this.close();
    this.dispatchEvent(new KwSelectEvent(index));
  };

  private readonly onDocumentClick = (event: MouseEvent): void => {
    if (!event.composedPath().includes(this)) this.close();
  };
}

export function defineKwDropdown(): void {
  defineElement('kw-dropdown', KwDropdown);
}

declare global {
  interface HTMLElementTagNameMap {
    'kw-dropdown': KwDropdown;
  }
}
