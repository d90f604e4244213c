// "Bind to planned locator...": lists the open project's planned locators that have no MAC (the
// row's model first) and writes the row's MAC into the one chosen, as one history entry; a MAC
// bound elsewhere already moves. Names from the project file are shown as text. A new or opened
// project closes the dialog without change.

import { showFormDialog } from '../components/dialogs';
import type { KwModal } from '../components/kw-modal';
import type { ProjectDocument } from '../project/document';
import { label } from '../shell/dom';
import type { LocatorRow } from './locator-table';
import { bindingItems, type LocatorMacItem, PlanIndex, plannedText } from './plan-binding';

/** The open project as the Devices page reaches it. */
export interface PlanAccess {
  /** The open project's document; none before start-up. */
  document(): ProjectDocument | undefined;
  /** Writes the items' MACs into the open project and records them as one history entry. */
  bind(items: LocatorMacItem[]): Promise<void>;
  /** Calls `listener` whenever the plan may have changed (an edit, undo, redo, another project). */
  onChange(listener: () => void): () => void;
}

function body(index: PlanIndex, row: LocatorRow): HTMLElement {
  const box = document.createElement('div');
  box.className = 'device-dialog bind-dialog';
  const candidates = index.candidates(row.model);
  if (candidates.length === 0) {
    box.append(label('No planned locator without a MAC'));
    return box;
  }
  const bound = index.binding(row.mac).planned;
  if (bound.length > 0) {
    const note = document.createElement('div');
    note.className = 'bind-move';
    note.append(label('Moves the binding from'), ` ${bound.map(plannedText).join(', ')}`);
    box.append(note);
  }
  const list = document.createElement('select');
  list.className = 'form-control bind-candidates';
  list.size = Math.min(8, candidates.length);
  for (const [i, locator] of candidates.entries()) {
    const option = document.createElement('option');
    option.value = String(i);
    option.textContent = `${plannedText(locator)} (${locator.model})`;
    list.append(option);
  }
  list.selectedIndex = 0;
  box.append(label('Bind to planned locator...'), list);
  return box;
}

/** Shows the dialog for one row. */
export function showBindDialog(plan: PlanAccess, row: LocatorRow): KwModal {
  const opened = plan.document();
  const index = new PlanIndex(opened);
  const candidates = index.candidates(row.model);
  let stopWatching = (): void => undefined;
  const close = (dialog: KwModal): void => {
    stopWatching();
    dialog.remove();
  };
  const dialog = showFormDialog(body(index, row), () => undefined, [
    { text: 'Cancel', callback: close },
    {
      text: 'OK',
      className: 'primary',
      callback: (d) => {
        const list = d.querySelector<HTMLSelectElement>('.bind-candidates');
        const target = list ? candidates[list.selectedIndex] : undefined;
        close(d);
        if (target && plan.document() === opened) {
          plan.bind(bindingItems(index, target, row.mac)).catch((e: unknown) => console.error(e));
        }
      },
    },
  ]);
  stopWatching = plan.onChange(() => {
    if (plan.document() !== opened) close(dialog);
  });
  return dialog;
}
