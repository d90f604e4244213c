// The application menu: new, open, the recent projects, the language and save entries.

import { languageLabel } from '../../i18n/language-label';
import { languageOrFirst } from '../../i18n/languages';
import { KwI18n } from '../../i18n/kw-i18n';
import { readRecentProjects } from '../../project/recent-projects';
import { openProject } from '../actions';
import { h, icon, label } from '../dom';
import { bus } from '../event-bus';
import { currentPlatform } from '../platform';
import { formatShortcut } from '../shortcuts';
import { menuDivider, menuItem, menuPanel, submenuRow } from './menu';

let recentRow: HTMLElement | undefined;
let recentPanel: HTMLElement | undefined;
let currentLanguage: HTMLElement | undefined;
let recentReads = 0;

function shortcut(keys: string): string {
  return formatShortcut(currentPlatform(), keys, true);
}

/** Rebuilds the recent-projects submenu from the store; an empty list leaves the row without one. */
export async function refreshRecentProjects(): Promise<void> {
  const read = ++recentReads;
  const paths = await readRecentProjects();
  // An older read that finishes late must not overwrite a newer list.
  if (read !== recentReads || !recentRow || !recentPanel) return;
  recentPanel.replaceChildren(
    ...paths.map((path) => {
      const entry = menuItem({ className: 'recent-project' }, h('span', { className: 'path' }, path));
      entry.addEventListener('click', () => openProject(path));
      return entry;
    }),
  );
  recentRow.classList.toggle('has-submenu', paths.length > 0);
  recentRow.classList.toggle('empty', paths.length === 0);
}

/** Shows the current language's flag and name (the first language's for an unknown key). */
export function showCurrentLanguage(): void {
  currentLanguage?.replaceChildren(languageLabel(languageOrFirst(KwI18n.current, KwI18n.langs)));
}

function languageEntries(): HTMLElement {
  const panel = menuPanel({ className: 'language-menu' });
  for (const language of KwI18n.langs) {
    panel.append(
      menuItem({ id: 'titlebar-language', data: { id: language.key } }, languageLabel(language)),
    );
  }
  return panel;
}

export function buildAppMenu(): HTMLElement {
  recentPanel = menuPanel({ id: 'titlebar-recent-projects' });
  recentRow = submenuRow(label('titlebar-open-recent'), recentPanel);
  currentLanguage = h('span', { id: 'current-language', className: 'language-label' });
  showCurrentLanguage();

  const panel = menuPanel({ className: 'app-menu-panel' });
  panel.append(
    menuItem({ id: 'titlebar-new-project', key: 'titlebar-new-project', shortcut: shortcut('Ctrl+N') }),
    menuItem({ id: 'titlebar-open-project', key: 'titlebar-open-project', shortcut: shortcut('Ctrl+O') }),
    recentRow,
    menuDivider(),
    submenuRow(currentLanguage, languageEntries()),
    menuDivider(),
    menuItem({ id: 'titlebar-save', key: 'titlebar-save', shortcut: shortcut('Ctrl+S') }),
    menuItem({ id: 'titlebar-save-as', key: 'titlebar-save-as', shortcut: shortcut('Ctrl+Shift+S') }),
  );

  const dropdown = h(
    'kw-dropdown',
    { className: 'app-menu' },
    h('button', { className: 'titlebar-button app-menu-button' }, icon('appMenu')),
    panel,
  );

  void refreshRecentProjects();
  bus.on('TITLEBAR_REFRESH_RECENT_PROJECTS', () => void refreshRecentProjects());
  bus.on('LANG_CHANGE', showCurrentLanguage);
  return dropdown;
}
