import { defineKwCheckbox } from './kw-checkbox';
import { defineKwContextMenu } from './kw-context-menu';
import { defineKwDropdown } from './kw-dropdown';
import { defineKwEditable } from './kw-editable';
import { defineKwModal } from './kw-modal';
import { defineKwTable } from './kw-table';
import { defineKwToggle } from './kw-toggle';

/** Registers every element of this folder (names already taken are left alone). */
export function registerComponents(): void {
  defineKwDropdown();
  defineKwContextMenu();
  defineKwEditable();
  defineKwModal();
  defineKwToggle();
  defineKwCheckbox();
  defineKwTable();
}
