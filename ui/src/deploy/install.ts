// Puts the deployment page into the window: built once at start-up behind the editor, brought to
// front by its sidebar item and sent back by any other. Its context reaches the open project
// through the `App` and the host through its wrappers.

import { openDialog } from '../host/dialog';
import { readFile, readProjectFile } from '../host/fs';
import type { App } from '../shell/app';
import { DeployPage, type DeployContext } from './deploy-page';

// The host's reader answers a plain byte array; narrow its type without copying 50 MB.
function ownBuffer(bytes: Uint8Array): Uint8Array<ArrayBuffer> {
  return bytes.buffer instanceof ArrayBuffer
    ? new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength)
    : new Uint8Array(bytes);
}

/** The page's view of the open project: saved first when it has no file or unsaved changes. */
export function projectDeployContext(app: App): DeployContext {
  return {
    document: () => app.project?.vtData,
    ensureSaved: async () => {
      const { project, history } = app;
      if (!project || !history) return false;
      const needSaveFirst = !project.filePath || history.dirty();
      return needSaveFirst ? history.save() : true;
    },
    save: async () => (await app.history?.save()) ?? false,
    savedFileReader: () => {
      const path = app.project?.filePath;
      return path ? () => readProjectFile(path) : undefined;
    },
    pickModel: async () => {
      const path = await openDialog({ filters: [{ name: 'GLB', extensions: ['glb'] }] });
      return path ? ownBuffer(await readFile(path)) : null;
    },
  };
}

export function buildDeployPage(app: App, context: DeployContext = projectDeployContext(app)): DeployPage {
  const page = new DeployPage(context);
  app.root.append(page.element);
  app.own(() => page.element.remove());
  app.bus.on('SIDEBAR_SELECT', (id) => {
    if (id !== 'sidebar-item-deploy') {
      page.hide();
      return;
    }
    page.show();
    app.bus.emit('TITLEBAR_EDIT', 'deploy');
  });
  return page;
}
