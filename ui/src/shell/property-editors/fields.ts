// One item of the edit area: a label and the inline field it names. Typing marks a field whose
// text its form does not accept (class `error`), and a marked field commits nothing; the typed
// text stays until the editor is built again.

import type { KwEditable } from '../../components/kw-editable';
import type { MessageKey } from '../../i18n/message-keys';
import { h, label } from '../dom';
import { accepts, type FieldForm } from './forms';

/** A dictionary key, or plain text shown as written. */
export type FieldLabel = { key: MessageKey } | { text: string };

export interface FieldSpec {
  /** The field's id (the name of the value it edits). */
  id: string;
  label?: FieldLabel;
  type: 'text' | 'number';
  form: FieldForm;
  /** The text shown at first. */
  shown: string;
  /**
   * The value committed while the text is still the one shown (so that a look changes nothing);
   * without one, such a commit is dropped.
   */
  stored: string | number | undefined;
  commit(value: string | number): void;
}

export function labelOf(spec: FieldLabel): HTMLElement {
  return 'key' in spec ? label(spec.key, 'editable-label') : h('span', { className: 'editable-label' }, spec.text);
}

function selectAll(field: HTMLElement): void {
  field.focus();
  const range = document.createRange();
  range.selectNodeContents(field);
  const selection = window.getSelection();
  selection?.removeAllRanges();
  selection?.addRange(range);
}

export function fieldItem(spec: FieldSpec): HTMLElement {
  const field = document.createElement('kw-editable') as KwEditable;
  field.id = spec.id;
  if (spec.type === 'number') field.setAttribute('type', 'number');
  // Names come from files: text, never markup.
  field.textContent = spec.shown;
  field.addEventListener('input', () => field.classList.toggle('error', !accepts(spec.form, field.textContent ?? '')));
  field.addEventListener('change', (event) => {
    if (field.classList.contains('error')) return;
    const text = (field.textContent ?? '').trim();
    const value = text === spec.shown.trim() ? spec.stored : event.detail;
    if (value !== undefined) spec.commit(value);
  });
  const item = h('div', { className: 'titlebar-edit-item' });
  if (spec.label) {
    const caption = labelOf(spec.label);
    caption.addEventListener('click', () => selectAll(field));
    item.append(caption);
  }
  item.append(field);
  return item;
}
