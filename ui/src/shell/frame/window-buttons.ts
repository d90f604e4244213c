// The window-button box: close, minimise, maximise/restore. Closing asks about unsaved changes
// first (through the lifecycle, once it exists), whether the button or the window manager asked.

import { getHistory, getLifecycle } from '../../project/current';
import {
  closeWindow,
  interceptClose,
  isWindowMaximized,
  maximizeWindow,
  minimizeWindow,
  onCloseRequested,
  unmaximizeWindow,
} from '../../host/window';
import { h, icon, setIcon, suppressContextMenu } from '../dom';
import { bus } from '../event-bus';

let closeButton: HTMLButtonElement | undefined;
let closing = false;

/** Asks about unsaved changes and closes the window when the answer is to go ahead. */
export async function requestWindowClose(): Promise<void> {
  // A second request while the question is open would ask twice.
  if (closing) return;
  closing = true;
  try {
    const lifecycle = getLifecycle();
    const goAhead = lifecycle ? await lifecycle.confirmUnsavedChanges() : true;
    if (goAhead) await closeWindow();
  } catch (e) {
    console.error('closing the window failed', e);
  } finally {
    closing = false;
  }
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

function showDirty(dirty: boolean): void {
  if (!closeButton) return;
  closeButton.classList.toggle('dirty', dirty);
  const box = closeButton.querySelector('.icon-box');
  if (box) setIcon(box, dirty ? 'windowDirty' : 'windowClose');
}

export function buildWindowButtons(box: HTMLElement): void {
  box.className = 'titlebar-controls no-select';
  closeButton = h('button', { id: 'titlebar-controls-close' }, icon('windowClose'));
  const minimiseButton = h('button', { id: 'titlebar-controls-minimize' }, icon('windowMinimize'));
  const maximiseButton = h('button', { id: 'titlebar-controls-maximize' }, icon('windowMaximize'));
  box.replaceChildren(closeButton, minimiseButton, maximiseButton);
  suppressContextMenu(box);

  closeButton.addEventListener('click', () => void requestWindowClose());
  minimiseButton.addEventListener('click', minimise);
  maximiseButton.addEventListener('click', () => void toggleMaximised());

  bus.on('HISTORY_CHANGE', () => {
    const history = getHistory();
    if (history) showDirty(history.dirty());
  });

  onCloseRequested(() => void requestWindowClose());
  interceptClose(true).catch((e: unknown) => console.error('close requests cannot be intercepted', e));
}
