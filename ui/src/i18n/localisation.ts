// The translation state: the language list, the dictionary, the current language and the views
// that show texts. Free of the page's elements, so that any module (and Node) can translate;
// `kw-i18n` and `kw-i18n-switch` stand on it.

import { lookUp, type Dictionary } from './dictionary';
import { languageForLocale, type Language } from './languages';
import type { MessageKey } from './message-keys';

/** Local-storage key of the chosen language. */
export const LANGUAGE_STORAGE_KEY = '__KwI18n__';

export type LanguageChangeCallback = (language: string) => void;

/** Where the chosen language is kept between runs. */
export interface LanguageStore {
  read(): string | null;
  write(key: string): void;
}

/** The web view's local storage; a refused or missing storage behaves as a first start. */
export const localStorageLanguage: LanguageStore = {
  read() {
    try {
      return globalThis.localStorage.getItem(LANGUAGE_STORAGE_KEY);
    } catch {
      return null;
    }
  },
  write(key) {
    try {
      globalThis.localStorage.setItem(LANGUAGE_STORAGE_KEY, key);
    } catch (e) {
      console.error('the chosen language could not be stored', e);
    }
  },
};

export class Localisation {
  private languages: readonly Language[] = [];
  private dictionary: Dictionary = {};
  private language = '';
  private onChange: LanguageChangeCallback | undefined;
  private readonly views = new Set<() => void>();

  constructor(private readonly store: LanguageStore = localStorageLanguage) {}

  /**
   * Takes the language list and the dictionary and makes the stored language current; when none
   * is stored, the system's (`systemLocale`) if it is offered, else the first of the list. Only a
   * choice is stored, so a user who never chose follows the system. Calls `onChange` once now and
   * after every change.
   */
  init(
    languages: readonly Language[],
    dictionary: Dictionary,
    onChange?: LanguageChangeCallback,
    systemLocale?: string | null,
  ): void {
    this.languages = languages;
    this.dictionary = dictionary;
    this.language = this.store.read() ?? languageForLocale(systemLocale, languages) ?? languages[0]?.key ?? '';
    this.onChange = onChange;
    onChange?.(this.language);
  }

  /** The text of `key` in the current language, or the key itself when there is none. */
  t(key: MessageKey): string {
    return this.text(key);
  }

  /** `t` for a key read at run time (an element's `key` attribute). */
  text(key: string): string {
    return lookUp(this.dictionary, this.language, key);
  }

  get current(): string {
    return this.language;
  }

  get langs(): readonly Language[] {
    return this.languages;
  }

  /** Stores `key` as the chosen language, makes it current and re-renders every view. */
  setLang(key: string): void {
    this.store.write(key);
    this.language = key;
    this.update();
    this.onChange?.(key);
  }

  /** Re-renders every view, in the order they were added. */
  update(): void {
    for (const render of [...this.views]) if (this.views.has(render)) render();
  }

  /** Adds a view, re-rendered on every language change; the answer removes it. */
  addView(render: () => void): () => void {
    this.views.add(render);
    return () => this.views.delete(render);
  }
}

/** The page's localisation: the language is held once per page. */
export const localisation = new Localisation();

/** The text of `key` in the current language (the key itself when it has none). */
export function t(key: MessageKey): string {
  return localisation.t(key);
}
