// An inline plain-text field. Enter ends editing; losing the focus fires `change` (not bubbling)
// with the trimmed text, or with a number when `type` is "number" (an empty text is 0).

import { prependClass } from './class-list';
import { defineElement } from './define';
import { KwChangeEvent } from './events';

export interface KwEditableEvents extends HTMLElementEventMap {
  /** The committed value: trimmed text, or a number for `type` "number". */
  change: KwChangeEvent<string | number>;
}

export interface KwEditable {
  addEventListener<K extends keyof KwEditableEvents>(
    type: K,
    listener: (this: KwEditable, event: KwEditableEvents[K]) => unknown,
    options?: boolean | AddEventListenerOptions,
  ): void;
  addEventListener(type: string, listener: EventListenerOrEventListenerObject, options?: boolean | AddEventListenerOptions): void;
  removeEventListener<K extends keyof KwEditableEvents>(
    type: K,
    listener: (this: KwEditable, event: KwEditableEvents[K]) => unknown,
    options?: boolean | EventListenerOptions,
  ): void;
  removeEventListener(type: string, listener: EventListenerOrEventListenerObject, options?: boolean | EventListenerOptions): void;
}

export class KwEditable extends HTMLElement {
  connectedCallback(): void {
    prependClass(this, 'kw-editable');
    this.contentEditable = 'plaintext-only';
    this.addEventListener('keydown', this.onKeyDown);
    this.addEventListener('blur', this.onBlur);
  }

  disconnectedCallback(): void {
    this.removeEventListener('keydown', this.onKeyDown);
    this.removeEventListener('blur', this.onBlur);
  }

  /** The text as committed: trimmed, and converted when `type` is "number". */
  get value(): string | number {
    const text = (this.textContent ?? '').trim();
    return this.getAttribute('type') === 'number' ? Number(text) : text;
  }

  private readonly onKeyDown = (event: KeyboardEvent): void => {
    // Enter that confirms an input method's composition is not the end of editing.
    if (event.key !== 'Enter' || event.isComposing) return;
    event.preventDefault();
    this.blur();
  };

  private readonly onBlur = (): void => {
    this.dispatchEvent(new KwChangeEvent(this.value, { bubbles: false }));
    window.getSelection()?.removeAllRanges();
  };
}

export function defineKwEditable(): void {
  defineElement('kw-editable', KwEditable);
}

declare global {
  interface HTMLElementTagNameMap {
    'kw-editable': KwEditable;
  }
}
