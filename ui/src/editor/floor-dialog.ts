// The dialog that makes a new floor: its name and size, each checked as it is typed; OK hands the
// floor over when every field is accepted.

import { showFormDialog } from '../components/dialogs';
import type { KwModal } from '../components/kw-modal';
import type { MessageKey } from '../i18n/message-keys';
import type { Floor } from '../project/document';
import { label } from '../shell/dom';
import { checkFloorField, newFloor, type FloorFormField } from './floor-form';

export function openFloorDialog(onFloor: (floor: Floor) => void): KwModal {
  const fields: Array<{ field: FloorFormField; labelKey: MessageKey; value: string; placeholder: string }> = [
    { field: 'name', labelKey: 'titlebar-edit-floor-name', value: 'new floor', placeholder: 'e.g. new floor' },
    { field: 'width', labelKey: 'titlebar-edit-width', value: '50', placeholder: 'e.g. 50' },
    { field: 'height', labelKey: 'titlebar-edit-height', value: '50', placeholder: 'e.g. 50' },
  ];
  const body = document.createElement('div');
  body.className = 'floor-dialog';
  body.style.width = '300px';
  const inputs = new Map<FloorFormField, { input: HTMLInputElement; error: HTMLElement }>();
  for (const { field, labelKey, value, placeholder } of fields) {
    const row = document.createElement('label');
    row.className = 'form-field';
    const input = document.createElement('input');
    input.name = field;
    input.value = value;
    input.placeholder = placeholder;
    const error = document.createElement('div');
    error.className = 'form-error';
    row.append(label(labelKey), input, error);
    body.append(row);
    inputs.set(field, { input, error });
  }
  const check = (field: FloorFormField): boolean => {
    const entry = inputs.get(field)!;
    const key = checkFloorField(field, entry.input.value);
    entry.error.replaceChildren(...(key ? [label(key)] : []));
    entry.error.dataset['key'] = key;
    return key === '';
  };
  return showFormDialog(
    body,
    () => {
      for (const field of inputs.keys()) inputs.get(field)!.input.addEventListener('input', () => check(field));
    },
    [
      { text: 'Cancel', callback: (dialog) => dialog.remove() },
      {
        text: 'OK',
        className: 'primary',
        callback: (dialog) => {
          const ok = [...inputs.keys()].map(check).every(Boolean);
          if (!ok) return;
          const value = (f: FloorFormField): string => inputs.get(f)!.input.value;
          const floor = newFloor(value('name'), value('width'), value('height'));
          dialog.remove();
          onFloor(floor);
        },
      },
    ],
  );
}
