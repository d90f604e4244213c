// What a check box and a switch share: the `checked` attribute ("true" or not), and a click that,
// unless `noaction` is "true", flips it and fires `change` (bubbling) with the new state;
// otherwise the owner handles clicks and sets `checked` itself.

import { KwChangeEvent } from './events';

export interface FlipElementEvents extends HTMLElementEventMap {
  /** The new state. */
  change: KwChangeEvent<boolean>;
}

export interface FlipElement {
  addEventListener<K extends keyof FlipElementEvents>(
    type: K,
    listener: (this: FlipElement, event: FlipElementEvents[K]) => unknown,
    options?: boolean | AddEventListenerOptions,
  ): void;
  addEventListener(type: string, listener: EventListenerOrEventListenerObject, options?: boolean | AddEventListenerOptions): void;
  removeEventListener<K extends keyof FlipElementEvents>(
    type: K,
    listener: (this: FlipElement, event: FlipElementEvents[K]) => unknown,
    options?: boolean | EventListenerOptions,
  ): void;
  removeEventListener(type: string, listener: EventListenerOrEventListenerObject, options?: boolean | EventListenerOptions): void;
}

export abstract class FlipElement extends HTMLElement {
  get checked(): boolean {
    return this.getAttribute('checked') === 'true';
  }

  connectedCallback(): void {
    this.build();
    this.render();
    this.addEventListener('click', this.onClick);
  }

  disconnectedCallback(): void {
    this.removeEventListener('click', this.onClick);
  }

  attributeChangedCallback(): void {
    this.render();
  }

  // Makes the element's children; called on every connection.
  protected abstract build(): void;
  // Shows the current state; called before build() too, so it must tolerate missing children.
  protected abstract render(): void;

  private readonly onClick = (event: MouseEvent): void => {
    if (this.getAttribute('noaction') === 'true') return;
    event.stopPropagation();
    const on = !this.checked;
    this.setAttribute('checked', String(on));
    this.dispatchEvent(new KwChangeEvent(on, { bubbles: true }));
  };
}
