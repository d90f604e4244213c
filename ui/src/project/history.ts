// The edit history of the open project. Callers change the document and the stage first and push
// items afterwards; items pushed less than 200 ms apart become one entry, undone and redone as a
// whole. The history also saves, because it records which entry the file holds.

import type { ProjectDocument } from './document';
import { type Direction, ItemApplier } from './history-apply';
import type { HistoryEntry, HistoryItem } from './history-items';
import type { OpenFailureReason } from './limits';
import type { HistoryHooks, StageProject } from './stage';

/** Items pushed within this many milliseconds of each other form one entry. */
export const COALESCE_MS = 200;

/** The default file name the save dialog offers, whatever the current path. */
export const DEFAULT_FILE_NAME = 'Untitled Project.vt';

// A saved index that no entry can have: the document differs from every file until it is saved.
const NEVER_SAVED = -2;

/** The texts of the dialogs that report a project file that could not be read or written. */
export type FailureMessage = 'Failed to open project' | 'Failed to save project';

/** The file a failure concerns and why it failed. */
export interface FailureDetail {
  path: string;
  reason: OpenFailureReason;
}

/** What saving needs outside the page: the host's file command, the save dialog, the recent list. */
export interface SaveServices {
  /** Writes the document (as its JSON text) to a project file; rejects with the host's error. */
  saveVt(path: string, document: ProjectDocument): Promise<void>;
  /** The system save dialog; the chosen path, or null when cancelled. */
  saveDialog(defaultPath: string): Promise<string | null>;
  /** The user's documents folder, or a file name joined to it. */
  inDocuments(fileName?: string): Promise<string>;
  /** Puts `path` first in the recent list, dropping `drop` when given. */
  addRecent(path: string, drop?: string): Promise<void>;
  /**
   * Shows a message dialog with this text, the file and the reason when given, and one "OK"
   * button; resolves when it is closed.
   */
  showFailure(message: FailureMessage, detail?: FailureDetail): Promise<void>;
}

export class History {
  /** Entries, oldest first. */
  readonly items: HistoryEntry[] = [];
  /** The last applied entry; -1 when none is. */
  index = -1;
  /** `index` when the file was last written. */
  savedIndex = -1;
  /** True while an undo or redo is being applied. */
  busy = false;
  /** Items of the coalescing window still open. */
  buffer: HistoryItem[] = [];
  private timer: ReturnType<typeof setTimeout> | undefined;
  private disposed = false;
  /** The undo or redo being applied; settled when none is. */
  private running: Promise<void> = Promise.resolve();
  private readonly applier: ItemApplier;

  constructor(
    readonly project: StageProject,
    private readonly hooks: HistoryHooks,
    private readonly files: SaveServices,
  ) {
    this.applier = new ItemApplier(project, hooks);
  }

  /** Records items already applied; nothing is applied here. */
  push(items: readonly HistoryItem[]): void {
    if (items.length === 0 || this.disposed) return;
    clearTimeout(this.timer);
    this.buffer.push(...items);
    this.timer = setTimeout(() => this.storePending(), COALESCE_MS);
  }

  /**
   * Stores the open coalescing window as one entry, dropping the entries that were undone. When the
   * dropped entries held the saved state, no entry describes the file any more.
   */
  storePending(): void {
    clearTimeout(this.timer);
    this.timer = undefined;
    if (this.buffer.length === 0) return;
    if (this.savedIndex > this.index) this.savedIndex = NEVER_SAVED;
    this.items.splice(this.index + 1);
    this.items.push(this.buffer);
    this.buffer = [];
    this.index += 1;
    this.hooks.historyChange();
  }

  canUndo(): boolean {
    return this.index >= 0;
  }

  canRedo(): boolean {
    return this.index < this.items.length - 1;
  }

  dirty(): boolean {
    return this.index !== this.savedIndex;
  }

  /** True when the project must be saved before its file can be used. */
  needSaveFirst(): boolean {
    return !this.project.filePath || this.dirty();
  }

  /** Counts as changed until saved, whatever is undone (a project restored from elsewhere). */
  markUnsaved(): void {
    this.savedIndex = NEVER_SAVED;
  }

  /** Undoes the last entry; an edit still in its coalescing window is stored first and undone. */
  async undo(): Promise<void> {
    if (this.busy) return;
    this.storePending();
    if (!this.canUndo()) return;
    const entry = this.items[this.index]!;
    await this.run(async () => {
      for (let i = entry.length - 1; i >= 0; i -= 1) await this.apply(entry[i]!, 'backward');
      this.index -= 1;
    });
  }

  async redo(): Promise<void> {
    if (this.busy) return;
    this.storePending();
    if (!this.canRedo()) return;
    await this.run(async () => {
      this.index += 1;
      for (const item of this.items[this.index]!) await this.apply(item, 'forward');
    });
  }

  /** Forgets the open coalescing window and ignores later pushes; for a history being replaced. */
  dispose(): void {
    this.disposed = true;
    clearTimeout(this.timer);
    this.timer = undefined;
    this.buffer = [];
  }

  /** Saves to the project's file, or asks for one when it has none. True if saved. */
  async save(): Promise<boolean> {
    const path = this.project.filePath;
    if (!path) return this.saveAs();
    return this.write(path, undefined);
  }

  /** Asks for a file, saves to it and makes it the project's file. True if saved. */
  async saveAs(): Promise<boolean> {
    const old = this.project.filePath;
    // The project's own file when it has one, so a copy starts from its name and folder.
    const chosen = await this.files.saveDialog(old ?? (await this.files.inDocuments(DEFAULT_FILE_NAME)));
    if (chosen === null) return false;
    return this.write(chosen.endsWith('.vt') ? chosen : `${chosen}.vt`, old);
  }

  private async write(path: string, drop: string | undefined): Promise<boolean> {
    // A document half way through an undo is no state the history can name.
    await this.running;
    // The file gets every edit made so far, so the entry holding the newest of them is stored
    // first: the saved index then describes exactly what the file holds.
    this.storePending();
    const index = this.index;
    try {
      await this.files.saveVt(path, this.project.vtData);
    } catch (e) {
      console.error('save failed', e);
      await this.files.showFailure('Failed to save project');
      return false;
    }
    this.project.filePath = path;
    this.savedIndex = index;
    this.hooks.historyChange();
    try {
      await this.files.addRecent(path, drop);
    } catch (e) {
      // The file is written; a recent list that could not be updated is not worth a dialog.
      console.error('recent projects could not be updated', e);
    }
    return true;
  }

  private run(work: () => Promise<void>): Promise<void> {
    this.busy = true;
    this.running = (async () => {
      try {
        await work();
        this.hooks.historyChange();
      } finally {
        this.busy = false;
      }
    })();
    return this.running;
  }

  // One item that cannot be applied must not leave the history stuck or the rest of its entry
  // unapplied.
  private async apply(item: HistoryItem, direction: Direction): Promise<void> {
    try {
      await this.applier.apply(item, direction);
    } catch (e) {
      console.error(`${direction} ${item.type} failed`, e);
    }
  }
}
