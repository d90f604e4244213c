// The window plug-in: the operations behind the frame's window buttons and drag region.
import { invoke, listen } from './bridge';

/** Closes the window (and so ends the program), whatever `interceptClose` says. */
export const closeWindow = (): Promise<null> => invoke('plugin:window|close');
export const minimizeWindow = (): Promise<null> => invoke('plugin:window|minimize');
export const maximizeWindow = (): Promise<null> => invoke('plugin:window|maximize');
export const unmaximizeWindow = (): Promise<null> => invoke('plugin:window|unmaximize');
export const isWindowMaximized = (): Promise<boolean> => invoke('plugin:window|is_maximized');
/** Moves the window with the pointer while the button stays down. */
export const startDraggingWindow = (): Promise<null> => invoke('plugin:window|start_dragging');

/**
 * While enabled, a close asked by the window manager arrives as "window-close-requested" instead
 * of closing the window.
 */
export const interceptClose = (enabled: boolean): Promise<null> =>
  invoke('plugin:window|intercept_close', { enabled });

/**
 * Calls `handler` for every close the window manager asks while closes are intercepted. Each
 * request is acknowledged first, before the handler may ask the user anything: a request left
 * unacknowledged for five seconds closes the window without the page.
 */
export function onCloseRequested(handler: () => void): () => void {
  return listen<{ id: number } | null>('window-close-requested', (e) => {
    if (e.payload) invoke('plugin:window|acknowledge_close', { id: e.payload.id }).catch((error: unknown) => console.error(error));
    handler();
  });
}

/** Tells the shell which project file the window shows (null for none), so a later start with it comes here. */
export const showProjectFile = (path: string | null): Promise<null> => invoke('plugin:window|show_project', { path });
