// A switch: a track holding a knob, then a label. Unless `noaction` is "true", a click flips it
// and fires `change` (bubbling) with the new state; otherwise the owner handles clicks and sets
// the `checked` attribute.

import { classNames } from './class-list';
import { defineElement } from './define';

export class KwToggle extends HTMLElement {
  static readonly observedAttributes = ['checked'];

  private track: HTMLElement | undefined;
  private knob: HTMLElement | undefined;
  private bgClasses: string[] = [];
  private bgCheckedClasses: string[] = [];
  private indicatorClasses: string[] = [];
  private indicatorCheckedClasses: string[] = [];

  get checked(): boolean {
    return this.getAttribute('checked') === 'true';
  }

  connectedCallback(): void {
    this.indicatorClasses = classNames(this.getAttribute('indicator-class'), 'toggle-indicator');
    this.indicatorCheckedClasses = classNames(
      this.getAttribute('indicator-checked-class'),
      'toggle-indicator-checked',
    );
    this.bgClasses = classNames(this.getAttribute('bg-class'), 'toggle-bg');
    this.bgCheckedClasses = classNames(this.getAttribute('bg-checked-class'), 'toggle-bg-checked');

    this.track = document.createElement('span');
    this.knob = document.createElement('span');
    this.track.append(this.knob);
    const label = document.createElement('kw-i18n');
    label.classList.add(...classNames(this.getAttribute('label-class'), 'toggle-label'));
    label.setAttribute('key', this.getAttribute('label') ?? '');
    this.replaceChildren(this.track, label);
    this.render();
    this.addEventListener('click', this.onClick);
  }

  disconnectedCallback(): void {
    this.removeEventListener('click', this.onClick);
  }

  attributeChangedCallback(): void {
    this.render();
  }

  private render(): void {
    if (!this.track || !this.knob) return;
    const on = this.checked;
    this.track.className = [...this.bgClasses, ...(on ? this.bgCheckedClasses : [])].join(' ');
    this.knob.className = [...this.indicatorClasses, ...(on ? this.indicatorCheckedClasses : [])].join(
      ' ',
    );
  }

  private readonly onClick = (event: MouseEvent): void => {
    if (this.getAttribute('noaction') === 'true') return;
    event.stopPropagation();
    const on = !this.checked;
    this.setAttribute('checked', String(on));
    this.dispatchEvent(new CustomEvent<boolean>('change', { detail: on, bubbles: true }));
  };
}

export function defineKwToggle(): void {
  defineElement('kw-toggle', KwToggle);
}

declare global {
  interface HTMLElementTagNameMap {
    'kw-toggle': KwToggle;
  }
}
