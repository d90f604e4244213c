// The title bar's edit area and what the property editors plug into it: one editor per mode, the
// lock action and the order actions. Until an editor is given, its modes leave the area empty and
// the lock and order buttons do nothing. Each `App` holds one (`app.editArea`).

import type { Floor, Locator, Picture } from '../../project/document';
import type { OrderDirection } from '../event-bus';
import { h, setIcon } from '../dom';

/** Editors fill `area` (emptied before each call) with the fields of what is shown. */
export interface TitlebarEditors {
  floor(area: HTMLElement, floor: Floor | undefined): void;
  locator(area: HTMLElement, locator: Locator): void;
  locators(area: HTMLElement, locators: Locator[]): void;
  image(area: HTMLElement, picture: Picture): void;
  images(area: HTMLElement, pictures: Picture[]): void;
}

export class EditArea {
  private editors: Partial<TitlebarEditors> = {};
  private lockAction: (() => void) | undefined;
  private orderAction: ((direction: OrderDirection) => void) | undefined;
  private area: HTMLElement | undefined;
  private lockButton: HTMLElement | undefined;

  setTitlebarEditors(value: Partial<TitlebarEditors>): void {
    this.editors = value;
  }

  getTitlebarEditors(): Partial<TitlebarEditors> {
    return this.editors;
  }

  /** The action of the lock button (replaced by each editor that offers it). */
  setLockAction(action: (() => void) | undefined): void {
    this.lockAction = action;
  }

  /** The action of the four order buttons (replaced by each editor that offers them). */
  setOrderAction(action: ((direction: OrderDirection) => void) | undefined): void {
    this.orderAction = action;
  }

  runLockAction(): void {
    this.lockAction?.();
  }

  runOrderAction(direction: OrderDirection): void {
    this.orderAction?.(direction);
  }

  /** Shows a closed padlock for a locked item, an open one otherwise. */
  showLockState(locked: boolean): void {
    const box = this.lockButton?.querySelector('.icon-box');
    if (box) setIcon(box, locked ? 'lockClosed' : 'lockOpen');
    this.lockButton?.classList.toggle('locked', locked);
  }

  registerLockButton(button: HTMLElement): void {
    this.lockButton = button;
  }

  build(): HTMLElement {
    this.area = h('div', { id: 'titlebar-edit-area', className: 'titlebar-edit-area' });
    return this.area;
  }

  /** The area, once the title bar is built. */
  element(): HTMLElement | undefined {
    return this.area;
  }

  clear(): void {
    this.area?.replaceChildren();
  }

  /** Runs the editor of `mode` on the emptied area (or leaves it empty without one). */
  edit<M extends keyof TitlebarEditors>(mode: M, run: (editor: TitlebarEditors[M], area: HTMLElement) => void): void {
    this.clear();
    const editor = this.editors[mode];
    if (editor && this.area) run(editor, this.area);
  }
}
