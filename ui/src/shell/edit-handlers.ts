// The listeners of the shortcut events that run the same actions as the application menu and the
// zoom buttons. Deleting the selection and applying property changes belong to the editor, which
// listens for `SHORTCUT_DELETE` and `TITLEBAR_EDIT_CHANGE` itself.

import { newProject, openProject, saveProject, saveProjectAs, zoomIn, zoomOut } from './actions';
import { bus } from './event-bus';

export function installEditHandlers(): void {
  bus.on('SHORTCUT_NEW', newProject);
  bus.on('SHORTCUT_OPEN', () => openProject());
  bus.on('SHORTCUT_SAVE', saveProject);
  bus.on('SHORTCUT_SAVE_AS', saveProjectAs);
  bus.on('SHORTCUT_ZOOM_IN', zoomIn);
  bus.on('SHORTCUT_ZOOM_OUT', zoomOut);
}
