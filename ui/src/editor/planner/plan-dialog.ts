// "Plan coverage...": the dialog that asks for the area, model, height and target (k locators, or
// the accuracy target of the project's settings, optionally with any one locator failed), the rectangle
// dragged on the stage, the run with its progress bar and Cancel, and the proposal drawn faded
// with Apply (one history entry) or Discard (nothing left behind).

import Konva from 'konva';
import { CheckedFields } from '../../components/checked-fields';
import { showFormDialog, showMessageDialog } from '../../components/dialogs';
import type { KwModal } from '../../components/kw-modal';
import type { MessageKey } from '../../i18n/message-keys';
import type { Floor, Locator, PlanePoint } from '../../project/document';
import type { HistoryItem } from '../../project/history-items';
import { insertElement, removeElement } from '../../project/document-edits';
import { locatorRecord } from '../../project/element-records';
import { h, label } from '../../shell/dom';
import { accuracySettings } from '../../project/accuracy-settings';
import { formatCoordinate, formatShare } from '../../shell/frame/statusbar';
import { coverageBoundary, PIXELS_PER_METRE } from '../heatmap/boundary';
import { MODEL_CATALOGUE } from '../locator-models';
import type { EditorStage, FloorLayers } from '../editor-stage';
import { checkPlanField, plannedLocators, planRequest, replacedLocators, type PlanField, type PlanFormValues } from './plan-form';
import { PlanCancelled, startPlanner } from './planner-client';
import type { AccuracyPlanRequest } from './accuracy-planner';
import type { PlanRequest, PlanResult } from './planner';

type Plan = Extract<PlanResult, { kind: 'plan' }>;

/** The values the dialog starts with on a floor. */
function defaults(floor: Floor): PlanFormValues {
  return {
    area: 'floor', model: MODEL_CATALOGUE[0], height: String(floor.default_locator_height ?? 3), k: 2, share: '95', keepExisting: true,
    target: 'coverage', singleFailure: false,
  };
}

function field(key: MessageKey, control: HTMLElement, error?: HTMLElement): HTMLElement {
  return h('label', { className: 'form-field' }, label(key), control, ...(error ? [error] : []));
}

function select(name: string, options: ReadonlyArray<[value: string, text: Node | string]>, value: string): HTMLSelectElement {
  const element = h('select', { attributes: { name } }, ...options.map(([v, text]) => h('option', { attributes: { value: v } }, text)));
  element.value = value;
  return element;
}

/** Opens the dialog for the floor shown. */
export function openCoveragePlanner(project: EditorStage): void {
  const floor = project.floor;
  if (floor) showPlanForm(project, floor, defaults(floor));
}

function showPlanForm(project: EditorStage, floor: Floor, values: PlanFormValues): void {
  const area = select('area', [['floor', label('The whole floor')], ['rectangle', label('A rectangle dragged on the stage')]],
    values.area === 'floor' ? 'floor' : 'rectangle');
  const model = select('model', MODEL_CATALOGUE.map((m) => [m, m]), values.model);
  const k = select('k', [1, 2, 3].map((n) => [String(n), String(n)]), String(values.k));
  const target = select('target', [['coverage', label('plan-target-coverage')], ['accuracy', label('plan-target-accuracy')]], values.target ?? 'coverage');
  const singleFailure = h('input', { attributes: { name: 'single-failure', type: 'checkbox' } });
  singleFailure.checked = values.singleFailure ?? false;
  const settings = accuracySettings(project.vtData);
  const accuracyRows = h('div', { className: 'plan-accuracy' },
    h('label', { className: 'form-field checkbox' }, singleFailure, label('Hold it with any one locator failed')),
    h('div', { className: 'plan-accuracy-settings' }, label('plan-accuracy-settings'),
      `: T = ${formatCoordinate(settings.target)} m, σ = ${formatCoordinate(settings.angleError)}°, h = ${formatCoordinate(settings.tagHeight)} m`),
  );
  const kRow = field('At least this many locators', k);
  const showTarget = (): void => {
    const accuracy = target.value === 'accuracy';
    kRow.hidden = accuracy;
    accuracyRows.hidden = !accuracy;
  };
  showTarget();
  target.addEventListener('change', showTarget);
  const inputs = new CheckedFields<PlanField>(checkPlanField);
  const height = inputs.add('height', values.height);
  const share = inputs.add('share', values.share);
  const keep = h('input', { attributes: { name: 'existing', type: 'checkbox' } });
  keep.checked = values.keepExisting;
  const body = h('div', { className: 'plan-dialog' },
    field('Area to cover', area),
    field('Locator model', model),
    field('Mounting height (m)', height.input, height.error),
    field('Target', target),
    kRow,
    field('Over this share of the area (%)', share.input, share.error),
    accuracyRows,
    h('label', { className: 'form-field checkbox' }, keep, label('Existing locators count and stay')),
  );
  body.style.width = '320px';
  showFormDialog(body, () => undefined, [
    { text: 'Cancel', callback: (dialog) => dialog.remove() },
    {
      text: 'Plan',
      className: 'primary',
      callback: (dialog) => {
        if (!inputs.checkAll()) return;
        const chosen: PlanFormValues = {
          area: 'floor', model: model.value, height: height.input.value, k: Number(k.value), share: share.input.value, keepExisting: keep.checked,
          target: target.value === 'accuracy' ? 'accuracy' : 'coverage', singleFailure: singleFailure.checked,
        };
        dialog.remove();
        if (area.value === 'floor') {
          void runPlan(project, floor, chosen);
          return;
        }
        dragRectangle(project, (from, to) => void runPlan(project, floor, { ...chosen, area: { from, to } }));
      },
    },
  ]);
}

