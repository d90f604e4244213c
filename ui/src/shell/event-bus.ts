// The in-page publish/subscribe channel. Each event name maps to its argument list, so that a wrong
// emit or a listener of the wrong shape is a compile error. Emitting calls every listener of the
// name synchronously, in the order of registration; a listener that throws is reported and the
// others still run. Each `App` owns one bus.

import type { Dimension, Floor, Locator, Picture } from '../project/document';
import type { LocatorValues, OrderDirection } from '../project/history-items';
import type { MessageKey } from '../i18n/message-keys';

/** Ids of the sidebar items, top to bottom (each is also the message key of its label). */
export const SIDEBAR_ITEM_IDS = [
  'sidebar-item-floors',
  'sidebar-item-locators',
  'sidebar-item-images',
  'sidebar-item-dimensions',
  'sidebar-item-devices',
  'sidebar-item-deploy',
] as const;

export type SidebarItemId = (typeof SIDEBAR_ITEM_IDS)[number];

/** The sidebar items of the editor's four lists. */
export const EDITOR_ITEMS: ReadonlySet<SidebarItemId> = new Set([
  'sidebar-item-floors',
  'sidebar-item-locators',
  'sidebar-item-images',
  'sidebar-item-dimensions',
]);

/** "move": dragging the empty stage pans it; "select": it draws a selection band. */
export type CursorMode = 'move' | 'select';

/**
 * Arguments of `TITLEBAR_EDIT`: the title-bar mode, then what the property editor shows. The floor
 * is absent when the project has no floor to show.
 */
export type TitlebarEditArgs =
  | [mode: 'floor', floor: Floor | undefined]
  | [mode: 'locator', locator: Locator]
  | [mode: 'locators', locators: Locator[]]
  | [mode: 'image', picture: Picture]
  | [mode: 'images', pictures: Picture[]]
  | [mode: 'dimension', dimension: Dimension]
  | [mode: 'multiTypes' | 'none' | 'devices' | 'deploy'];

export type TitlebarMode = TitlebarEditArgs[0];

/** A floor edit: the floor's id and the fields that were committed. */
export interface FloorChange {
  id: string;
  name?: string;
  width?: number;
  height?: number;
  originX?: number;
  originY?: number;
  defaultLocatorHeight?: number;
  defaultLocatorAnglesYaw?: number;
  defaultLocatorAnglesPitch?: number;
  defaultLocatorAnglesRoll?: number;
}

/** A locator edit; `floorId` and `index` are filled in by the handler that applies it. */
export interface LocatorChange extends LocatorValues {
  floorId?: string;
  index?: number;
}

/** A picture edit; `width` and `height` are the shown size in metres. */
export interface PictureChange {
  floorId?: string;
  index?: number;
  name?: string;
  locked?: boolean;
  x?: number;
  y?: number;
  width?: number;
  height?: number;
  rotation?: number;
  scaleX?: number;
  scaleY?: number;
}

export type { OrderDirection };

/**
 * Arguments of `TITLEBAR_EDIT_CHANGE`: the kind, then the id (several ids joined with "-") and the
 * change.
 */
export type TitlebarEditChangeArgs =
  | [kind: 'floor', change: FloorChange]
  | [kind: 'locators', ids: string, change: LocatorChange]
  | [kind: 'images', ids: string, change: PictureChange]
  | [kind: 'order-images', id: string, change: { direction: OrderDirection }];

/** Shares (0..1) of the floor seen by at least 1, 2 and 3 locators. */
export interface CoverageShares {
  atLeast1: number;
  atLeast2: number;
  atLeast3: number;
}

/** The accuracy view's figures: the target T (metres) and the shares (0..1) of the floor with e ≤ T and e₁ ≤ T. */
export interface AccuracyShares {
  view: 'accuracy' | 'single-failure';
  target: number;
  withinTarget: number;
  withinTargetSingleFailure: number;
  /** The legend: each band's upper end in metres (none for the last) and its colour. */
  bands: ReadonlyArray<{ upTo: number | undefined; colour: string }>;
}

/** The predicted errors at a point, metres; null where there is no value. */
export interface ErrorsAtPoint {
  error: number | null;
  singleFailure: number | null;
}

