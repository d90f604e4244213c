// Builders for menu panels in the shared menu markup of `kw-dropdown` and `kw-context-menu`.

import type { MessageKey } from '../../i18n/message-keys';
import { h, icon, label } from '../dom';

export interface MenuItemOptions {
  id?: string;
  /** Dictionary key of the label. */
  key?: MessageKey;
  /** Shortcut label shown right of the text. */
  shortcut?: string;
  data?: Record<string, string>;
  className?: string;
}

/** An entry: its label left, an optional shortcut label right. */
export function menuItem(options: MenuItemOptions, ...content: Array<Node | string>): HTMLButtonElement {
  const item = h('button', {
    id: options.id,
    className: ['kw-dropdown-menu-item', options.className].filter(Boolean).join(' '),
    data: options.data,
  });
  if (options.key) item.append(label(options.key));
  item.append(...content);
  if (options.shortcut !== undefined) {
    item.append(h('span', { className: 'divider' }), h('kbd', {}, options.shortcut));
  }
  return item;
}

export function menuPanel(options: { id?: string; className?: string } = {}): HTMLDivElement {
  return h('div', {
    id: options.id,
    className: ['kw-dropdown-menu', options.className].filter(Boolean).join(' '),
  });
}

export function menuDivider(): HTMLDivElement {
  return h('div', { className: 'kw-dropdown-menu-divider' });
}

/** An entry holding a nested panel, shown beside it while the pointer is over the entry. */
export function submenuRow(content: Node, panel: HTMLElement): HTMLDivElement {
  panel.classList.add('open');
  return h(
    'div',
    { className: 'kw-dropdown-menu-item has-submenu' },
    content,
    h('span', { className: 'divider' }),
    icon('chevronRight', 'icon-box submenu-chevron'),
    panel,
  );
}
