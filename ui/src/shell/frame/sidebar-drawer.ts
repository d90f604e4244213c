// The sidebar drawer: a panel that folds out right of the sidebar and shows one of the editor
// lists as cards. The cards of each list are drawn by the list's renderer, given by the property
// editors; the drawer itself owns folding, its kind and when it re-renders. Each `App` holds one
// (`app.drawer`).

import { EDITOR_ITEMS, type Bus, type SidebarItemId } from '../event-bus';
import { h, icon, suppressContextMenu } from '../dom';

/** Fills the (emptied) content with a list's cards. */
export type DrawerListRenderer = (content: HTMLElement) => void;

export class SidebarDrawer {
  private readonly renderers = new Map<SidebarItemId, DrawerListRenderer>();
  private drawer: HTMLElement | undefined;
  private content: HTMLElement | undefined;
  private titlebar: HTMLElement | undefined;
  private kind: SidebarItemId | undefined;

  setDrawerListRenderer(list: SidebarItemId, renderer: DrawerListRenderer): void {
    this.renderers.set(list, renderer);
  }

  /** The list the drawer was last asked to show (folding keeps it). */
  drawerKind(): SidebarItemId | undefined {
    return this.kind;
  }

  isOpen(): boolean {
    return this.drawer !== undefined && !this.drawer.classList.contains('folded');
  }

  private setOpen(open: boolean): void {
    this.drawer?.classList.toggle('folded', !open);
    this.titlebar?.classList.toggle('open', open);
  }

  fold(): void {
    this.setOpen(false);
  }

  /** Shows the list of `id` and unfolds; any other item empties and folds the drawer. */
  showList(id: SidebarItemId): void {
    this.kind = id;
    this.content?.replaceChildren();
    if (!EDITOR_ITEMS.has(id)) {
      this.setOpen(false);
      return;
    }
    if (this.content) this.renderers.get(id)?.(this.content);
    this.setOpen(true);
  }

  /** Makes the drawer's element; the title bar moves aside while the drawer is open. */
  build(bus: Bus, titlebar: HTMLElement | undefined): HTMLElement {
    this.titlebar = titlebar;
    this.content = h('div', { className: 'sidebar-menu-content' });
    suppressContextMenu(this.content);
    this.drawer = h(
      'aside',
      { className: 'sidebar-menu folded' },
      this.content,
      h('button', { id: 'sidebar-menu-folder', className: 'sidebar-menu-folder' }, icon('chevronLeft')),
    );
    bus.on('HISTORY_CHANGE', () => {
      if (this.isOpen() && this.kind) this.showList(this.kind);
    });
    bus.on('SIDEBAR_MENU_FLOORS_CHANGE', () => {
      if (this.isOpen() && this.kind === 'sidebar-item-floors') this.showList(this.kind);
    });
    return this.drawer;
  }
}
