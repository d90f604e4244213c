// The small shared state that the frame reads and writes and the pages consult: the device type,
// the scan-channel index, the title-bar mode, `EditState` and the heatmap switch.

import type { TitlebarMode } from './event-bus';

export type CursorMode = 'move' | 'select';
export type EditType = 'floor' | 'locator' | 'locators' | 'image' | 'images' | 'none';

/** What the pointer tools do and what the property editor shows. */
export interface EditState {
  /** "move": dragging the empty stage pans it; "select": it draws a selection band. */
  cursorMode: CursorMode;
  editType: EditType;
  /** Id of the element shown; several ids joined with "-". */
  editId: string;
}

export const editState: EditState = { cursorMode: 'move', editType: 'floor', editId: '' };

export type DeviceType = 'locators' | 'beacons';

let deviceType: DeviceType = 'locators';

export function getDeviceType(): DeviceType {
  return deviceType;
}

export function setDeviceType(type: DeviceType): void {
  deviceType = type;
}

/** Channels by scan-channel index; index 0 scans all channels. */
export const SCAN_CHANNELS = [0, 2401, 2402, 2426, 2480, 2481] as const;

let scanChannelIndex = 0;

export function getScanChannelIndex(): number {
  return scanChannelIndex;
}

export function setScanChannelIndex(index: number): void {
  if (!Number.isInteger(index) || index < 0 || index >= SCAN_CHANNELS.length) {
    throw new RangeError(`no scan channel at index ${index}`);
  }
  scanChannelIndex = index;
}

let titlebarMode: TitlebarMode = 'none';

/** The mode of the last `TITLEBAR_EDIT` ("none" before the first). */
export function getTitlebarMode(): TitlebarMode {
  return titlebarMode;
}

export function setTitlebarMode(mode: TitlebarMode): void {
  titlebarMode = mode;
}

/** True while a device page or the deployment page is in front. */
export function isAwayFromEditor(mode: TitlebarMode = titlebarMode): boolean {
  return mode === 'devices' || mode === 'deploy';
}

let heatmapEnabled = true;
const heatmapListeners: Array<(enabled: boolean) => void> = [];

export function isHeatmapEnabled(): boolean {
  return heatmapEnabled;
}

/** Switches the heatmap; its owner redraws through `onHeatmapSwitch`. */
export function setHeatmapEnabled(enabled: boolean): void {
  heatmapEnabled = enabled;
  for (const listener of [...heatmapListeners]) listener(enabled);
}

export function onHeatmapSwitch(listener: (enabled: boolean) => void): void {
  heatmapListeners.push(listener);
}
