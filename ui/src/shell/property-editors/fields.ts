// One item of the edit area: a label and the inline field it names. Typing marks a field whose
// text its form does not accept (class `error`) and shows why just below it; a marked field
// commits nothing, and the typed text stays until the editor is built again.

import type { KwEditable } from '../../components/kw-editable';
import type { MessageKey } from '../../i18n/message-keys';
import { h, label } from '../dom';
import { problemOf, type FieldForm } from './forms';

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
  const problem = h('div', { className: 'field-problem' });
  problem.hidden = true;
  field.addEventListener('input', () => {
    const key = problemOf(spec.form, field.textContent ?? '');
    field.classList.toggle('error', key !== '');
    problem.hidden = key === '';
    problem.replaceChildren(...(key ? [label(key)] : []));
    problem.dataset['key'] = key;
    // The edit area clips what leaves it: the reason stands in the window, under the field and
    // below the title bar.
    const box = field.getBoundingClientRect();
    const bar = field.closest('.titlebar')?.getBoundingClientRect().bottom ?? box.bottom;
    problem.style.left = `${Math.max(0, Math.min(box.left, window.innerWidth - problem.offsetWidth - 4))}px`;
    problem.style.top = `${Math.max(box.bottom, bar) + 4}px`;
  });
  // Undo and redo in a field take back and bring again what was typed since it got the focus. The
  // engine's own undo is not used: it also reaches edits of fields that are gone.
  let atFocus = spec.shown;
  let undone: string | undefined;
  const setText = (text: string): void => {
    field.textContent = text;
    window.getSelection()?.selectAllChildren(field);
    window.getSelection()?.collapseToEnd();
    field.dispatchEvent(new Event('input'));
  };
  field.addEventListener('focus', () => {
    atFocus = field.textContent ?? '';
    undone = undefined;
  });
  field.addEventListener('keydown', (event) => {
    if (!(event.ctrlKey || event.metaKey) || event.altKey || event.key.toLowerCase() !== 'z') return;
    event.preventDefault();
    const text = field.textContent ?? '';
    if (!event.shiftKey && text !== atFocus) {
      undone = text;
      setText(atFocus);
    } else if (event.shiftKey && undone !== undefined) {
      setText(undone);
      undone = undefined;
    }
  });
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
  item.append(field, problem);
  return item;
}
