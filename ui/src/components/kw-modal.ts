// A full-window layer in front of everything that centres its content over a darkened backdrop.
// Unless `noaction` is "true", a click on the backdrop itself closes it.

import { prependClass } from './class-list';
import { defineElement } from './define';

// The fade-out normally ends with `transitionend`; this bounds the wait when no transition runs
// (a layer removed before it was shown, or a page that is not being drawn).
const DETACH_FALLBACK_MS = 600;

export class KwModal extends HTMLElement {
  private frame = 0;
  private detachTimer = 0;

  connectedCallback(): void {
    prependClass(this, 'kw-modal');
    this.addEventListener('click', this.onClick);
    this.addEventListener('transitionend', this.onTransitionEnd);
    this.frame = requestAnimationFrame(() => this.classList.add('showing'));
  }

  disconnectedCallback(): void {
    this.removeEventListener('click', this.onClick);
    this.removeEventListener('transitionend', this.onTransitionEnd);
    cancelAnimationFrame(this.frame);
    clearTimeout(this.detachTimer);
  }

  /** Removes the content at once and the layer when the backdrop has faded out. */
  override remove(): void {
    this.replaceChildren();
    cancelAnimationFrame(this.frame);
    if (!this.isConnected || !this.classList.contains('showing')) {
      super.remove();
      return;
    }
    this.classList.remove('showing');
    // A closing layer no longer takes clicks: the next one goes to what the user sees behind it.
    this.style.pointerEvents = 'none';
    clearTimeout(this.detachTimer);
    this.detachTimer = window.setTimeout(() => super.remove(), DETACH_FALLBACK_MS);
  }

  private readonly onClick = (event: MouseEvent): void => {
    if (event.target === this && this.getAttribute('noaction') !== 'true') this.remove();
  };

  private readonly onTransitionEnd = (event: TransitionEvent): void => {
    if (event.target === this && !this.classList.contains('showing')) super.remove();
  };
}

export function defineKwModal(): void {
  defineElement('kw-modal', KwModal);
}

declare global {
  interface HTMLElementTagNameMap {
    'kw-modal': KwModal;
  }
}
