// The dialog that makes a new floor: its name and size, each checked as it is typed; OK hands the
// floor over when every field is accepted.

import { CheckedFields } from '../components/checked-fields';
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
  const inputs = new CheckedFields<FloorFormField>(checkFloorField);
  for (const { field, labelKey, value, placeholder } of fields) {
    const { input, error } = inputs.add(field, value);
    input.placeholder = placeholder;
    const row = document.createElement('label');
    row.className = 'form-field';
    row.append(label(labelKey), input, error);
    body.append(row);
  }
  return showFormDialog(
    body,
    () => undefined,
    [
      { text: 'Cancel', callback: (dialog) => dialog.remove() },
      {
        text: 'OK',
        className: 'primary',
        callback: (dialog) => {
          if (!inputs.checkAll()) return;
          const floor = newFloor(inputs.value('name'), inputs.value('width'), inputs.value('height'));
          dialog.remove();
          onFloor(floor);
        },
      },
    ],
  );
}
