// The sidebar: the four editor lists with their counters, a gap, Devices and Deploy; and what a
// press on one of its items does.

import { tooltipIfCut } from '../../components/cut-tooltip';
import type { App } from '../app';
import { h, icon, label, suppressContextMenu } from '../dom';
import { EDITOR_ITEMS, type SidebarItemId } from '../event-bus';
import type { IconName } from '../icons';

type CounterId = 'counter-floors' | 'counter-locators' | 'counter-images' | 'counter-dimensions';

function item(id: SidebarItemId, iconName: IconName, counter?: CounterId): HTMLElement {
  const button = h('button', { id, className: 'sidebar-item' }, icon(iconName), label(id, 'sidebar-label'));
  if (counter) button.append(h('span', { id: counter, className: 'counter hidden' }));
  return button;
}

function showCount(app: App, id: CounterId, count: number): void {
  const badge = app.root.querySelector(`#${id}`);
  if (!badge) return;
  badge.textContent = String(count);
  badge.classList.toggle('hidden', count === 0);
}

/** Floors of the project; locators, pictures and dimensions of the open floor (0 without one). */
export function refreshCounters(app: App): void {
  const project = app.project;
  const floor = project?.floor;
  showCount(app, 'counter-floors', project?.vtData.floors.length ?? 0);
  showCount(app, 'counter-locators', floor?.locators.length ?? 0);
  showCount(app, 'counter-images', floor?.images.length ?? 0);
  showCount(app, 'counter-dimensions', floor?.dimensions.length ?? 0);
}

/** Marks `id` as the item in use (none when undefined). */
export function highlightSidebarItem(app: App, id: SidebarItemId | undefined): void {
  for (const element of app.root.querySelectorAll('.sidebar-item')) element.classList.toggle('selected', element.id === id);
}

/**
 * A sidebar press: tell the pages, then highlight and open the item's list. From a device page or
 * the deployment page, an editor item first returns to the editor in floor mode, with nothing
 * highlighted and the drawer folded.
 */
export function selectSidebarItem(app: App, id: SidebarItemId): void {
  app.bus.emit('SIDEBAR_SELECT', id);
  const returning = app.isAwayFromEditor() && EDITOR_ITEMS.has(id);
  highlightSidebarItem(app, returning ? undefined : id);
  if (returning) {
    app.bus.emit('TITLEBAR_EDIT', 'floor', app.project?.floor);
    app.drawer.fold();
  } else {
    app.drawer.showList(id);
  }
}

export function buildSidebar(app: App): HTMLElement {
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
  // Longer names (German) end in an ellipsis at the sidebar's width.
  sidebar.addEventListener('mouseover', (event) => {
    const entry = event.target instanceof Element ? event.target.closest('.sidebar-item') : null;
    const name = entry?.querySelector('.sidebar-label');
    if (name instanceof HTMLElement) tooltipIfCut(name);
  });
  app.root.append(sidebar);
  app.own(() => sidebar.remove());
  refreshCounters(app);
  app.bus.on('HISTORY_CHANGE', () => refreshCounters(app));
  app.bus.on('SIDEBAR_REFRESH_COUNTERS', () => refreshCounters(app));
  return sidebar;
}

export function buildSidebarDrawer(app: App): HTMLElement {
  const drawer = app.drawer.build(app.bus, app.root.querySelector<HTMLElement>('#titlebar') ?? undefined);
  app.root.append(drawer);
  app.own(() => drawer.remove());
  return drawer;
}
