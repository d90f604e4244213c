// The title-bar mode switch: on every `TITLEBAR_EDIT` the title bar shows the tool groups and the
// editor of the new mode.

import type { App } from '../app';
import type { TitlebarEditArgs } from '../event-bus';
import { showDeviceType } from './tool-groups';

export interface ModeGroups {
  project: readonly HTMLElement[];
  devices: readonly HTMLElement[];
  order: HTMLElement;
  lock: HTMLElement;
  beaconTools: HTMLElement;
}

function show(elements: readonly HTMLElement[], visible: boolean): void {
  for (const element of elements) element.classList.toggle('hidden', !visible);
}

export function applyTitlebarMode(app: App, groups: ModeGroups, ...args: TitlebarEditArgs): void {
  app.setTitlebarMode(args[0]);
  const { project, devices, order, lock, beaconTools } = groups;
  const editArea = app.editArea;
  show([...project, ...devices, order, lock], false);

  switch (args[0]) {
    case 'floor':
      show(project, true);
      editArea.edit('floor', (editor, area) => editor(area, args[1]));
      break;
    case 'locator':
      show([...project, lock], true);
      editArea.edit('locator', (editor, area) => editor(area, args[1]));
      break;
    case 'locators':
      show([...project, lock], true);
      editArea.edit('locators', (editor, area) => editor(area, args[1]));
      break;
    case 'image':
      show([...project, order, lock], true);
      editArea.edit('image', (editor, area) => editor(area, args[1]));
      break;
    case 'images':
      show([...project, lock], true);
      editArea.edit('images', (editor, area) => editor(area, args[1]));
      break;
    case 'devices':
      showDeviceType(app);
      show([beaconTools], app.deviceType === 'beacons');
      show(devices, true);
      app.editState.editType = 'none';
      editArea.clear();
      break;
    case 'deploy':
      // The deployment page has no tools in the title bar: the editor's would act on a plan not shown.
      app.editState.editType = 'none';
      editArea.clear();
      break;
    default:
      show(project, true);
      editArea.clear();
  }
}
