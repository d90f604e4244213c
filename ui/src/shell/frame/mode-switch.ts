// The title-bar mode switch: on every `TITLEBAR_EDIT` the title bar shows the tool groups and the
// editor of the new mode.

import type { TitlebarEditArgs } from '../event-bus';
import { editState, getDeviceType, setTitlebarMode } from '../state';
import { clearEditArea, editArea, getTitlebarEditors } from './edit-area';
import { showDeviceType } from './tool-groups';

export interface ModeGroups {
  project: readonly HTMLElement[];
  devices: readonly HTMLElement[];
  order: HTMLElement;
  lock: HTMLElement;
  beaconTools: HTMLElement;
}

let groups: ModeGroups | undefined;

export function registerModeGroups(value: ModeGroups): void {
  groups = value;
}

function show(elements: readonly HTMLElement[], visible: boolean): void {
  for (const element of elements) element.classList.toggle('hidden', !visible);
}

/** Runs the editor of `mode` on the emptied edit area (or leaves it empty without one). */
function edit<M extends keyof ReturnType<typeof getTitlebarEditors>>(
  mode: M,
  run: (editor: NonNullable<ReturnType<typeof getTitlebarEditors>[M]>, area: HTMLElement) => void,
): void {
  clearEditArea();
  const editor = getTitlebarEditors()[mode];
  const area = editArea();
  if (editor && area) run(editor, area);
}

export function applyTitlebarMode(...args: TitlebarEditArgs): void {
  setTitlebarMode(args[0]);
  if (!groups) return;
  const { project, devices, order, lock, beaconTools } = groups;
  show([...project, ...devices, order, lock], false);

  switch (args[0]) {
    case 'floor':
      show(project, true);
      edit('floor', (editor, area) => editor(area, args[1]));
      break;
    case 'locator':
      show([...project, lock], true);
      edit('locator', (editor, area) => editor(area, args[1]));
      break;
    case 'locators':
      show([...project, lock], true);
      edit('locators', (editor, area) => editor(area, args[1]));
      break;
    case 'image':
      show([...project, order, lock], true);
      edit('image', (editor, area) => editor(area, args[1]));
      break;
    case 'images':
      show([...project, lock], true);
      edit('images', (editor, area) => editor(area, args[1]));
      break;
    case 'devices':
      showDeviceType();
      show([beaconTools], getDeviceType() === 'beacons');
      show(devices, true);
      editState.editType = 'none';
      clearEditArea();
      break;
    default:
      show(project, true);
      clearEditArea();
  }
}
