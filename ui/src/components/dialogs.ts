// Modal dialogs built on `kw-modal`: a panel with a body and a row of buttons. Bodies are the
// program's own markup or nodes; text from outside goes in as a text node.

import type { KwModal } from './kw-modal';

export interface DialogButton {
  /** Dictionary key of the label. */
  text: string;
  className?: 'primary' | 'danger';
  /** Called with the dialog when the button is pressed; call its `remove` to close it. */
  callback?: (dialog: KwModal) => void;
}

/** The program's own markup (a template string) or a node. */
export type DialogBody = string | Node;

function buildDialog(body: DialogBody, boxClass: string): { dialog: KwModal; footer: HTMLElement } {
  const dialog = document.createElement('kw-modal');
  dialog.setAttribute('noaction', 'true');
  const box = document.createElement('div');
  box.className = `modal-box ${boxClass}`;
  const content = document.createElement('div');
  content.className = 'content';
  if (typeof body === 'string') content.innerHTML = body;
  else content.append(body);
  const footer = document.createElement('div');
  footer.className = 'footer';
  box.append(content, footer);
  dialog.append(box);
  return { dialog, footer };
}

function addButtons(footer: HTMLElement, buttons: readonly DialogButton[]): HTMLButtonElement[] {
  return buttons.map((description) => {
    const button = document.createElement('button');
    button.type = 'button';
    if (description.className) button.className = description.className;
    const label = document.createElement('kw-i18n');
    label.setAttribute('key', description.text);
    button.append(label);
    footer.append(button);
    return button;
  });
}

function wireButtons(
  dialog: KwModal,
  elements: readonly HTMLButtonElement[],
  buttons: readonly DialogButton[],
): void {
  elements.forEach((button, i) => {
    button.addEventListener('click', () => buttons[i]?.callback?.(dialog));
  });
}

/** Shows a 300 px wide modal message with one button per description, in order. */
export function showMessageDialog(body: DialogBody, buttons: readonly DialogButton[]): KwModal {
  const { dialog, footer } = buildDialog(body, 'message-dialog');
  wireButtons(dialog, addButtons(footer, buttons), buttons);
  document.body.append(dialog);
  return dialog;
}

/**
 * Shows a modal form. `setup` runs right after the dialog is in the page and before its buttons
 * are wired, so that the caller can find its inputs (and buttons) and attach validation.
 */
export function showFormDialog(
  body: DialogBody,
  setup: (dialog: KwModal) => void,
  buttons: readonly DialogButton[],
): KwModal {
  const { dialog, footer } = buildDialog(body, 'form-dialog');
  const elements = addButtons(footer, buttons);
  document.body.append(dialog);
  setup(dialog);
  wireButtons(dialog, elements, buttons);
  return dialog;
}
