// The edit history over a small document and a recording stage: coalescing, undo and redo of each
// kind of item, hidden floors, and the saved state.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Floor, Locator } from '../../src/project/document';
import { insertFloor, orderPicture, removeElement, removeFloor } from '../../src/project/document-edits';
import { locatorRecord } from '../../src/project/element-records';
import { History } from '../../src/project/history';
import type { HistoryItem, OrderDirection } from '../../src/project/history-items';
import { FakeHooks, FakeServices, type FakeStage, fixtureStage } from './fake-stage';

let stage: FakeStage;
let hooks: FakeHooks;
let files: FakeServices;
let history: History;

function floorOf(id: string): Floor {
  return stage.vtData.floors.find((f) => f.id === id)!;
}

function locatorOf(floorId: string, id: string): Locator {
  return floorOf(floorId).locators.find((l) => l.id === id)!;
}

const ids = (list: Array<{ id: string }>) => list.map((e) => e.id);

/** What a drag end does: write the position, then push the item. */
function dragLocator(floorId: string, id: string, x: number, y: number): void {
  const floor = floorOf(floorId);
  const locator = locatorOf(floorId, id);
  const index = floor.locators.indexOf(locator);
  const prev = { floorId, index, x: locator.position.x, y: locator.position.y };
  locator.position.x = x;
  locator.position.y = y;
  history.push([{ type: 'locator', id, data: { prev, curr: { floorId, index, x, y } } }]);
}

/** What delete does for selected locators, in selection order. */
function deleteLocators(floorId: string, selected: string[]): void {
  const floor = floorOf(floorId);
  const items: HistoryItem[] = selected.map((id) => {
    const l = locatorOf(floorId, id);
    const index = floor.locators.indexOf(l);
    const item: HistoryItem = { type: 'rm-locator', id, data: locatorRecord(l, { floorId, index }) };
    removeElement(floor, 'locators', id);
    stage.elementRemoved(floor, id, 'locators');
    return item;
  });
  history.push(items);
}

/** Pushes and lets the coalescing window close. */
function record(items: HistoryItem[]): void {
  history.push(items);
  vi.advanceTimersByTime(200);
}

