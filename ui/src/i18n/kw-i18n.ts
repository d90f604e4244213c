// `KwI18n`: the current language, translation of message keys, and the `kw-i18n` element, which
// shows the text of its `key` attribute in the current language and follows language changes.

import { defineKwDropdown } from '../components/kw-dropdown';
import { defineElement } from '../components/define';
import { lookUp, type Dictionary } from './dictionary';
import type { Language } from './languages';
import { defineKwI18nSwitch } from './kw-i18n-switch';

/** Local-storage key of the chosen language. */
export const LANGUAGE_STORAGE_KEY = '__KwI18n__';

export type LanguageChangeCallback = (language: string) => void;

function readStoredLanguage(): string | null {
  try {
    return localStorage.getItem(LANGUAGE_STORAGE_KEY);
  } catch {
    return null; // storage refused: behave as on a first start
  }
}

function storeLanguage(key: string): void {
  try {
    localStorage.setItem(LANGUAGE_STORAGE_KEY, key);
  } catch (e) {
    console.error('the chosen language could not be stored', e);
  }
}

export class KwI18n extends HTMLElement {
  static readonly observedAttributes = ['key'];

  private static languages: readonly Language[] = [];
  private static dictionary: Dictionary = {};
  private static language = '';
  private static onChange: LanguageChangeCallback | undefined;
  private static readonly live = new Set<KwI18n>();

  /**
   * Takes the language list and the dictionary and makes the stored language current (the first
   * of the list when none is stored). Calls `onChange` once now and after every change.
   */
  static init(languages: readonly Language[], dictionary: Dictionary, onChange?: LanguageChangeCallback): void {
    KwI18n.languages = languages;
    KwI18n.dictionary = dictionary;
    KwI18n.language = readStoredLanguage() ?? languages[0]?.key ?? '';
    KwI18n.onChange = onChange;
    KwI18n.markDocumentLanguage();
    onChange?.(KwI18n.language);
  }

  /** Registers `kw-dropdown`, `kw-i18n` and `kw-i18n-switch`. */
  static register(): void {
    defineKwDropdown();
    defineElement('kw-i18n', KwI18n);
    defineKwI18nSwitch();
  }

  /** The text of `key` in the current language, or the key itself when there is none. */
  static t(key: string): string {
    return lookUp(KwI18n.dictionary, KwI18n.language, key);
  }

  static get current(): string {
    return KwI18n.language;
  }

  static get langs(): readonly Language[] {
    return KwI18n.languages;
  }

  /** Stores `key` as the chosen language, makes it current and re-renders every shown text. */
  static setLang(key: string): void {
    storeLanguage(key);
    KwI18n.language = key;
    KwI18n.markDocumentLanguage();
    KwI18n.update();
    KwI18n.onChange?.(key);
  }

  /** Re-renders every `kw-i18n` in the page from its key. */
  static update(): void {
    for (const element of [...KwI18n.live]) element.render();
  }

  // The page's language picks the right CJK glyph forms from the style sheet's font stacks.
  private static markDocumentLanguage(): void {
    document.documentElement.lang = KwI18n.language;
  }

  connectedCallback(): void {
    KwI18n.live.add(this);
    this.render();
  }

  disconnectedCallback(): void {
    KwI18n.live.delete(this);
    this.replaceChildren();
  }

  attributeChangedCallback(): void {
    if (this.isConnected) this.render();
  }

  private render(): void {
    const key = this.getAttribute('key') ?? '';
    const text = KwI18n.t(key);
    // Dictionary texts are the program's own markup; a key shown as itself may have come from
    // anywhere and goes in as text.
    if (text === key) this.textContent = key;
    else this.innerHTML = text;
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'kw-i18n': KwI18n;
  }
}
