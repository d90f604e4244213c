// The sidebar: the four editor lists with their counters, a gap, Devices and Deploy.

import { getProject } from '../../project/current';
import { h, icon, label, suppressContextMenu } from '../dom';
import { bus, type SidebarItemId } from '../event-bus';
import type { IconName } from '../icons';

export const EDITOR_ITEMS: ReadonlySet<SidebarItemId> = new Set([
  'sidebar-item-floors',
  'sidebar-item-locators',
  'sidebar-item-images',
  'sidebar-item-dimensions',
]);

type CounterId = 'counter-floors' | 'counter-locators' | 'counter-images' | 'counter-dimensions';

const counters = new Map<CounterId, HTMLElement>();
const items: HTMLElement[] = [];

function item(id: SidebarItemId, iconName: IconName, counter?: CounterId): HTMLElement {
  const button = h('button', { id, className: 'sidebar-item' }, icon(iconName), label(id, 'sidebar-label'));
  if (counter) {
    const badge = h('span', { id: counter, className: 'counter hidden' });
    counters.set(counter, badge);
    button.append(badge);
  }
  items.push(button);
  return button;
}

function showCount(id: CounterId, count: number): void {
  const badge = counters.get(id);
  if (!badge) return;
  badge.textContent = String(count);
  badge.classList.toggle('hidden', count === 0);
}

/** Floors of the project; locators, pictures and dimensions of the open floor (0 without one). */
export function refreshCounters(): void {
  const project = getProject();
  const floor = project?.floor;
  showCount('counter-floors', project?.vtData.floors.length ?? 0);
  showCount('counter-locators', floor?.locators.length ?? 0);
  showCount('counter-images', floor?.images.length ?? 0);
  showCount('counter-dimensions', floor?.dimensions.length ?? 0);
}

/** Marks `id` as the item in use (none when undefined). */
export function highlightSidebarItem(id: SidebarItemId | undefined): void {
  for (const element of items) element.classList.toggle('selected', element.id === id);
}

export function buildSidebar(): HTMLElement {
  const sidebar = h(
    'nav',
    { className: 'sidebar no-select' },
    item('sidebar-item-floors', 'floors', 'counter-floors'),
    item('sidebar-item-locators', 'locators', 'counter-locators'),
    item('sidebar-item-images', 'images', 'counter-images'),
    item('sidebar-item-dimensions', 'dimensions', 'counter-dimensions'),
    h('div', { className: 'sidebar-gap' }),
    item('sidebar-item-devices', 'devices'),
    item('sidebar-item-deploy', 'deploy'),
  );
  suppressContextMenu(sidebar);
  refreshCounters();
  bus.on('HISTORY_CHANGE', refreshCounters);
  bus.on('SIDEBAR_REFRESH_COUNTERS', refreshCounters);
  document.body.append(sidebar);
  return sidebar;
}
