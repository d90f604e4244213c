// Connects the sidebar's lists and the title bar's property editors to the editor's `Project`:
// what the cards do on the stage, the locator models the editors offer, and the handler that
// applies each committed change and records it in the history.

import { removeFloor } from '../project/document-edits';
import { applyEditChange } from '../project/edit-changes';
import type { Picture } from '../project/document';
import type { App } from '../shell/app';
import { installPropertyEditors } from '../shell/property-editors/editors';
import { installSidebarLists, type SidebarStage } from '../shell/sidebar-lists/lists';
import { MODEL_CATALOGUE } from './locator-models';
import { decodableDataUrl } from './picture-data';
import type { Project } from './project';

function pictureUrl(picture: Picture): string | undefined {
  // Only the picture's own bytes: a file may name any address, and a card must not fetch it.
  const url = typeof picture.dataUrl === 'string' ? decodableDataUrl(picture.dataUrl) : '';
  return /^data:image\//i.test(url) ? url : undefined;
}

function sidebarStage(project: Project): SidebarStage {
  return {
    get vtData() {
      return project.vtData;
    },
    get floor() {
      return project.floor;
    },
    openFloorById: (id) => project.openFloorById(id),
    gotoPosition: (x, y) => project.gotoPosition(x, y),
    rmFloor: async (id) => {
      if (removeFloor(project.vtData, id)) await project.floorRemoved(id);
    },
    selectElement: (id) => {
      const floor = project.floor;
      const layers = floor && project.layers.get(floor.id);
      const node = floor && project.findElement(floor.id, id);
      if (layers && node) layers.select([node]);
    },
    pictureUrl,
  };
}

export function installPropertyEditing(app: App, current: () => Project | undefined): void {
  installPropertyEditors(app, { models: MODEL_CATALOGUE, reselect: () => current()?.reselect() });
  installSidebarLists(app, () => {
    const project = current();
    return project && sidebarStage(project);
  });
  app.bus.on('TITLEBAR_EDIT_CHANGE', (...change) => {
    const project = current();
    if (project) project.push(applyEditChange(project, ...change));
  });
}
