// The stage's context menu. Each entry is declared once, as a command: its label, when it is
// offered and what it runs; the menu shows the entries offered, in table order.

import type Konva from 'konva';
import type { MessageKey } from '../i18n/message-keys';
import { isEnabled, type Command } from '../shell/command-table';
import { label } from '../shell/dom';
import { menuDivider, menuItem, menuPanel, submenuRow } from '../shell/frame/menu';
import type { EditorStage } from './editor-stage';
import { MODEL_CATALOGUE } from './locator-models';
import { openCoveragePlanner } from './planner/plan-dialog';

/** What the entries run on the floor shown (the pointer tools provide it). */
export interface StageActions {
  addLocator(model: string): void;
  addPicture(): Promise<void>;
  addDimension(): void;
  openFloorDialog(): unknown;
  setOriginToCurrentPosition(): void;
}

export interface StageMenuContext {
  tools: StageActions;
  project: EditorStage;
  /** Whether a floor is shown; without one only a floor can be added. */
  floorShown: boolean;
  /** The picture under the pointer, which "Calibrate scale..." calibrates. */
  picture: Konva.Image | undefined;
}

interface StageMenuEntry extends Command<StageMenuContext> {
  label: MessageKey;
  /** A divider stands between the entry and the ones offered before it. */
  dividerBefore?: true;
  /** The panel the entry opens beside it; the panel's own entries run what they say. */
  submenu?: (context: StageMenuContext) => HTMLElement;
}

const onFloor = (context: StageMenuContext): boolean => context.floorShown;

function locatorModels(context: StageMenuContext): HTMLElement {
  const models = menuPanel();
  for (const model of MODEL_CATALOGUE) {
    const entry = menuItem({}, model);
    entry.addEventListener('click', () => context.tools.addLocator(model));
    models.append(entry);
  }
  return models;
}

export const STAGE_MENU: readonly StageMenuEntry[] = [
  { id: 'stage-add-locator', label: 'context-menu-add-locator', enabled: onFloor, submenu: locatorModels },
  { id: 'stage-add-picture', label: 'context-menu-add-picture', enabled: onFloor, run: (c) => void c.tools.addPicture() },
  { id: 'stage-add-dimension', label: 'context-menu-add-dimension', enabled: onFloor, run: (c) => c.tools.addDimension() },
  { id: 'stage-add-floor', label: 'context-menu-add-floor', run: (c) => c.tools.openFloorDialog() },
  {
    id: 'stage-set-origin',
    label: 'context-menu-set-origin-to-current-position',
    enabled: onFloor,
    dividerBefore: true,
    run: (c) => c.tools.setOriginToCurrentPosition(),
  },
  { id: 'stage-plan-coverage', label: 'Plan coverage...', enabled: onFloor, run: (c) => openCoveragePlanner(c.project) },
  {
    id: 'stage-calibrate',
    label: 'Calibrate scale...',
    enabled: (c) => c.floorShown && c.picture !== undefined,
    run: (c) => c.picture && c.project.calibration.start(c.picture),
  },
];

/** Opens the stage menu at window point `at`, in place of one still open. */
export function openStageMenu(context: StageMenuContext, at: { x: number; y: number }): void {
  document.querySelectorAll('kw-context-menu.stage-menu').forEach((m) => m.remove());
  const rows: HTMLElement[] = [];
  const runs: Array<(() => void) | undefined> = [];
  for (const entry of STAGE_MENU.filter((e) => isEnabled(e, context))) {
    if (entry.dividerBefore && rows.length > 0) {
      rows.push(menuDivider());
      runs.push(undefined);
    }
    rows.push(entry.submenu ? submenuRow(label(entry.label), entry.submenu(context)) : menuItem({ key: entry.label }));
    const run = entry.run;
    runs.push(run && (() => run(context)));
  }
  const menu = document.createElement('kw-context-menu');
  menu.classList.add('stage-menu');
  menu.style.zIndex = '10000';
  menu.append(...rows);
  document.body.append(menu);
  menu.show(at.x, at.y, (index) => runs[index]?.());
}
