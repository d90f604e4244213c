// Start-up, new, open and the unsaved-changes question over a recording stage and fake host
// services.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { serializeDocument } from '../../src/project/document';
import { ProjectLifecycle } from '../../src/project/lifecycle';
import { FakeHooks, FakeServices, FakeStage, fixtureDocument } from './fake-stage';

let services: FakeServices;
let hooks: FakeHooks;
let stages: FakeStage[];
let lifecycle: ProjectLifecycle<FakeStage>;
/** What the application was told it holds, each time, with the history announcements so far. */
let held: Array<[project: FakeStage | undefined, history: boolean, announced: number]>;

const SITE = '/home/u/Documents/site.vt';

function project(): FakeStage {
  return lifecycle.project!;
}

/** Makes the open project dirty with one stored edit. */
function edit(): void {
  lifecycle.history!.push([{ type: 'floor', id: 'x', data: { prev: {}, curr: {} } }]);
  vi.advanceTimersByTime(200);
}

beforeEach(async () => {
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  services = new FakeServices();
  services.disk.set(SITE, serializeDocument(fixtureDocument()));
  hooks = new FakeHooks();
  lifecycle = makeLifecycle();
  await lifecycle.startUp();
});

function makeLifecycle(): ProjectLifecycle<FakeStage> {
  stages = [];
  held = [];
  return new ProjectLifecycle<FakeStage>({
    services,
    hooks,
    createProject: (document, filePath) => {
      const stage = new FakeStage(document, filePath);
      stages.push(stage);
      return stage;
    },
    opened: (p, history) => held.push([p, history !== undefined, hooks.historyChanges]),
  });
}

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('start-up and new project', () => {
  it('makes a never-saved project of the new-project document, shows its floor and announces the history', async () => {
    expect(project().filePath).toBeUndefined();
    expect(project().vtData.name).toBe('Untitled Project');
    expect(project().callsOf('openFloor')).toEqual([['openFloor', project().vtData.floors[0]!.id]]);
    expect(lifecycle.history!.dirty()).toBe(false);
    expect(hooks.historyChanges).toBe(1);

    expect(await lifecycle.newProject()).toBe(true);
    expect(stages).toHaveLength(2);
    expect(stages[0]!.destroyed).toBe(true);
    expect(lifecycle.history!.project).toBe(stages[1]);
    expect(hooks.historyChanges).toBe(2);
    expect(services.unsavedAsked).toBe(0);
    // The application never holds a destroyed project, and holds the new history before it is announced.
    expect(held).toEqual([
      [stages[0], false, 0],
      [stages[0], true, 0],
      [undefined, false, 1],
      [stages[1], false, 1],
      [stages[1], true, 1],
    ]);
  });

  it('starts with the project file given at start: its path, its first floor, first in the recent list', async () => {
    lifecycle = makeLifecycle();
    await lifecycle.startUp(SITE);
    expect(stages).toHaveLength(1);
    expect(project().filePath).toBe(SITE);
    expect(project().floor?.id).toBe('f1');
    expect(lifecycle.history!.dirty()).toBe(false);
    expect(services.recent).toEqual([[SITE, undefined]]);
    expect(services.failures).toEqual([]);
  });

  it.each([
    ['a missing file', undefined],
    ['a file that holds no project', '[1,2]'],
  ])('starts with a new project and reports %s given at start over it', async (_, text) => {
    if (text !== undefined) services.disk.set('/p/bad.vt', text);
    lifecycle = makeLifecycle();
    const shownOver: Array<string | undefined> = [];
    vi.spyOn(services, 'showFailure').mockImplementation(async () => {
      shownOver.push(lifecycle.history?.project.vtData.name);
    });
    await lifecycle.startUp('/p/bad.vt');
    expect(shownOver).toEqual(['Untitled Project']);
    expect(project().filePath).toBeUndefined();
    expect(services.unsavedAsked).toBe(0);
    expect(services.recent).toEqual([]);
  });

  it('asks about an edit still in the coalescing window, and the replaced history takes no more', async () => {
    const old = lifecycle.history!;
    old.push([{ type: 'floor', id: 'x', data: { prev: {}, curr: {} } }]);
    services.unsavedChoice = 'Discard';
    await lifecycle.newProject();
    expect(services.unsavedAsked).toBe(1);
    vi.advanceTimersByTime(1000);
    old.push([{ type: 'floor', id: 'y', data: { prev: {}, curr: {} } }]);
    vi.advanceTimersByTime(1000);
    expect(old.items.flat().map((item) => item.id)).toEqual(['x']);
    expect(lifecycle.history!.items).toEqual([]);
  });
});

