// The application menu: the commands of the "open" section, the recent projects, the language,
// and the commands of the "save" section, each entry with its shortcut label.

import { languageLabel } from '../../i18n/language-label';
import { languageOrFirst } from '../../i18n/languages';
import { KwI18n } from '../../i18n/kw-i18n';
import { openProject } from '../actions';
import type { App } from '../app';
import type { MenuSection } from '../command-table';
import { h, icon, label } from '../dom';
import { formatShortcut } from '../shortcuts';
import { menuDivider, menuItem, menuPanel, submenuRow } from './menu';

function languageEntries(): HTMLElement {
  const panel = menuPanel({ className: 'language-menu' });
  for (const language of KwI18n.langs) {
    panel.append(menuItem({ id: 'titlebar-language', data: { id: language.key } }, languageLabel(language)));
  }
  return panel;
}

/** The entries of a section's commands: text, and the shortcut label where the command has keys. */
function commandEntries(app: App, section: MenuSection): HTMLElement[] {
  return app.commands.inMenu(section).map((command) =>
    menuItem({
      id: command.id,
      key: command.label,
      shortcut: command.shortcut && formatShortcut(app.currentPlatform, command.shortcut.keys, true),
    }),
  );
}

export function buildAppMenu(app: App): HTMLElement {
  const recentPanel = menuPanel({ id: 'titlebar-recent-projects' });
  const recentRow = submenuRow(label('titlebar-open-recent'), recentPanel);
  const currentLanguage = h('span', { id: 'current-language', className: 'language-label' });
  // The current language's flag and name (the first language's for an unknown key).
  const showCurrentLanguage = (): void =>
    currentLanguage.replaceChildren(languageLabel(languageOrFirst(KwI18n.current, KwI18n.langs)));
  showCurrentLanguage();

  let recentReads = 0;
  // Rebuilds the recent-projects submenu from the store; an empty list leaves the row without one.
  const refreshRecentProjects = async (): Promise<void> => {
    const read = ++recentReads;
    const paths = await app.recentProjects.read();
    // An older read that finishes late must not overwrite a newer list.
    if (read !== recentReads) return;
    recentPanel.replaceChildren(
      ...paths.map((path) => {
        const entry = menuItem({ className: 'recent-project' }, h('span', { className: 'path' }, path));
        entry.addEventListener('click', () => openProject(app, path));
        return entry;
      }),
    );
    recentRow.classList.toggle('has-submenu', paths.length > 0);
    recentRow.classList.toggle('empty', paths.length === 0);
  };

  const panel = menuPanel({ className: 'app-menu-panel' });
  panel.append(
    ...commandEntries(app, 'open'),
    recentRow,
    menuDivider(),
    submenuRow(currentLanguage, languageEntries()),
    menuDivider(),
    ...commandEntries(app, 'save'),
  );

  const dropdown = h(
    'kw-dropdown',
    { className: 'app-menu' },
    h('button', { className: 'titlebar-button app-menu-button' }, icon('appMenu')),
    panel,
  );

  void refreshRecentProjects();
  app.bus.on('TITLEBAR_REFRESH_RECENT_PROJECTS', () => void refreshRecentProjects());
  app.bus.on('LANG_CHANGE', showCurrentLanguage);
  return dropdown;
}
