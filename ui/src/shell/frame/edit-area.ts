// The title bar's edit area and what the property editors plug into it: one editor per mode, the
// lock action and the order actions. Until an editor is given, its modes leave the area empty and
// the lock and order buttons do nothing.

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

let editors: Partial<TitlebarEditors> = {};
let lockAction: (() => void) | undefined;
let orderAction: ((direction: OrderDirection) => void) | undefined;
let area: HTMLElement | undefined;
let lockButton: HTMLElement | undefined;

export function setTitlebarEditors(value: Partial<TitlebarEditors>): void {
  editors = value;
}

export function getTitlebarEditors(): Partial<TitlebarEditors> {
  return editors;
}

/** The action of the lock button (replaced by each editor that offers it). */
export function setLockAction(action: (() => void) | undefined): void {
  lockAction = action;
}

/** The action of the four order buttons (replaced by each editor that offers them). */
export function setOrderAction(action: ((direction: OrderDirection) => void) | undefined): void {
  orderAction = action;
}

export function runLockAction(): void {
  lockAction?.();
}

export function runOrderAction(direction: OrderDirection): void {
  orderAction?.(direction);
}

/** Shows a closed padlock for a locked item, an open one otherwise. */
export function showLockState(locked: boolean): void {
  const box = lockButton?.querySelector('.icon-box');
  if (box) setIcon(box, locked ? 'lockClosed' : 'lockOpen');
  lockButton?.classList.toggle('locked', locked);
}

export function registerLockButton(button: HTMLElement): void {
  lockButton = button;
}

export function buildEditArea(): HTMLElement {
  area = h('div', { id: 'titlebar-edit-area', className: 'titlebar-edit-area' });
  return area;
}

export function editArea(): HTMLElement | undefined {
  return area;
}

export function clearEditArea(): void {
  area?.replaceChildren();
}