describe('unsaved changes', () => {
  it.each([
    ['Cancel', undefined, false, 0],
    ['Discard', undefined, true, 0],
    ['Save', SITE, true, 1],
  ] as const)('with %s (file %s) goes ahead: %s', async (choice, filePath, goesAhead, writes) => {
    project().filePath = filePath;
    edit();
    services.unsavedChoice = choice;
    const before = project();
    expect(await lifecycle.newProject()).toBe(goesAhead);
    expect(services.unsavedAsked).toBe(1);
    expect(project() !== before).toBe(goesAhead);
    expect(services.written).toHaveLength(writes);
  });

  it.each([
    ['the save fails', 'disk full', SITE],
    ['the save dialog is cancelled', undefined, undefined],
  ])('keeps the project when "Save" is chosen and %s', async (_, saveError, filePath) => {
    project().filePath = filePath;
    edit();
    services.unsavedChoice = 'Save';
    services.saveError = saveError;
    services.answer = null;
    const before = project();
    expect(await lifecycle.openProject(SITE)).toBe(false);
    expect(project()).toBe(before);
    expect(lifecycle.history!.dirty()).toBe(true);
  });
});

describe('open project', () => {
  it('offers the documents folder with the VT filter, and does nothing when cancelled', async () => {
    const before = project();
    expect(await lifecycle.openProject()).toBe(false);
    expect(services.openOffered).toEqual([
      { defaultPath: '/home/u/Documents', filters: [{ name: 'VT files', extensions: ['vt'] }] },
    ]);
    expect(project()).toBe(before);
    expect(before.destroyed).toBe(false);
  });

  it('opens the chosen file with its path, shows its first floor and puts it first in the recent list', async () => {
    services.openAnswer = SITE;
    expect(await lifecycle.openProject()).toBe(true);
    expect(project().filePath).toBe(SITE);
    expect(project().floor?.id).toBe('f1');
    expect(services.recent).toEqual([[SITE, undefined]]);
    expect(lifecycle.history!.needSaveFirst()).toBe(false);

    // Members the editor does not know are written back unchanged.
    expect(await lifecycle.history!.save()).toBe(true);
    expect(services.written[0]!.data).toBe(services.disk.get(SITE));
  });

  it('opens a document without floors and shows none', async () => {
    services.disk.set('/p/empty.vt', '{"id":"e","name":"x","floors":[]}');
    expect(await lifecycle.openProject('/p/empty.vt')).toBe(true);
    expect(project().floor).toBeUndefined();
  });

  const floorOf = (width: unknown, height: unknown) =>
    JSON.stringify({ floors: [{ ...fixtureDocument().floors[0], id: 'ok' }, { ...fixtureDocument().floors[0], width, height }] });
  it.each([
    ['a missing file', undefined, { text: 'open_vt: /p/bad.vt: No such file or directory' }],
    ['text that is not JSON', 'PK\u0003\u0004', { key: 'The file holds no project' }],
    ['JSON that is not an object', '[1,2]', { key: 'The file holds no project' }],
    ['an object without floors', '{"floors":{}}', { key: 'The file holds no project' }],
    ['a floor of 10 km', floorOf(10_000, 20), { key: 'A floor is smaller than 1 m or larger than 2000 m' }],
    ['a floor of 0 m', floorOf(30, 0), { key: 'A floor is smaller than 1 m or larger than 2000 m' }],
    ['a floor whose width is text', floorOf('30', 20), { key: 'A floor is smaller than 1 m or larger than 2000 m' }],
  ])('reports %s with the file and the reason, and keeps the current project and the recent list', async (_, text, reason) => {
    if (text !== undefined) services.disk.set('/p/bad.vt', text);
    edit();
    services.unsavedChoice = 'Discard';
    const before = project();
    expect(await lifecycle.openProject('/p/bad.vt')).toBe(false);
    expect(services.failures).toEqual(['Failed to open project']);
    expect(services.failureDetails).toEqual([{ path: '/p/bad.vt', reason }]);
    expect(stages).toHaveLength(1);
    expect(project()).toBe(before);
    expect(before.destroyed).toBe(false);
    expect(lifecycle.history!.dirty()).toBe(true);
    expect(services.recent).toEqual([]);
  });
});

describe('restore', () => {
  it('shows the restored document under its file path, unsaved whatever is undone, and leaves the recent list', async () => {
    expect(await lifecycle.restore(fixtureDocument(), SITE)).toBe(true);
    expect(project().filePath).toBe(SITE);
    expect(project().floor?.id).toBe('f1');
    expect(lifecycle.history!.dirty()).toBe(true);
    edit();
    await lifecycle.history!.undo();
    expect(lifecycle.history!.dirty()).toBe(true);
    expect(services.recent).toEqual([]);
  });
});
