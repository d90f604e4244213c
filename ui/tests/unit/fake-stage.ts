// A stage without a scene graph: it keeps a set of drawn floors and records every call so tests
// can see what was drawn where; the document's lists are changed by the code under test.

import type { CurrentProject } from '../../src/project/current';
import type { Dimension, Floor, Locator, Picture, ProjectDocument } from '../../src/project/document';
import { floorShownAfterRemoval, type ElementList } from '../../src/project/document-edits';
import type { FailureDetail } from '../../src/project/history';
import type { LifecycleServices } from '../../src/project/lifecycle';
import type { EditedElement, HistoryHooks, StageProject } from '../../src/project/stage';

export type StageCall = [operation: string, floorId: string, ...rest: unknown[]];

export class FakeStage implements StageProject, CurrentProject {
  filePath: string | undefined;
  floor: Floor | undefined;
  readonly layers = new Map<string, true>();
  readonly calls: StageCall[] = [];
  destroyed = false;
  /** Resolves `pictureAdded` when set; tests hold it open to see `busy`. */
  imageDecoded: Promise<void> = Promise.resolve();

  constructor(
    readonly vtData: ProjectDocument,
    filePath?: string,
  ) {
    this.filePath = filePath;
  }

  async openFloor(floor: Floor): Promise<void> {
    this.calls.push(['openFloor', floor.id]);
    this.floor = floor;
    this.layers.set(floor.id, true);
  }

  destroy(): void {
    this.destroyed = true;
  }

  async floorAdded(floor: Floor): Promise<void> {
    this.calls.push(['floorAdded', floor.id]);
    await this.openFloor(floor);
  }

  async floorRemoved(floorId: string, then?: string): Promise<void> {
    const wasShown = this.floor?.id === floorId;
    this.layers.delete(floorId);
    this.calls.push(['floorRemoved', floorId]);
    if (wasShown) {
      this.floor = undefined;
      const next = floorShownAfterRemoval(this.vtData, then);
      if (next) await this.openFloor(next);
    }
  }

  updateFloor(floor: Floor): void {
    this.calls.push(['updateFloor', floor.id]);
  }

  redrawLocator(floor: Floor, locator: Locator): void {
    this.calls.push(['redrawLocator', floor.id, locator.id]);
  }

  locatorAdded(floor: Floor, locator: Locator, index: number): void {
    this.calls.push(['locatorAdded', floor.id, locator.id, index]);
  }

  redrawImage(floor: Floor, picture: Picture): void {
    this.calls.push(['redrawImage', floor.id, picture.id]);
  }

  async pictureAdded(floor: Floor, picture: Picture, index: number): Promise<void> {
    this.calls.push(['pictureAdded', floor.id, picture.id, index]);
    await this.imageDecoded;
  }

  picturesReordered(floor: Floor): void {
    this.calls.push(['picturesReordered', floor.id]);
  }

  redrawDimension(floor: Floor, dimension: Dimension): void {
    this.calls.push(['redrawDimension', floor.id, dimension.id]);
  }

  dimensionAdded(floor: Floor, dimension: Dimension): void {
    this.calls.push(['dimensionAdded', floor.id, dimension.id]);
  }

  elementRemoved(floor: Floor, id: string, list: ElementList): void {
    this.calls.push(['elementRemoved', floor.id, id, list]);
  }

  redrawConstraint(floor: Floor, locator: Locator): void {
    this.calls.push(['redrawConstraint', floor.id, locator.id]);
  }

  centerStage(): void {
    this.calls.push(['centerStage', this.floor?.id ?? '']);
  }
  gotoXAxis(): void {
    this.calls.push(['gotoXAxis', this.floor?.id ?? '']);
  }
  gotoYAxis(): void {
    this.calls.push(['gotoYAxis', this.floor?.id ?? '']);
  }
  zoomIn(): void {
    this.calls.push(['zoomIn', this.floor?.id ?? '']);
  }
  zoomOut(): void {
    this.calls.push(['zoomOut', this.floor?.id ?? '']);
  }
  zoomTo(percent: number): void {
    this.calls.push(['zoomTo', this.floor?.id ?? '', percent]);
  }

  /** The calls of one operation. */
  callsOf(operation: string): StageCall[] {
    return this.calls.filter((c) => c[0] === operation);
  }
}

/** Hooks that count what the history announces; `editing` is what the property editor shows. */
export class FakeHooks implements HistoryHooks {
  historyChanges = 0;
  floorsChanges = 0;
  heatmapRedraws = 0;
  readonly titlebarEdits: EditedElement[] = [];
  editing = (): { editType: string; editId: string } => this.shown;
  shown = { editType: 'none', editId: '' };