/** Every event of the bus with its arguments. */
export interface BusEvents {
  LANG_CHANGE: [];
  STAGE_IN: [];
  /** Zoom factor, 1 = 100 %. */
  STAGE_CHANGE_ZOOM: [zoom: number];
  /** Pointer position in floor coordinates. */
  STAGE_CHANGE_MOUSE_POSITION: [position: { x: number; y: number }];
  CURSOR_MODE_CHANGE: [mode: CursorMode];
  HISTORY_CHANGE: [];
  SHORTCUT_UNDO: [];
  SHORTCUT_REDO: [];
  SHORTCUT_NEW: [];
  SHORTCUT_OPEN: [];
  SHORTCUT_SAVE: [];
  SHORTCUT_SAVE_AS: [];
  SHORTCUT_DELETE: [];
  SHORTCUT_ZOOM_IN: [];
  SHORTCUT_ZOOM_OUT: [];
  TITLEBAR_EDIT: TitlebarEditArgs;
  TITLEBAR_EDIT_CHANGE: TitlebarEditChangeArgs;
  TITLEBAR_DEVICE_MANAGEMENT_REFRESH: [];
  TITLEBAR_DEVICE_MANAGEMENT_SELECT_SCAN_CHANNEL: [];
  TITLEBAR_REFRESH_RECENT_PROJECTS: [];
  SIDEBAR_SELECT: [itemId: SidebarItemId];
  SIDEBAR_MENU_FLOORS_CHANGE: [];
  SIDEBAR_REFRESH_COUNTERS: [];
  /** The floor shown's coverage figures after a heatmap redraw; none while nothing is shown. */
  HEATMAP_FIGURES: [figures: CoverageShares | undefined];
  /** The locator rows bound to the plan, not in it, and planned MACs no row shows; none while the page is behind. */
  DEVICES_PLAN_COUNTS: [counts: { bound: number; notInPlan: number; unseen: number } | undefined];
  /**
   * The MACs (hex digits, lower case) of the locators that answered lately, and of those heard
   * since the last refresh that have gone silent.
   */
  DEVICES_ONLINE: [online: ReadonlySet<string>, offline: ReadonlySet<string>];
  /** "Export CSV..." of the device pages: the table in front goes to a file. */
  TITLEBAR_DEVICE_MANAGEMENT_EXPORT_CSV: [];
  /** The text typed in the device tables' filter field. */
  TITLEBAR_DEVICE_MANAGEMENT_FILTER: [text: string];
  /** "Retry failed" of the device pages: the last operation again, on the rows that failed. */
  TITLEBAR_DEVICE_MANAGEMENT_RETRY_FAILED: [];
  /** Events the host has dropped since it started because the page did not take them in time. */
  DEVICES_DROPPED: [count: number];
  /** A short notice for the status bar (a failure in the background); none clears it. */
  STATUS_NOTICE: [key: MessageKey | undefined];
  /** The floor shown's accuracy figures after a redraw of an accuracy view; none while no such view is shown. */
  ACCURACY_FIGURES: [figures: AccuracyShares | undefined];
  /** The errors under the pointer in an accuracy view; none off the floor or while no such view is shown. */
  ACCURACY_AT_POINTER: [errors: ErrorsAtPoint | undefined];
  /** "Project settings..." of the application menu. */
  PROJECT_SETTINGS_OPEN: [];
  /** "Export Report..." of the application menu. */
  REPORT_EXPORT: [];
  /** "Export Floor Image..." of the application menu. */
  FLOOR_IMAGE_EXPORT: [];
}

export type BusEventName = keyof BusEvents;
export type BusListener<E extends BusEventName> = (...args: BusEvents[E]) => void;

/** The function that takes a listener off again. */
export type Unsubscribe = () => void;

/** A typed publish/subscribe channel over a map of event names to argument lists. */
export class EventBus<Events extends { [K in keyof Events]: unknown[] }> {
  private readonly listeners: { [E in keyof Events]?: Array<(...args: Events[E]) => void> } = {};

  /** Adds a listener; the answer removes it (once, however often it is called). */
  on<E extends keyof Events>(event: E, listener: (...args: Events[E]) => void): Unsubscribe {
    // A wrapper of its own, so that the same function registered twice comes off once per call.
    const entry = (...args: Events[E]): void => listener(...args);
    (this.listeners[event] ??= []).push(entry);
    return () => {
      const list = this.listeners[event];
      const at = list?.indexOf(entry) ?? -1;
      if (list && at >= 0) list.splice(at, 1);
    };
  }

  /** Removes every listener of every name. */
  clear(): void {
    for (const name of Object.keys(this.listeners) as Array<keyof Events>) delete this.listeners[name];
  }

  emit<E extends keyof Events>(event: E, ...args: Events[E]): void {
    const list = this.listeners[event];
    if (!list) return;
    // A listener registered while the event is being delivered waits for the next emit; one
    // removed meanwhile is not called any more. One that fails is reported and the rest still run,
    // so that a fault in one page's listener cannot stop the history, the sidebar or the heatmap.
    for (const listener of [...list]) {
      if (!list.includes(listener)) continue;
      try {
        listener(...args);
      } catch (e) {
        console.error(`a listener of ${String(event)} failed`, e);
      }
    }
  }
}

/** The application's bus: every event of the frame and the pages. */
export type Bus = EventBus<BusEvents>;
