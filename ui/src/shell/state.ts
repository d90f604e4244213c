// The shapes of the small shared state that the `App` holds for the frame and the pages: the device
// type, the scan-channel index, the title-bar mode and `EditState`.

import type { CursorMode, TitlebarMode } from './event-bus';

export type { CursorMode, TitlebarMode };

export type EditType = 'floor' | 'locator' | 'locators' | 'image' | 'images' | 'none';

/** What the pointer tools do and what the property editor shows. */
export interface EditState {
  cursorMode: CursorMode;
  editType: EditType;
  /** Id of the element shown; several ids joined with "-". */
  editId: string;
}

export type DeviceType = 'locators' | 'beacons';

/** The radio channels a locator can scan, in MHz (the order the devices number them in). */
export const RADIO_CHANNELS = [2401, 2402, 2426, 2480, 2481] as const;

/** Channels by scan-channel index; index 0 scans all channels. */
export const SCAN_CHANNELS = [0, ...RADIO_CHANNELS] as const;

/** True for the modes of a device page or the deployment page in front. */
export function isAwayFromEditor(mode: TitlebarMode): boolean {
  return mode === 'devices' || mode === 'deploy';
}

/** What the heatmap shows: coverage, the predicted error, or the error with one locator failed. */
export const HEATMAP_VIEWS = ['coverage', 'accuracy', 'single-failure'] as const;

export type HeatmapView = (typeof HEATMAP_VIEWS)[number];
