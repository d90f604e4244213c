// A check box: a small blue box showing a bar (`indeterminate` "true"), else a check mark
// (`checked` "true"), else nothing, and an optional label; clicks flip it as FlipElement
// describes.

import { classNames } from './class-list';
import { defineElement } from './define';
import { FlipElement } from './flip-element';

const CHECK_MARK =
  '<svg viewBox="0 0 16 16" aria-hidden="true"><path d="M3.5 8.5l3 3 6-7" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/></svg>';
const BAR =
  '<svg viewBox="0 0 16 16" aria-hidden="true"><path d="M4 8h8" stroke="currentColor" stroke-width="2" stroke-linecap="round"/></svg>';

export class KwCheckbox extends FlipElement {
  static readonly observedAttributes = ['checked', 'indeterminate'];

  private box: HTMLElement | undefined;

  get indeterminate(): boolean {
    return this.getAttribute('indeterminate') === 'true';
  }

  protected build(): void {
    this.classList.add('kw-checkbox');
    this.box = document.createElement('span');
    this.box.classList.add('kw-checkbox-content', ...classNames(this.getAttribute('box-class'), ''));
    const parts: Node[] = [this.box];
    const key = this.getAttribute('label') ?? '';
    if (key) {
      const label = document.createElement('kw-i18n');
      label.classList.add('kw-checkbox-label', ...classNames(this.getAttribute('label-class'), ''));
      label.setAttribute('key', key);
      parts.push(label);
    }
    this.replaceChildren(...parts);
  }

  protected render(): void {
    if (!this.box) return;
    const mark = this.indeterminate ? 'bar' : this.checked ? 'check' : '';
    if (this.box.dataset['mark'] === mark) return;
    this.box.dataset['mark'] = mark;
    this.box.innerHTML = mark === 'bar' ? BAR : mark === 'check' ? CHECK_MARK : '';
  }
}

export function defineKwCheckbox(): void {
  defineElement('kw-checkbox', KwCheckbox);
}

declare global {
  interface HTMLElementTagNameMap {
    'kw-checkbox': KwCheckbox;
  }
}
