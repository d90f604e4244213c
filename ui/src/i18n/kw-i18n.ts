// `KwI18n`: the class of the `kw-i18n` element, which shows the text of its `key` attribute in the
// current language and follows language changes. Its static side is the page's face of the
// localisation (`init`, `register`, `t`, `current`, `langs`, `setLang`, `update`).

import { defineKwDropdown } from '../components/kw-dropdown';
import { defineElement } from '../components/define';
import type { Dictionary } from './dictionary';
import type { Language } from './languages';
import { defineKwI18nSwitch } from './kw-i18n-switch';
import { localisation, type LanguageChangeCallback } from './localisation';
import type { MessageKey } from './message-keys';

export { LANGUAGE_STORAGE_KEY, type LanguageChangeCallback } from './localisation';

// The page's language picks the right CJK glyph forms from the style sheet's font stacks.
function markDocumentLanguage(): void {
  document.documentElement.lang = localisation.current;
}

export class KwI18n extends HTMLElement {
  static readonly observedAttributes = ['key'];

  private static stopMarking: (() => void) | undefined;
  private stopRendering: (() => void) | undefined;

  /**
   * Takes the language list and the dictionary and makes the stored language current (the
   * system's when none is stored and it is offered, else the first of the list). Calls `onChange`
   * once now and after every change.
   */
  static init(
    languages: readonly Language[],
    dictionary: Dictionary,
    onChange?: LanguageChangeCallback,
    systemLocale?: string | null,
  ): void {
    localisation.init(languages, dictionary, onChange, systemLocale);
    KwI18n.stopMarking?.();
    KwI18n.stopMarking = localisation.addView(markDocumentLanguage);
    markDocumentLanguage();
  }

  /** Registers `kw-dropdown`, `kw-i18n` and `kw-i18n-switch`. */
  static register(): void {
    defineKwDropdown();
    defineElement('kw-i18n', KwI18n);
    defineKwI18nSwitch();
  }

  /** The text of `key` in the current language, or the key itself when there is none. */
  static t(key: MessageKey): string {
    return localisation.t(key);
  }

  static get current(): string {
    return localisation.current;
  }

  static get langs(): readonly Language[] {
    return localisation.langs;
  }

  /** Stores `key` as the chosen language, makes it current and re-renders every shown text. */
  static setLang(key: string): void {
    localisation.setLang(key);
  }

  /** Re-renders every `kw-i18n` in the page from its key. */
  static update(): void {
    localisation.update();
  }

  connectedCallback(): void {
    this.stopRendering?.();
    this.stopRendering = localisation.addView(this.render);
    this.render();
  }

  disconnectedCallback(): void {
    this.stopRendering?.();
    this.stopRendering = undefined;
    this.replaceChildren();
  }

  attributeChangedCallback(): void {
    if (this.isConnected) this.render();
  }

  private readonly render = (): void => {
    const key = this.getAttribute('key') ?? '';
    const text = localisation.text(key);
    // Dictionary texts are the program's own markup; a key shown as itself may have come from
    // anywhere and goes in as text.
    if (text === key) this.textContent = key;
    else this.innerHTML = text;
  };
}

declare global {
  interface HTMLElementTagNameMap {
    'kw-i18n': KwI18n;
  }
}