/**
 * Lets the user drag a rectangle on the floor shown; `done` gets its corners. A transparent sheet
 * over the stage takes the pointer meanwhile, so no element moves and the stage stays put; Escape
 * or a right-click gives up.
 */
function dragRectangle(project: EditorStage, done: (from: PlanePoint, to: PlanePoint) => void): void {
  const stage = project.stage;
  const layer = project.dragLayer;
  const draggable = stage.draggable();
  stage.draggable(false);
  const far = 1e6;
  const sheet = new Konva.Rect({ name: 'plan-area-sheet', x: -far, y: -far, width: 2 * far, height: 2 * far, fill: '#00000001' });
  const rect = new Konva.Rect({ name: 'plan-area', stroke: 'deepskyblue', strokeScaleEnabled: false, strokeWidth: 1.5, fill: '#00bfff22', visible: false, listening: false });
  layer.add(sheet, rect);
  layer.batchDraw();
  project.container.style.cursor = 'crosshair';
  let from: PlanePoint | undefined;
  const end = (): void => {
    window.removeEventListener('keydown', onKey, true);
    sheet.destroy();
    rect.destroy();
    layer.batchDraw();
    stage.draggable(draggable);
    project.container.style.cursor = '';
  };
  const onKey = (event: KeyboardEvent): void => {
    if (event.key === 'Escape') end();
  };
  window.addEventListener('keydown', onKey, true);
  sheet.on('mousedown', (event) => {
    event.cancelBubble = true;
    if (event.evt.button === 0) from = project.pointerFloorPosition();
  });
  sheet.on('mousemove', (event) => {
    event.cancelBubble = true;
    const to = project.pointerFloorPosition();
    if (!from || !to) return;
    rect.setAttrs({ x: Math.min(from.x, to.x), y: Math.min(from.y, to.y), width: Math.abs(to.x - from.x), height: Math.abs(to.y - from.y), visible: true });
    layer.batchDraw();
  });
  sheet.on('mouseup', (event) => {
    event.cancelBubble = true;
    if (event.evt.button !== 0 || !from) return;
    const to = project.pointerFloorPosition() ?? from;
    const start = from;
    end();
    done(start, to);
  });
  sheet.on('contextmenu', (event) => {
    event.cancelBubble = true;
    event.evt.preventDefault();
    end();
  });
}

async function runPlan(project: EditorStage, floor: Floor, values: PlanFormValues): Promise<void> {
  const request = planRequest(floor, values, accuracySettings(project.vtData));
  const progress = h('progress', { attributes: { max: '1', value: '0' } });
  const body = h('div', { className: 'plan-progress' }, label('Planning...'), progress);
  body.style.width = '300px';
  const run = startPlanner(request, (done) => (progress.value = done));
  const dialog = showMessageDialog(body, [{ text: 'Cancel', callback: (d) => { run.cancel(); d.remove(); } }]);
  dialog.classList.add('plan-running');
  let result: PlanResult;
  try {
    result = await run.result;
  } catch (e) {
    if (e instanceof PlanCancelled) return;
    dialog.remove();
    console.error('coverage planner:', e);
    showOutcome('The coverage plan failed');
    return;
  }
  dialog.remove();
  if (result.kind === 'too-small') showOutcome('The area is too small for one locator');
  else if (result.kind === 'unreachable') showOutcome('The target cannot be reached within 500 locators');
  else if (project.floor !== floor) return;
  else if (result.positions.length === 0) showOutcome('The target is already met: no locator is needed');
  else showProposal(project, floor, request, result, values);
}

