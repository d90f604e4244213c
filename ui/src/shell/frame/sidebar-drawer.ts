// The sidebar drawer: a panel that folds out right of the sidebar and shows one of the editor
// lists as cards. The cards of each list are drawn by the list's renderer, given by the property
// editors; the drawer itself owns folding, its kind and when it re-renders.

import { h, icon, suppressContextMenu } from '../dom';
import { bus, type SidebarItemId } from '../event-bus';
import { EDITOR_ITEMS } from './sidebar';

/** Fills the (emptied) content with a list's cards. */
export type DrawerListRenderer = (content: HTMLElement) => void;

const renderers = new Map<SidebarItemId, DrawerListRenderer>();
let drawer: HTMLElement | undefined;
let content: HTMLElement | undefined;
let kind: SidebarItemId | undefined;

export function setDrawerListRenderer(list: SidebarItemId, renderer: DrawerListRenderer): void {
  renderers.set(list, renderer);
}

/** The list the drawer was last asked to show (folding keeps it). */
export function drawerKind(): SidebarItemId | undefined {
  return kind;
}

export function isDrawerOpen(): boolean {
  return drawer !== undefined && !drawer.classList.contains('folded');
}

function setOpen(open: boolean): void {
  drawer?.classList.toggle('folded', !open);
  document.getElementById('titlebar')?.classList.toggle('open', open);
}

export function foldDrawer(): void {
  setOpen(false);
}

/** Shows the list of `id` and unfolds; any other item empties and folds the drawer. */
export function showDrawerList(id: SidebarItemId): void {
  kind = id;
  content?.replaceChildren();
  if (!EDITOR_ITEMS.has(id)) {
    setOpen(false);
    return;
  }
  if (content) renderers.get(id)?.(content);
  setOpen(true);
}

export function buildSidebarDrawer(): HTMLElement {
  content = h('div', { className: 'sidebar-menu-content' });
  suppressContextMenu(content);
  drawer = h(
    'aside',
    { className: 'sidebar-menu folded' },
    content,
    h('button', { id: 'sidebar-menu-folder', className: 'sidebar-menu-folder' }, icon('chevronLeft')),
  );
  bus.on('HISTORY_CHANGE', () => {
    if (isDrawerOpen() && kind) showDrawerList(kind);
  });
  bus.on('SIDEBAR_MENU_FLOORS_CHANGE', () => {
    if (isDrawerOpen() && kind === 'sidebar-item-floors') showDrawerList(kind);
  });
  document.body.append(drawer);
  return drawer;
}
