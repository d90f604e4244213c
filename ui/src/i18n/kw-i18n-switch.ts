// A language chooser: a dropdown whose button shows the current language's label and whose menu
// lists every language. Choosing one makes it current.

import { KwDropdown } from '../components/kw-dropdown';
import { defineElement } from '../components/define';
import type { KwSelectEvent } from '../components/events';
import { languageLabel } from './language-label';
import { languageOrFirst } from './languages';
import { localisation } from './localisation';

export class KwI18nSwitch extends HTMLElement {
  private dropdown: KwDropdown | undefined;
  private button: HTMLButtonElement | undefined;

  connectedCallback(): void {
    const dropdown = document.createElement('kw-dropdown');
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'kw-i18n-switch-button';
    const menu = document.createElement('div');
    menu.className = 'kw-dropdown-menu';
    for (const language of localisation.langs) {
      const entry = document.createElement('button');
      entry.type = 'button';
      entry.className = 'kw-dropdown-menu-item';
      entry.dataset['id'] = language.key;
      entry.append(languageLabel(language));
      menu.append(entry);
    }
    dropdown.append(button, menu);
    this.replaceChildren(dropdown);
    this.dropdown = dropdown;
    this.button = button;
    this.showCurrent();
    dropdown.addEventListener('select', this.onSelect);
  }

  disconnectedCallback(): void {
    this.dropdown?.removeEventListener('select', this.onSelect);
  }

  private showCurrent(): void {
    this.button?.replaceChildren(languageLabel(languageOrFirst(localisation.current, localisation.langs)));
  }

  private readonly onSelect = (event: KwSelectEvent): void => {
    const language = localisation.langs[event.detail];
    if (!language) return;
    localisation.setLang(language.key);
    this.showCurrent();
  };
}

export function defineKwI18nSwitch(): void {
  defineElement('kw-i18n-switch', KwI18nSwitch);
}

declare global {
  interface HTMLElementTagNameMap {
    'kw-i18n-switch': KwI18nSwitch;
  }
}