beforeEach(() => {
  vi.useFakeTimers();
  stage = fixtureStage();
  hooks = new FakeHooks();
  files = new FakeServices();
  history = new History(stage, hooks, files);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('coalescing', () => {
  it('makes one entry of pushes less than 200 ms apart, however long the burst, and announces it once', () => {
    dragLocator('f1', 'a', 5, 5);
    vi.advanceTimersByTime(150);
    dragLocator('f1', 'b', 6, 6);
    vi.advanceTimersByTime(150);
    dragLocator('f1', 'c', 7, 7);
    vi.advanceTimersByTime(199);
    expect(history.items).toHaveLength(0);
    expect(history.canUndo()).toBe(false);
    vi.advanceTimersByTime(1);
    expect(history.items).toHaveLength(1);
    expect(history.items[0]!.map((i) => i.id)).toEqual(['a', 'b', 'c']);
    expect(history.index).toBe(0);
    expect(hooks.historyChanges).toBe(1);

    dragLocator('f1', 'a', 8, 8);
    vi.advanceTimersByTime(200);
    expect(history.items).toHaveLength(2);
  });

  it('drops the undone entries when the new entry is stored, not when it is pushed', async () => {
    record([{ type: 'add-constraint', id: 'a', data: { floorId: 'f1', constraint: [{ x: 0, y: 0 }, { x: 1, y: 0 }, { x: 0, y: 1 }] } }]);
    dragLocator('f1', 'b', 5, 5);
    vi.advanceTimersByTime(200);
    await history.undo();
    expect(history.canRedo()).toBe(true);

    dragLocator('f1', 'c', 9, 9);
    expect(history.items).toHaveLength(2);
    expect(history.canRedo()).toBe(true);
    vi.advanceTimersByTime(200);
    expect(history.items).toHaveLength(2);
    expect(history.items[1]![0]!.id).toBe('c');
    expect(history.canRedo()).toBe(false);
  });

  it('undoes an edit still in its window rather than the one before it', async () => {
    dragLocator('f1', 'a', 5, 5);
    vi.advanceTimersByTime(200);
    dragLocator('f1', 'a', 6, 6);
    await history.undo();
    expect(locatorOf('f1', 'a').position).toMatchObject({ x: 5, y: 5 });
    expect(history.index).toBe(0);
    vi.advanceTimersByTime(1000);
    expect(history.items).toHaveLength(2);
  });
});

describe('undo and redo', () => {
  it('restores both locators of two drags within 200 ms with one undo, and moves them again with one redo', async () => {
    dragLocator('f1', 'a', 5, 5);
    vi.advanceTimersByTime(100);
    dragLocator('f1', 'b', 6, 6);
    vi.advanceTimersByTime(200);

    await history.undo();
    expect(locatorOf('f1', 'a').position).toEqual({ x: 0, y: 0, z: 2 });
    expect(locatorOf('f1', 'b').position).toEqual({ x: 1, y: 1, z: 2 });
    expect(stage.callsOf('redrawLocator')).toEqual([
      ['redrawLocator', 'f1', 'b'],
      ['redrawLocator', 'f1', 'a'],
    ]);
    expect(history.canUndo()).toBe(false);

    await history.redo();
    expect(locatorOf('f1', 'a').position).toMatchObject({ x: 5, y: 5 });
    expect(locatorOf('f1', 'b').position).toMatchObject({ x: 6, y: 6 });
    expect(hooks.historyChanges).toBe(3);
  });

  it('puts back A and C of A, B, C in their places, and removes A and C again on redo, never B', async () => {
    deleteLocators('f1', ['a', 'c']);
    vi.advanceTimersByTime(200);
    expect(ids(floorOf('f1').locators)).toEqual(['b']);

    await history.undo();
    expect(ids(floorOf('f1').locators)).toEqual(['a', 'b', 'c']);
    expect(locatorOf('f1', 'c')).toMatchObject({ mac: '', locked: false, position: { x: 2, y: 2, z: 2 } });

    await history.redo();
    expect(ids(floorOf('f1').locators)).toEqual(['b']);
  });

  it('restores a deleted floor with its dimensions, as a copy the item keeps', async () => {
    const f2 = floorOf('f2');
    const item: HistoryItem = {
      type: 'rm-floor',
      id: 'f2',
      data: {
        index: 1, name: f2.name, width: 30, height: 20, originX: 10, originY: 10, defaultLocatorHeight: 3,
        defaultLocatorAnglesYaw: 0, defaultLocatorAnglesPitch: 0, defaultLocatorAnglesRoll: 0,
        locators: structuredClone(f2.locators), images: [], dimensions: structuredClone(f2.dimensions),
      },
    };
    removeFloor(stage.vtData, 'f2');
    await stage.floorRemoved('f2');
    record([item]);
    expect(ids(stage.vtData.floors)).toEqual(['f1', 'f3']);

    await history.undo();
    expect(ids(stage.vtData.floors)).toEqual(['f1', 'f2', 'f3']);
    expect(floorOf('f2')).toEqual(f2);
    expect(hooks.floorsChanges).toBe(1);

    // Editing the restored floor leaves the item's record as it was.
    floorOf('f2').dimensions[0]!.points[0] = 99;
    await history.redo();
    await history.undo();
    expect(floorOf('f2').dimensions[0]!.points[0]).toBe(1);
  });

  it('removes a floor added by the floor dialog on undo and adds it back, with missing lists empty, on redo', async () => {
    insertFloor(stage.vtData, { ...structuredClone(floorOf('f3')), id: 'f9' }, 0);
    record([{ type: 'add-floor', id: 'f9', data: { index: 0, name: 'new', width: 51, height: 20, originX: 25.5, originY: 10, defaultLocatorHeight: 3, defaultLocatorAnglesYaw: 0, defaultLocatorAnglesPitch: 0, defaultLocatorAnglesRoll: 0 } }]);
    await history.undo();
    expect(stage.callsOf('floorRemoved')).toEqual([['floorRemoved', 'f9']]);
    await history.redo();
    expect(stage.vtData.floors[0]).toEqual({
      id: 'f9', name: 'new', width: 51, height: 20, origin: { x: 25.5, y: 10 }, default_locator_height: 3,
      default_locator_angles: { yaw: 0, pitch: 0, roll: 0 }, locators: [], images: [], dimensions: [],
    });
  });

  it('ignores undo and redo while one is being applied', async () => {
    record([{ type: 'rm-image', id: 'p1', data: { floorId: 'f1', index: 1, name: 'P p1', dataUrl: 'data:,p1', x: 0, y: 0, width: 10, height: 10, scaleX: 1, scaleY: 1, rotation: 0, locked: false } }]);
    removeElement(floorOf('f1'), 'images', 'p1');
    let decoded!: () => void;
    stage.imageDecoded = new Promise((resolve) => (decoded = resolve));

    const undoing = history.undo();
    expect(history.busy).toBe(true);
    await history.undo();
    await history.redo();
    expect(history.index).toBe(0);
    decoded();
    await undoing;
    expect(history.busy).toBe(false);
    expect(history.index).toBe(-1);
    expect(ids(floorOf('f1').images)).toEqual(['p0', 'p1', 'p2', 'p3']);
  });

  it('skips an item of an unknown type and applies the rest of its entry', async () => {
    dragLocator('f1', 'a', 5, 5);
    history.push([{ type: 'rotate-floor', id: 'f1', data: {} } as unknown as HistoryItem]);
    vi.advanceTimersByTime(200);
    await history.undo();
    expect(locatorOf('f1', 'a').position.x).toBe(0);
    expect(history.index).toBe(-1);
  });

  it('applies the rest of an entry and clears busy when one item fails', async () => {
    dragLocator('f1', 'a', 5, 5);
    dragLocator('f1', 'b', 6, 6);
    vi.advanceTimersByTime(200);
    const redraw = stage.redrawLocator.bind(stage);
    stage.redrawLocator = (floor, l) => {
      if (l.id === 'b') throw new Error('no body');
      redraw(floor, l);
    };
    await history.undo();
    expect(locatorOf('f1', 'a').position.x).toBe(0);
    expect(history.busy).toBe(false);
    expect(history.index).toBe(-1);
  });
});

describe('applying values', () => {
  it.each([
    ['origin x', { originX: 12 }, (f: Floor) => f.origin.x, 12, true],
    ['width', { width: 40 }, (f: Floor) => f.width, 40, true],
    ['name only', { name: 'Ground' }, (f: Floor) => f.name, 'Ground', false],
    ['default yaw', { defaultLocatorAnglesYaw: 90 }, (f: Floor) => f.default_locator_angles.yaw, 90, false],
    ['default height', { defaultLocatorHeight: 4 }, (f: Floor) => f.default_locator_height, 4, false],
    ['an unchanged width', { width: 30 }, (f: Floor) => f.width, 30, false],
  ] as const)('sets the floor member of %s, redrawing the grid only when the extent changed', async (_, curr, read, value, grid) => {
    history.push([{ type: 'floor', id: 'f1', data: { prev: {}, curr } }]);
    vi.advanceTimersByTime(200);
    await history.undo();
    await history.redo();
    expect(read(floorOf('f1'))).toBe(value);
    expect(stage.callsOf('updateFloor').length > 0).toBe(grid);
  });

  it('restores a MAC, a model and a lock, and leaves members the values do not name', async () => {
    const a = locatorOf('f1', 'a');
    a.mac = 'AA:BB';
    a.model = 'KR220-L';
    a.locked = true;
    record([{ type: 'locator', id: 'a', data: { prev: { floorId: 'f1', index: 0, mac: '', model: 'KR120-S', locked: false }, curr: { floorId: 'f1', index: 0, mac: 'AA:BB', model: 'KR220-L', locked: true } } }]);
    await history.undo();
    expect(a).toMatchObject({ mac: '', model: 'KR120-S', locked: false, name: 'L a', position: { x: 0, y: 0, z: 2 } });
  });

  it('copies dimension points, so a later edit of the document leaves the item unchanged', async () => {
    const d1 = floorOf('f1').dimensions[0]!;
    d1.points = [1, 1, 6, 1];
    record([{ type: 'dimension', id: 'd1', data: { prev: { floorId: 'f1', index: 0, points: [0, 0, 5, 0] }, curr: { floorId: 'f1', index: 0, points: [1, 1, 6, 1] } } }]);
    await history.undo();
    d1.points[0] = 42;
    await history.redo();
    await history.undo();
    expect(d1.points).toEqual([0, 0, 5, 0]);
    expect(stage.callsOf('redrawDimension')).toHaveLength(3);
  });
});

describe('floors not shown', () => {
  it('changes a hidden floor and its drawing without switching floors', async () => {
    dragLocator('f2', 'h', 7, 7);
    record([{ type: 'rm-dimension', id: 'd2', data: { floorId: 'f2', index: 0, locked: false, points: [1, 1, 2, 2] } }]);
    removeElement(floorOf('f2'), 'dimensions', 'd2');
    await history.undo();
    await history.undo();
    expect(locatorOf('f2', 'h').position).toMatchObject({ x: 4, y: 4 });
    expect(ids(floorOf('f2').dimensions)).toEqual(['d2']);
    expect(stage.calls).toContainEqual(['redrawLocator', 'f2', 'h']);
    expect(stage.calls).toContainEqual(['dimensionAdded', 'f2', 'd2']);
    expect(stage.floor?.id).toBe('f1');
    expect(stage.callsOf('openFloor')).toEqual([]);
  });

  it('skips the elements of a floor never drawn, but still changes the floor itself', async () => {
    record([
      { type: 'locator', id: 'n', data: { prev: { floorId: 'f3', index: 0, x: 0 }, curr: { floorId: 'f3', index: 0, x: 3 } } },
      { type: 'floor', id: 'f3', data: { prev: { name: 'Floor f3' }, curr: { name: 'Attic' } } },
    ]);
    await history.undo();
    await history.redo();
    expect(locatorOf('f3', 'n').position.x).toBe(0);
    expect(floorOf('f3').name).toBe('Attic');
    expect(stage.callsOf('redrawLocator')).toEqual([]);
  });
});

describe('floor order', () => {
  it('puts a moved floor back on undo and moves it again on redo, telling the floor list each time', async () => {
    const floors = stage.vtData.floors;
    floors.push(floors.shift()!);
    record([{ type: 'order-floors', id: 'f1', data: { index: 0, to: 2 } }]);
    expect(history.dirty()).toBe(true);
    await history.undo();
    expect(ids(floors)).toEqual(['f1', 'f2', 'f3']);
    await history.redo();
    expect(ids(floors)).toEqual(['f2', 'f3', 'f1']);
    expect([hooks.floorsChanges, stage.floor?.id]).toEqual([2, 'f1']);
  });
});

describe('picture order', () => {
  // Each case: the index moved, the direction, the order after the move (as the order buttons do it).
  it.each<[number, OrderDirection, string]>([
    [0, 'top', 'p1 p2 p3 p0'],
    [1, 'top', 'p0 p2 p3 p1'],
    [3, 'top', 'p0 p1 p2 p3'],
    [1, 'up', 'p0 p2 p1 p3'],
    [2, 'down', 'p0 p2 p1 p3'],
    [2, 'bottom', 'p2 p0 p1 p3'],
    [0, 'bottom', 'p0 p1 p2 p3'],
  ])('puts the picture at %i moved %s back in its place and its node with it', async (index, direction, after) => {
    const f1 = floorOf('f1');
    const moved = f1.images[index]!.id;
    orderPicture(f1, index, direction);
    expect(ids(f1.images).join(' ')).toBe(after);
    record([{ type: 'order-images', id: moved, data: { floorId: 'f1', index, direction } }]);

    await history.undo();
    expect(ids(f1.images)).toEqual(['p0', 'p1', 'p2', 'p3']);
    expect(stage.callsOf('picturesReordered')).toEqual([['picturesReordered', 'f1']]);

    await history.redo();
    expect(ids(f1.images).join(' ')).toBe(after);
  });
});

describe('constraints', () => {
  it('takes vertices and whole constraints back and forth, redrawing polygon or heatmap', async () => {
    const c = locatorOf('f1', 'c');
    const square = [{ x: -3, y: -3 }, { x: -3, y: 3 }, { x: 3, y: 3 }, { x: 3, y: -3 }];
    c.constraint = structuredClone(square);
    record([{ type: 'add-constraint', id: 'c', data: { floorId: 'f1', constraint: structuredClone(square) } }]);
    c.constraint[1] = { x: -4, y: 3 };
    record([{ type: 'constraint-point', id: 'c', data: { prev: { floorId: 'f1', index: 1, x: -3, y: 3 }, curr: { floorId: 'f1', index: 1, x: -4, y: 3 } } }]);
    c.constraint.splice(2, 0, { x: 0, y: 4 });
    record([{ type: 'add-constraint-point', id: 'c', data: { floorId: 'f1', index: 2, x: 0, y: 4 } }]);
    c.constraint.splice(0, 1);
    record([{ type: 'rm-constraint-point', id: 'c', data: { floorId: 'f1', index: 0, x: -3, y: -3 } }]);
    const edited = structuredClone(c.constraint);

    await history.undo();
    await history.undo();
    await history.undo();
    expect(c.constraint).toEqual(square);
    await history.undo();
    expect(c.constraint).toBeUndefined();
    expect(hooks.heatmapRedraws).toBe(1);

    for (let i = 0; i < 4; i += 1) await history.redo();
    expect(c.constraint).toEqual(edited);
    expect(hooks.heatmapRedraws).toBe(2);
    expect(stage.callsOf('redrawConstraint')).toHaveLength(6);
  });
  it('brings a deleted locator back with its constraint and unknown members; older vertex edits then work again', async () => {
    const c = locatorOf('f1', 'c');
    c.constraint = [{ x: -3, y: -3 }, { x: -3, y: 3 }, { x: 3, y: 3 }];
    (c as unknown as Record<string, unknown>)['vendorNote'] = { shelf: 4 };
    const original = structuredClone(c);
    c.constraint[1] = { x: -4, y: 3 };
    record([{ type: 'constraint-point', id: 'c', data: { prev: { floorId: 'f1', index: 1, x: -3, y: 3 }, curr: { floorId: 'f1', index: 1, x: -4, y: 3 } } }]);
    const moved = structuredClone(c);
    deleteLocators('f1', ['c']);
    vi.advanceTimersByTime(200);

    await history.undo();
    expect(locatorOf('f1', 'c')).toEqual(moved);
    await history.undo();
    expect(locatorOf('f1', 'c')).toEqual(original);
    await history.redo();
    await history.redo();
    expect(floorOf('f1').locators.some((l) => l.id === 'c')).toBe(false);
  });
});

describe('the property editor', () => {
  it('shows an edited element again and empties when the element it shows is removed', async () => {
    hooks.shown = { editType: 'locator', editId: 'a' };
    dragLocator('f1', 'a', 5, 5);
    vi.advanceTimersByTime(200);
    await history.undo();
    expect(hooks.titlebarEdits).toEqual([['locator', locatorOf('f1', 'a')]]);

    deleteLocators('f1', ['a']);
    vi.advanceTimersByTime(200);
    await history.undo();
    await history.redo();
    expect(hooks.titlebarEdits.slice(1)).toEqual([['none']]);

    hooks.shown = { editType: 'floor', editId: 'f2' };
    record([{ type: 'floor', id: 'f2', data: { prev: { name: 'Floor f2' }, curr: { name: 'Upper' } } }]);
    floorOf('f2').name = 'Upper';
    await history.undo();
    // For a floor the property editor shows the floor shown.
    expect(hooks.titlebarEdits.slice(2)).toEqual([['floor', floorOf('f1')]]);
  });
});

describe('saved state', () => {
  it('is clean at creation, dirty after an edit, clean again when the edit is undone, dirty after redo', async () => {
    expect(history.dirty()).toBe(false);
    stage.filePath = '/p/site.vt';
    expect(await history.save()).toBe(true);
    dragLocator('f1', 'a', 5, 5);
    vi.advanceTimersByTime(200);
    expect(history.dirty()).toBe(true);
    await history.undo();
    expect(history.dirty()).toBe(false);
    await history.redo();
    expect(history.dirty()).toBe(true);
  });

  it('stays dirty when the saved entry is dropped by a new edit after undo', async () => {
    stage.filePath = '/p/site.vt';
    dragLocator('f1', 'a', 5, 5);
    vi.advanceTimersByTime(200);
    await history.save();
    await history.undo();
    dragLocator('f1', 'b', 6, 6);
    vi.advanceTimersByTime(200);
    expect(history.index).toBe(history.items.length - 1);
    expect(history.dirty()).toBe(true);
    await history.undo();
    expect(history.dirty()).toBe(true);
  });

  it('needs a save first without a file or with changes', async () => {
    expect(history.needSaveFirst()).toBe(true);
    stage.filePath = '/p/site.vt';
    expect(history.needSaveFirst()).toBe(false);
    record([{ type: 'floor', id: 'f1', data: { prev: {}, curr: {} } }]);
    expect(history.needSaveFirst()).toBe(true);
  });
});

describe('saving', () => {
  it('writes an edit made within 200 ms, and stays dirty when that edit is then undone', async () => {
    stage.filePath = '/p/site.vt';
    dragLocator('f1', 'a', 5, 5);
    vi.advanceTimersByTime(50);
    expect(await history.save()).toBe(true);
    expect(JSON.parse(files.written[0]!.data).floors[0].locators[0].position.x).toBe(5);
    expect(history.dirty()).toBe(false);
    vi.advanceTimersByTime(1000);
    expect(history.dirty()).toBe(false);

    await history.undo();
    expect(locatorOf('f1', 'a').position.x).toBe(0);
    expect(history.dirty()).toBe(true);
  });

  it('marks as saved what was written, not an edit stored while the file was being written', async () => {
    stage.filePath = '/p/site.vt';
    const saveVt = files.saveVt.bind(files);
    files.saveVt = async (path, document) => {
      await saveVt(path, document);
      record([{ type: 'floor', id: 'f1', data: { prev: { name: 'Floor f1' }, curr: { name: 'x' } } }]);
    };
    await history.save();
    expect(history.dirty()).toBe(true);
  });

  it.each([
    ['/home/u/Documents/site', '/home/u/Documents/site.vt'],
    ['/home/u/Documents/site.vt', '/home/u/Documents/site.vt'],
    ['/home/u/Documents/site.VT', '/home/u/Documents/site.VT.vt'],
  ])("saves as %s to %s, offering the project file's own name and folder", async (answer, written) => {
    stage.filePath = '/p/other.vt';
    files.answer = answer;
    expect(await history.saveAs()).toBe(true);
    expect(files.offered).toEqual(['/p/other.vt']);
    expect(files.written.map((w) => w.path)).toEqual([written]);
    expect(stage.filePath).toBe(written);
    expect(files.recent).toEqual([[written, '/p/other.vt']]);
    expect(hooks.historyChanges).toBe(1);
  });

  it('asks for a file when the project has none, and saves to its own file without asking', async () => {
    files.answer = null;
    expect(await history.save()).toBe(false);
    expect(files.offered).toEqual(['/home/u/Documents/Untitled Project.vt']);
    expect(files.written).toEqual([]);

    stage.filePath = '/p/site.vt';
    expect(await history.save()).toBe(true);
    expect(files.offered).toHaveLength(1);
    expect(files.recent).toEqual([['/p/site.vt', undefined]]);
    expect(JSON.parse(files.written[0]!.data)).toEqual(stage.vtData);
  });

  it('waits for an undo being applied and saves its result', async () => {
    stage.filePath = '/p/site.vt';
    record([{ type: 'rm-image', id: 'p1', data: { floorId: 'f1', index: 1, name: 'P p1', dataUrl: 'data:,p1', x: 0, y: 0 } }]);
    removeElement(floorOf('f1'), 'images', 'p1');
    let decoded!: () => void;
    stage.imageDecoded = new Promise((resolve) => (decoded = resolve));
    const undoing = history.undo();
    const saving = history.save();
    decoded();
    await undoing;
    expect(await saving).toBe(true);
    expect(JSON.parse(files.written[0]!.data).floors[0].images).toHaveLength(4);
    expect(history.dirty()).toBe(false);
  });

  it('reports a failed write and keeps the saved state and the file path', async () => {
    stage.filePath = '/p/site.vt';
    record([{ type: 'floor', id: 'f1', data: { prev: {}, curr: {} } }]);
    files.saveError = 'disk full';
    files.answer = '/p/new';
    expect(await history.saveAs()).toBe(false);
    expect(files.failures).toEqual(['Failed to save project']);
    expect(stage.filePath).toBe('/p/site.vt');
    expect(history.dirty()).toBe(true);
    expect(files.recent).toEqual([]);
    expect(hooks.historyChanges).toBe(1);
  });
});