function showOutcome(key: MessageKey): void {
  const dialog = showMessageDialog(h('div', { className: 'plan-outcome' }, label(key)), [{ text: 'OK', className: 'primary', callback: (d) => d.remove() }]);
  dialog.classList.add('plan-outcome-dialog');
}

/** The proposal drawn faded on the floor, with its count and figures; Apply or Discard. */
function showProposal(project: EditorStage, floor: Floor, request: PlanRequest | AccuracyPlanRequest, plan: Plan, values: PlanFormValues): void {
  const layers = project.layers.get(floor.id);
  if (!layers) return;
  const preview = drawPreview(layers, request, plan);
  const figures = [plan.shares.atLeast1, plan.shares.atLeast2, plan.shares.atLeast3];
  const body = h('div', { className: 'plan-proposal' },
    h('div', {}, label('Proposed locators'), ': ', h('span', { className: 'plan-count' }, String(plan.positions.length))),
    h('div', { className: 'plan-figures' }, label('Coverage'),
      ...figures.flatMap((share, i) => [` ≥${i + 1} `, h('span', { className: `plan-share-${i + 1}` }, formatShare(share))])),
  );
  if ('accuracy' in request) {
    const { accuracy } = request;
    body.append(h('div', { className: 'plan-accuracy-figure' },
      label(accuracy.singleFailure ? 'One locator failed' : 'Accuracy'), ` ≤ ${formatCoordinate(accuracy.error)} m `,
      h('span', { className: 'plan-accuracy-share' }, formatShare(plan.reached))));
  }
  const close = (dialog: KwModal): void => {
    preview.destroy();
    layers.layer.batchDraw();
    dialog.remove();
  };
  const dialog = showMessageDialog(body, [
    { text: 'plan-discard', callback: close },
    {
      text: 'plan-apply',
      className: 'primary',
      callback: (d) => {
        close(d);
        applyPlan(project, floor, plannedLocators(plan.positions, request.model, request.height), replacedLocators(floor, values));
      },
    },
  ]);
  // The faded proposal must stay visible behind the dialog.
  dialog.classList.add('plan-proposal-dialog');
}

function drawPreview(layers: FloorLayers, request: PlanRequest, plan: Plan): Konva.Group {
  const group = new Konva.Group({ name: 'plan-preview', opacity: 0.45, listening: false });
  for (const p of plan.positions) {
    const boundary = coverageBoundary({ model: request.model, position: { ...p, z: request.height }, angles: { yaw: 0, pitch: 0, roll: 0 } });
    const points = Array.from(boundary.points, (v) => v / PIXELS_PER_METRE);
    group.add(
      new Konva.Line({ points, closed: true, fill: '#00c85333', stroke: '#00c853', strokeWidth: 0.05 }),
      new Konva.Circle({ x: p.x, y: p.y, radius: 0.3, fill: '#2979ff', stroke: 'white', strokeWidth: 0.05 }),
    );
  }
  layers.layer.add(group);
  layers.layer.batchDraw();
  return group;
}

/** Puts the plan's locators in place of the replaced ones, as one history entry. */
function applyPlan(project: EditorStage, floor: Floor, locators: Locator[], replaced: readonly Locator[]): void {
  const items: HistoryItem[] = [];
  for (const gone of replaced) {
    const index = floor.locators.indexOf(gone);
    if (index < 0) continue;
    items.push({ type: 'rm-locator', id: gone.id, data: locatorRecord(gone, { floorId: floor.id, index }) });
    removeElement(floor, 'locators', gone.id);
    project.elementRemoved(floor, gone.id, 'locators');
  }
  const start = floor.locators.length;
  locators.forEach((locator, i) => {
    insertElement(floor, 'locators', locator, start + i);
    project.locatorAdded(floor, locator, start + i);
    items.push({ type: 'add-locator', id: locator.id, data: locatorRecord(locator, { floorId: floor.id, index: start + i }) });
  });
  project.push(items);
  project.redrawHeatmap();
}
