// A switch: a track holding a knob, then a label; clicks flip it as FlipElement describes.

import { classNames } from './class-list';
import { defineElement } from './define';
import { FlipElement } from './flip-element';

export class KwToggle extends FlipElement {
  static readonly observedAttributes = ['checked'];

  private track: HTMLElement | undefined;
  private knob: HTMLElement | undefined;
  private bgClasses: string[] = [];
  private bgCheckedClasses: string[] = [];
  private indicatorClasses: string[] = [];
  private indicatorCheckedClasses: string[] = [];

  protected build(): void {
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
  }

  protected render(): void {
    if (!this.track || !this.knob) return;
    const on = this.checked;
    this.track.className = [...this.bgClasses, ...(on ? this.bgCheckedClasses : [])].join(' ');
    this.knob.className = [...this.indicatorClasses, ...(on ? this.indicatorCheckedClasses : [])].join(
      ' ',
    );
  }
}

export function defineKwToggle(): void {
  defineElement('kw-toggle', KwToggle);
}

declare global {
  interface HTMLElementTagNameMap {
    'kw-toggle': KwToggle;
  }
}
