// How a project comes and goes: the project made at start-up, new, open (from the open dialog or a
// path) and the question asked before unsaved changes would be lost. Each replaces the open
// `Project` and its `History` together; saving belongs to the `History`.

import { DocumentParseError, type ProjectDocument, newProjectDocument, parseDocument } from './document';
import { type FailureDetail, History, type SaveServices } from './history';
import { documentLimitError, type OpenFailureReason } from './limits';
import type { HistoryHooks, StageProject } from './stage';

/** The open dialog's one filter. */
export const PROJECT_FILTER = { name: 'VT files', extensions: ['vt'] } as const;

/** What the lifecycle needs outside the page, beyond what saving needs. */
export interface LifecycleServices extends SaveServices {
  /** The project file's document text; rejects with the host's error. */
  openVt(path: string): Promise<string>;
  /** The system open dialog for one file; the chosen path, or null when cancelled. */
  openDialog(options: { defaultPath: string; filters: Array<{ name: string; extensions: string[] }> }): Promise<string | null>;
  /**
   * Shows the unsaved-changes question ("Cancel", "Discard", "Save"); "Save" runs `save`. True to go
   * ahead: "Discard", or "Save" when the save succeeded.
   */
  askUnsavedChanges(save: () => Promise<boolean>): Promise<boolean>;
}

export interface LifecycleOptions<P extends StageProject> {
  services: LifecycleServices;
  hooks: HistoryHooks;
  /** Makes the stage of a document; it shows no floor yet. */
  createProject(document: ProjectDocument, filePath: string | undefined): P;
  /**
   * Told whenever the open project or its history changes: none while one project is being
   * replaced by the next, the new project while its first floor is being shown, then both, before
   * `HISTORY_CHANGE` announces the new history.
   */
  opened?(project: P | undefined, history: History | undefined): void;
}

export class ProjectLifecycle<P extends StageProject = StageProject> {
  private current: { project: P; history: History } | undefined;

  constructor(private readonly options: LifecycleOptions<P>) {}

  /** The open project; none before start-up. */
  get project(): P | undefined {
    return this.current?.project;
  }

  /** The history of the open project; none before start-up. */
  get history(): History | undefined {
    return this.current?.history;
  }

  /**
   * Makes the project the application starts with, without asking: the project file at `path`
   * when there is one and it can be opened, else the new-project document's project, over which a
   * path that could not be opened is then reported.
   */
  async startUp(path?: string): Promise<void> {
    const read = path === undefined ? undefined : await this.read(path);
    if (path === undefined || read === undefined || 'failure' in read) {
      await this.replace(newProjectDocument(), undefined);
      // Reported without holding up the start: the page is started while the user reads it.
      if (read && 'failure' in read) void this.options.services.showFailure('Failed to open project', read.failure);
      return;
    }
    await this.opened(read.document, path);
  }

  /** True when a new project replaced the open one. */
  async newProject(): Promise<boolean> {
    if (!(await this.confirmUnsavedChanges())) return false;
    await this.replace(newProjectDocument(), undefined);
    return true;
  }

  /**
   * Opens the project file at `path`, or one chosen in the open dialog. A file that cannot be read
   * or holds no project document is reported and changes nothing. True when it was opened.
   */
  async openProject(path?: string): Promise<boolean> {
    const { services } = this.options;
    if (!(await this.confirmUnsavedChanges())) return false;
    const chosen =
      path ??
      (await services.openDialog({
        defaultPath: await services.inDocuments(),
        filters: [{ name: PROJECT_FILTER.name, extensions: [...PROJECT_FILTER.extensions] }],
      }));
    if (chosen === null) return false;
    const read = await this.read(chosen);
    if ('failure' in read) {
      await services.showFailure('Failed to open project', read.failure);
      return false;
    }
    await this.opened(read.document, chosen);
    return true;
  }

  /**
   * Shows a document restored from a recovery file as the open project, under the file path it had.
   * It counts as unsaved until it is saved, whatever is undone, and is not put in the recent list.
   * True when it replaced the open project.
   */
  async restore(document: ProjectDocument, filePath: string | undefined): Promise<boolean> {
    if (!(await this.confirmUnsavedChanges())) return false;
    await this.replace(document, filePath, true);
    return true;
  }

  /** True to go ahead with what would replace or close the project. */
  async confirmUnsavedChanges(): Promise<boolean> {
    const history = this.current?.history;
    // An edit still in its coalescing window is already in the document: it counts.
    history?.storePending();
    if (!history?.dirty()) return true;
    return this.options.services.askUnsavedChanges(() => history.save());
  }

  /**
   * The project document in the file at `path`, or why there is none to show: the file cannot be
   * read, holds no project, or has a floor the editor cannot draw. Nothing is opened half way.
   */
  private async read(path: string): Promise<{ document: ProjectDocument } | { failure: FailureDetail }> {
    try {
      const document = parseDocument(await this.options.services.openVt(path));
      const beyond = documentLimitError(document);
      return beyond ? { failure: { path, reason: beyond } } : { document };
    } catch (e) {
      console.error(`opening ${path} failed`, e);
      return { failure: { path, reason: openFailureReason(e) } };
    }
  }

  /** Shows the document read from `path` as the open project and puts the path first in the recent list. */
  private async opened(document: ProjectDocument, path: string): Promise<void> {
    await this.replace(document, path);
    try {
      await this.options.services.addRecent(path);
    } catch (e) {
      console.error('recent projects could not be updated', e);
    }
  }

  private async replace(document: ProjectDocument, filePath: string | undefined, unsaved = false): Promise<void> {
    if (this.current) {
      this.current.history.dispose();
      this.current.project.destroy();
      this.current = undefined;
      this.options.opened?.(undefined, undefined);
    }
    const project = this.options.createProject(document, filePath);
    this.options.opened?.(project, undefined);
    const first = document.floors[0];
    if (first) {
      try {
        await project.openFloor(first);
      } catch (e) {
        // The project is open even when its first floor cannot be drawn; the user can still pick
        // another floor, save or open something else.
        console.error('showing the first floor failed', e);
      }
    }
    const history = new History(project, this.options.hooks, this.options.services);
    if (unsaved) history.markUnsaved();
    this.current = { project, history };
    this.options.opened?.(project, history);
    this.options.hooks.historyChange();
  }
}

/** The host's errors that have a text of their own in every language. */
const HOST_REASONS: Record<string, OpenFailureReason> = {
  'Project file is too large': { key: 'Project file is too large' },
  'Unauthenticated aad.': { key: 'The file is damaged or was saved with another pass phrase' },
};

function openFailureReason(error: unknown): OpenFailureReason {
  if (error instanceof DocumentParseError) return { key: 'The file holds no project' };
  const text = error instanceof Error ? error.message : String(error);
  return HOST_REASONS[text] ?? { text };
}
