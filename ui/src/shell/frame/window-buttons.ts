// The window-button box: close, minimise, maximise/restore. Closing asks about unsaved changes
// first (through the lifecycle, once it exists), whether the button or the window manager asked.

import {
  closeWindow,
  interceptClose,
  isWindowMaximized,
  maximizeWindow,
  minimizeWindow,
  onCloseRequested,
  unmaximizeWindow,
} from '../../host/window';
import type { App } from '../app';
import { h, icon, setIcon, suppressContextMenu } from '../dom';

/** Asks about unsaved changes and closes the window when the answer is to go ahead. */
async function requestWindowClose(app: App): Promise<void> {
  const lifecycle = app.lifecycle;
  const goAhead = lifecycle ? await lifecycle.confirmUnsavedChanges() : true;
  if (goAhead) await closeWindow();
}

/** Restores a maximised window, maximises any other. */
export async function toggleMaximised(): Promise<void> {
  try {
    if (await isWindowMaximized()) await unmaximizeWindow();
    else await maximizeWindow();
  } catch (e) {
    console.error('maximising the window failed', e);
  }
}

function minimise(): void {
  minimizeWindow().catch((e: unknown) => console.error('minimising the window failed', e));
}

export function buildWindowButtons(app: App, box: HTMLElement): void {
  box.className = 'titlebar-controls no-select';
  const closeButton = h('button', { id: 'titlebar-controls-close' }, icon('windowClose'));
  const minimiseButton = h('button', { id: 'titlebar-controls-minimize' }, icon('windowMinimize'));
  const maximiseButton = h('button', { id: 'titlebar-controls-maximize' }, icon('windowMaximize'));
  box.replaceChildren(closeButton, minimiseButton, maximiseButton);
  suppressContextMenu(box);

  let closing = false;
  const close = async (): Promise<void> => {
    // A second request while the question is open would ask twice.
    if (closing) return;
    closing = true;
    try {
      await requestWindowClose(app);
    } catch (e) {
      console.error('closing the window failed', e);
    } finally {
      closing = false;
    }
  };

  closeButton.addEventListener('click', () => void close());
  minimiseButton.addEventListener('click', minimise);
  maximiseButton.addEventListener('click', () => void toggleMaximised());

  app.bus.on('HISTORY_CHANGE', () => {
    const history = app.history;
    if (!history) return;
    const dirty = history.dirty();
    closeButton.classList.toggle('dirty', dirty);
    const iconBox = closeButton.querySelector('.icon-box');
    if (iconBox) setIcon(iconBox, dirty ? 'windowDirty' : 'windowClose');
  });

  app.own(onCloseRequested(() => void close()));
  interceptClose(true).catch((e: unknown) => console.error('close requests cannot be intercepted', e));
}
