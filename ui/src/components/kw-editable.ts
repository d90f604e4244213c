// An inline plain-text field. Enter ends editing; losing the focus fires `change` (not bubbling)
// with the trimmed text, or with a number when `type` is "number" (an empty text is 0).

import { prependClass } from './class-list';
import { defineElement } from './define';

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
    this.dispatchEvent(new CustomEvent<string | number>('change', { detail: this.value }));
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