  historyChange(): void {
    this.historyChanges += 1;
  }
  floorsChange(): void {
    this.floorsChanges += 1;
  }
  redrawHeatmap(): void {
    this.heatmapRedraws += 1;
  }
  titlebarEdit(...args: EditedElement): void {
    this.titlebarEdits.push(args);
  }
}

function locator(id: string, x: number, y: number): Locator {
  return {
    id,
    name: `L ${id}`,
    model: 'KR120-S',
    mac: '',
    locked: false,
    position: { x, y, z: 2 },
    angles: { yaw: 0, pitch: 0, roll: 0 },
  };
}

function picture(id: string): Picture {
  return { id, name: `P ${id}`, dataUrl: `data:,${id}`, x: 0, y: 0, width: 10, height: 10, scaleX: 0.02, scaleY: 0.02, rotation: 0 };
}

function floor(id: string, locators: Locator[], images: Picture[], dimensions: Dimension[]): Floor {
  return {
    id,
    name: `Floor ${id}`,
    width: 30,
    height: 20,
    origin: { x: 10, y: 10 },
    default_locator_height: 3,
    default_locator_angles: { yaw: 0, pitch: 0, roll: 0 },
    locators,
    images,
    dimensions,
  };
}

/**
 * Floor "f1" (shown) with locators a, b, c, pictures p0..p3 and dimension d1; floor "f2" (drawn,
 * hidden) with locator h and dimension d2; floor "f3" never drawn, with locator n.
 */
export function fixtureDocument(): ProjectDocument {
  return {
    id: 'project',
    name: 'Untitled Project',
    extra: { kept: true },
    floors: [
      floor(
        'f1',
        [locator('a', 0, 0), locator('b', 1, 1), locator('c', 2, 2)],
        ['p0', 'p1', 'p2', 'p3'].map(picture),
        [{ id: 'd1', name: '', points: [0, 0, 5, 0], locked: false }],
      ),
      floor('f2', [locator('h', 4, 4)], [], [{ id: 'd2', name: '', points: [1, 1, 2, 2], locked: false }]),
      floor('f3', [locator('n', 0, 0)], [], []),
    ],
  } as ProjectDocument;
}

/** The fixture with f1 shown and f2 drawn but hidden. */
export function fixtureStage(): FakeStage {
  const stage = new FakeStage(fixtureDocument());
  stage.layers.set('f2', true);
  stage.layers.set('f1', true);
  stage.floor = stage.vtData.floors[0];
  return stage;
}

/**
 * The host side of saving and opening: project files as texts by path, dialogs answered from
 * fields, and a record of what was written, offered and reported.
 */
export class FakeServices implements LifecycleServices {
  /** Files that `openVt` can read: path → document text. */
  readonly disk = new Map<string, string>();
  written: Array<{ path: string; data: string }> = [];
  recent: Array<[string, string | undefined]> = [];
  failures: string[] = [];
  failureDetails: FailureDetail[] = [];
  saveError: string | undefined;
  /** The save dialog's answer. */
  answer: string | null = '/home/u/Documents/site';
  offered: string[] = [];
  /** The open dialog's answer, and the options it was shown with. */
  openAnswer: string | null = null;
  openOffered: Array<{ defaultPath: string; filters: Array<{ name: string; extensions: string[] }> }> = [];
  /** The button pressed in the unsaved-changes question, and how often it was asked. */
  unsavedChoice: 'Cancel' | 'Discard' | 'Save' = 'Cancel';
  unsavedAsked = 0;

  async saveVt(path: string, document: ProjectDocument): Promise<void> {
    const data = JSON.stringify(document);
    if (this.saveError) throw this.saveError;
    this.written.push({ path, data });
    this.disk.set(path, data);
  }
  async saveDialog(defaultPath: string): Promise<string | null> {
    this.offered.push(defaultPath);
    return this.answer;
  }
  async inDocuments(fileName?: string): Promise<string> {
    return fileName === undefined ? '/home/u/Documents' : `/home/u/Documents/${fileName}`;
  }
  async addRecent(path: string, drop?: string): Promise<void> {
    this.recent.push([path, drop]);
  }
  async showFailure(message: string, detail?: FailureDetail): Promise<void> {
    this.failures.push(message);
    if (detail) this.failureDetails.push(detail);
  }
  async openVt(path: string): Promise<string> {
    const text = this.disk.get(path);
    if (text === undefined) throw `open_vt: ${path}: No such file or directory`;
    return text;
  }
  async openDialog(options: { defaultPath: string; filters: Array<{ name: string; extensions: string[] }> }): Promise<string | null> {
    this.openOffered.push(options);
    return this.openAnswer;
  }
  async askUnsavedChanges(save: () => Promise<boolean>): Promise<boolean> {
    this.unsavedAsked += 1;
    if (this.unsavedChoice === 'Cancel') return false;
    if (this.unsavedChoice === 'Discard') return true;
    return save();
  }
}
