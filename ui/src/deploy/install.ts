// Puts the deployment page into the window: built once at start-up behind the editor, brought to
// front by its sidebar item and sent back by any other. The context reaches the open project and
// the host.

import { openDialog } from '../host/dialog';
import { readFile } from '../host/fs';
import { getHistory, getProject } from '../project/current';
import { bus } from '../shell/event-bus';
import { DeployPage, type DeployContext } from './deploy-page';

// The host's reader answers a plain byte array; narrow its type without copying 50 MB.
function ownBuffer(bytes: Uint8Array): Uint8Array<ArrayBuffer> {
  return bytes.buffer instanceof ArrayBuffer
    ? new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength)
    : new Uint8Array(bytes);
}

/** The page's view of the open project: saved first when it has no file or unsaved changes. */
export function projectDeployContext(): DeployContext {
  return {
    document: () => getProject()?.vtData,
    ensureSaved: async () => {
      const project = getProject();
      const history = getHistory();
      if (!project || !history) return false;
      const needSaveFirst = !project.filePath || history.dirty();
      return needSaveFirst ? history.save() : true;
    },
    save: async () => (await getHistory()?.save()) ?? false,
    savedFileReader: () => {
      const path = getProject()?.filePath;
      return path ? async () => ownBuffer(await readFile(path)) : undefined;
    },
    pickModel: async () => {
      const path = await openDialog({ filters: [{ name: 'GLB', extensions: ['glb'] }] });
      return path ? ownBuffer(await readFile(path)) : null;
    },
  };
}

export function installDeployPage(context: DeployContext = projectDeployContext()): DeployPage {
  const page = new DeployPage(context);
  document.body.append(page.element);
  bus.on('SIDEBAR_SELECT', (id) => {
    if (id !== 'sidebar-item-deploy') {
      page.hide();
      return;
    }
    page.show();
    bus.emit('TITLEBAR_EDIT', 'deploy');
  });
  return page;
}
