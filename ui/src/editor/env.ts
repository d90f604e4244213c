// What the editor needs from the rest of the page, handed in when a `Project` is made: the event
// bus, the shared edit state, the history to record into, localisation and the host's file access.

import type { MessageKey } from '../i18n/message-keys';
import type { HistoryItem } from '../project/history-items';
import type { BusEventName, BusEvents, Unsubscribe } from '../shell/event-bus';
import type { EditState, HeatmapView } from '../shell/state';

export type { HistoryItem };

export interface HistorySink {
  push(items: HistoryItem[]): void;
}

export interface EditorBus {
  emit<E extends BusEventName>(event: E, ...args: BusEvents[E]): void;
  on<E extends BusEventName>(event: E, listener: (...args: BusEvents[E]) => void): Unsubscribe;
}

export interface EditorEnv {
  bus: EditorBus;
  editState: EditState;
  /** The history of the open project; items are not recorded while there is none. */
  history(): HistorySink | undefined;
  /** The text of a message key in the current language. */
  t(key: MessageKey): string;
  /** Shows a message (by key) in a modal dialog. */
  showMessage(key: MessageKey): void;
  /** The system's file dialog for one picture; null when cancelled. */
  pickPictureFile(title: string, filterName: string, extensions: readonly string[]): Promise<string | null>;
  /** A file's bytes as base64 text. */
  readFileBase64(path: string): Promise<string>;
  /** Whether the coverage heatmap is switched on. */
  heatmapEnabled(): boolean;
  /** What the heatmap shows: coverage or one of the accuracy views. */
  heatmapView(): HeatmapView;
}
