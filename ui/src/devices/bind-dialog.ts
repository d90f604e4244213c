// "Bind to planned locator...": lists the open project's planned locators that have no MAC (the
// row's model first), each with its floor, name, model and position, shows the one chosen on a
// small plan of its floor and warns when its model is not the row's, and writes the row's MAC into
// the one chosen, as one history entry; a MAC
// bound elsewhere already moves. Names from the project file are shown as text. A new or opened
// project closes the dialog without change.

import { showFormDialog } from '../components/dialogs';
import type { KwModal } from '../components/kw-modal';
import type { ProjectDocument } from '../project/document';
import { label } from '../shell/dom';
import type { LocatorRow } from './locator-table';
import { bindingItems, type LocatorMacItem, PlanIndex, type PlannedLocator, plannedText } from './plan-binding';

/** The open project as the Devices page reaches it. */
export interface PlanAccess {
  /** The open project's document; none before start-up. */
  document(): ProjectDocument | undefined;
  /** Writes the items' MACs into the open project and records them as one history entry. */
  bind(items: LocatorMacItem[]): Promise<void>;
  /** Calls `listener` whenever the plan may have changed (an edit, undo, redo, another project). */
  onChange(listener: () => void): () => void;
}

const PREVIEW_WIDTH = 240;
const PREVIEW_HEIGHT = 150;

/** Where a planned locator is: "x 1.50, y 2.00, z 3.00 m" (metres, floor coordinates). */
export function positionText(document: ProjectDocument | undefined, locator: PlannedLocator): string {
  const position = planned(document, locator)?.locator.position;
  if (!position) return '';
  const f = (v: number): string => (Number.isFinite(v) ? v.toFixed(2) : '?');
  return `x ${f(position.x)}, y ${f(position.y)}, z ${f(position.z)} m`;
}

function planned(document: ProjectDocument | undefined, locator: PlannedLocator) {
  const floor = document?.floors.find((f) => f.id === locator.floorId);
  const found = floor?.locators?.[locator.index];
  return floor && found ? { floor, locator: found } : undefined;
}

/** The candidate's floor in small: the floor's outline, its locators, the candidate ringed. */
function drawPreview(canvas: HTMLCanvasElement, document: ProjectDocument | undefined, target: PlannedLocator | undefined): void {
  const context = canvas.getContext('2d');
  if (!context) return;
  context.clearRect(0, 0, canvas.width, canvas.height);
  const where = target && planned(document, target);
  if (!where) return;
  const { floor } = where;
  const margin = 10;
  const scale = Math.min((canvas.width - 2 * margin) / (floor.width || 1), (canvas.height - 2 * margin) / (floor.height || 1));
  const left = (canvas.width - floor.width * scale) / 2;
  const top = (canvas.height - floor.height * scale) / 2;
  const at = (x: number, y: number): [number, number] => [left + (x + floor.origin.x) * scale, top + (y + floor.origin.y) * scale];
  context.fillStyle = '#1b1c1e';
  context.strokeStyle = '#777';
  context.lineWidth = 1;
  context.fillRect(left, top, floor.width * scale, floor.height * scale);
  context.strokeRect(left + 0.5, top + 0.5, floor.width * scale - 1, floor.height * scale - 1);
  (floor.locators ?? []).forEach((locator, index) => {
    const [x, y] = at(locator.position.x, locator.position.y);
    const chosen = index === target.index;
    context.beginPath();
    context.arc(x, y, chosen ? 5 : 3, 0, 2 * Math.PI);
    context.fillStyle = chosen ? '#4b8dff' : '#888';
    context.fill();
    if (chosen) {
      context.beginPath();
      context.arc(x, y, 9, 0, 2 * Math.PI);
      context.strokeStyle = '#4b8dff';
      context.lineWidth = 2;
      context.stroke();
    }
  });
}

function body(index: PlanIndex, row: LocatorRow, document: ProjectDocument | undefined): HTMLElement {
  const box = window.document.createElement('div');
  box.className = 'device-dialog bind-dialog';
  const candidates = index.candidates(row.model);
  if (candidates.length === 0) {
    box.append(label('No planned locator without a MAC'));
    return box;
  }
  const bound = index.binding(row.mac).planned;
  if (bound.length > 0) {
    const note = window.document.createElement('div');
    note.className = 'bind-move';
    note.append(label('Moves the binding from'), ` ${bound.map(plannedText).join(', ')}`);
    box.append(note);
  }
  const list = window.document.createElement('select');
  list.className = 'form-control bind-candidates';
  list.size = Math.min(8, candidates.length);
  for (const [i, locator] of candidates.entries()) {
    const option = window.document.createElement('option');
    option.value = String(i);
    option.textContent = `${plannedText(locator)} (${locator.model}), ${positionText(document, locator)}`;
    option.title = option.textContent;
    list.append(option);
  }
  list.selectedIndex = 0;
  // The chosen locator on its floor, and a warning when its model is not the row's.
  const preview = window.document.createElement('canvas');
  preview.className = 'bind-preview';
  preview.width = PREVIEW_WIDTH;
  preview.height = PREVIEW_HEIGHT;
  const warning = window.document.createElement('div');
  warning.className = 'bind-model-warning';
  const show = (): void => {
    const target = candidates[list.selectedIndex];
    drawPreview(preview, document, target);
    const differs = target !== undefined && target.model !== row.model;
    warning.hidden = !differs;
    warning.replaceChildren(...(differs ? [label('bind-model-differs'), ` (${target.model} / ${row.model})`] : []));
  };
  list.addEventListener('change', show);
  show();
  box.append(label('Bind to planned locator...'), list, warning, preview);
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
  const dialog = showFormDialog(body(index, row, opened), () => undefined, [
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
