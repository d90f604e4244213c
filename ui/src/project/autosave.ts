// Keeps the open project's unsaved work in this run's recovery file, so that a crash or a killed
// process costs at most a few seconds of it: written about 2 s after the last history change, at
// most once every 10 s while edits keep coming, and at once when asked (the window is closing);
// never when the file already holds what the project shows. Once nothing is unsaved any more
// (saved, or undone back to the saved state, or replaced by a new or opened project) the file is
// removed.

import type { ProjectDocument } from './document';
import type { History } from './history';
import type { StageProject } from './stage';

/** Quiet time after the last history change before the work is written. */
export const AUTOSAVE_QUIET_MS = 2000;
/** Longest time unwritten work waits while edits keep coming. */
export const AUTOSAVE_BURST_MS = 10000;

export interface AutosaveTiming {
  quietMs: number;
  burstMs: number;
}

/** Where the work goes: the host's recovery commands. */
export interface AutosaveServices {
  /** Replaces this run's recovery file with the document. */
  write(document: ProjectDocument, filePath: string | null): Promise<void>;
  /** Removes this run's recovery file. */
  discard(): Promise<void>;
  /** Told when writing fails, once until a write succeeds again. */
  writeFailed(error: unknown): void;
}

/** The open project and its history, as the autosave reads them. */
export interface AutosaveSubject {
  project: Pick<StageProject, 'vtData' | 'filePath'>;
  history: Pick<History, 'dirty' | 'items' | 'index' | 'storePending'>;
}

export class Autosave {
  /** What the recovery file holds: the entry applied when it was written (its history when none). */
  private written: object | undefined;
  private hasFile = false;
  private firstUnwritten: number | undefined;
  private timer: ReturnType<typeof setTimeout> | undefined;
  /** Writes and removals, one after the other. */
  private queue: Promise<void> = Promise.resolve();
  private failing = false;
  private disposed = false;

  constructor(
    private readonly services: AutosaveServices,
    private readonly current: () => AutosaveSubject | undefined,
    private readonly timing: AutosaveTiming = { quietMs: AUTOSAVE_QUIET_MS, burstMs: AUTOSAVE_BURST_MS },
  ) {}

  /** The open project or its history changed (`HISTORY_CHANGE`). */
  changed(): void {
    if (this.disposed) return;
    const subject = this.current();
    if (!subject || !subject.history.dirty()) {
      this.cancel();
      if (this.hasFile) {
        this.hasFile = false;
        this.written = undefined;
        void this.enqueue(() => this.services.discard());
      }
      return;
    }
    if (stateOf(subject) === this.written) {
      this.cancel();
      return;
    }
    const now = Date.now();
    this.firstUnwritten ??= now;
    const due = Math.min(now + this.timing.quietMs, this.firstUnwritten + this.timing.burstMs);
    clearTimeout(this.timer);
    this.timer = setTimeout(() => void this.flush(), Math.max(0, due - now));
  }

  /** Writes the unsaved work now, if the file lacks it; resolves once written (or failed). */
  flush(): Promise<void> {
    this.cancel();
    return this.enqueue(async () => {
      const subject = this.current();
      if (this.disposed || !subject) return;
      // An edit in its coalescing window is in the document already: it belongs to this write.
      subject.history.storePending();
      if (!subject.history.dirty()) return;
      const state = stateOf(subject);
      if (state === this.written) return;
      try {
        await this.services.write(subject.project.vtData, subject.project.filePath ?? null);
        this.written = state;
        this.hasFile = true;
        this.failing = false;
      } catch (e) {
        console.error('the unsaved work could not be written for recovery', e);
        if (!this.failing) this.services.writeFailed(e);
        this.failing = true;
      }
    });
  }

  /** The recovery file holds the open project as it is now: it was restored from that file. */
  adopted(): void {
    const subject = this.current();
    this.cancel();
    this.written = subject ? stateOf(subject) : undefined;
    this.hasFile = true;
  }

  /** Stops writing (the page goes away); what is under way finishes. */
  dispose(): void {
    this.disposed = true;
    this.cancel();
  }

  private cancel(): void {
    clearTimeout(this.timer);
    this.timer = undefined;
    this.firstUnwritten = undefined;
  }

  private enqueue(work: () => Promise<void>): Promise<void> {
    this.queue = this.queue.then(work).catch((e: unknown) => console.error('recovery file', e));
    return this.queue;
  }
}

/**
 * What the document is, as far as the history tells: the entry last applied, or the history
 * itself before any. Undo and redo come back to the same entry; a new edit makes a new one.
 */
function stateOf(subject: AutosaveSubject): object {
  const { history } = subject;
  return history.items[history.index] ?? history;
}
