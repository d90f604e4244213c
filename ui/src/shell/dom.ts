// Small builders for the frame's elements. Strings become text nodes; markup enters only through
// `icon` (the program's own drawings).

import type { MessageKey } from '../i18n/message-keys';
import { ICONS, type IconName } from './icons';

export interface ElementOptions {
  id?: string;
  className?: string;
  data?: Record<string, string>;
  attributes?: Record<string, string>;
}

export function h<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  options: ElementOptions = {},
  ...children: Array<Node | string>
): HTMLElementTagNameMap[K] {
  const element = document.createElement(tag);
  if (options.id) element.id = options.id;
  if (options.className) element.className = options.className;
  for (const [name, value] of Object.entries(options.data ?? {})) element.dataset[name] = value;
  for (const [name, value] of Object.entries(options.attributes ?? {})) element.setAttribute(name, value);
  if (element instanceof HTMLButtonElement) element.type = 'button';
  element.append(...children);
  return element;
}

/** A `kw-i18n` showing the text of `key`. */
export function label(key: MessageKey, className?: string): HTMLElementTagNameMap['kw-i18n'] {
  const element = document.createElement('kw-i18n');
  element.setAttribute('key', key);
  if (className) element.className = className;
  return element;
}

/** One of the frame's icons. */
export function icon(name: IconName, className = 'icon-box'): HTMLSpanElement {
  const box = document.createElement('span');
  box.className = className;
  box.innerHTML = ICONS[name];
  return box;
}

/** Replaces an icon box's drawing. */
export function setIcon(box: Element, name: IconName): void {
  box.innerHTML = ICONS[name];
}

/** Keeps the web view's own context menu off an element. */
export function suppressContextMenu(element: Element): void {
  element.addEventListener('contextmenu', (event) => event.preventDefault());
}
