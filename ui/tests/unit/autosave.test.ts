// Unsaved work kept for recovery over a real history: when it is written (quiet time, bursts,
// closing), when it is not (nothing new since the last write, nothing unsaved), when the file is
// removed, and how failures are told.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Autosave, type AutosaveServices } from '../../src/project/autosave';
import { History } from '../../src/project/history';
import { FakeHooks, FakeServices, type FakeStage, fixtureStage } from './fake-stage';

let stage: FakeStage;
let history: History;
let autosave: Autosave;
/** What reached the recovery file, in order: written locator names, or "discard". */
let log: string[];
let failures: number;
let failWrites: boolean;

class AnnouncingHooks extends FakeHooks {
  override historyChange(): void {
    super.historyChange();
    autosave.changed();
  }
}

const services: AutosaveServices = {
  write: async (document, filePath) => {
    if (failWrites) throw new Error('disk full');
    log.push(`${document.floors[0]!.locators[0]!.name}@${filePath ?? 'none'}`);
  },
  discard: async () => {
    log.push('discard');
  },
  writeFailed: () => {
    failures += 1;
  },
};

/** Renames locator "a" as the property editor does, and pushes the item. */
function rename(name: string): void {
  const locator = stage.vtData.floors[0]!.locators[0]!;
  const prev = { floorId: 'f1', index: 0, name: locator.name };
  locator.name = name;
  history.push([{ type: 'locator', id: locator.id, data: { prev, curr: { ...prev, name } } }]);
}

/** Advances fake time and lets the writes it started finish. */
async function wait(ms: number): Promise<void> {
  await vi.advanceTimersByTimeAsync(ms);
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  stage = fixtureStage();
  history = new History(stage, new AnnouncingHooks(), new FakeServices());
  autosave = new Autosave(services, () => ({ project: stage, history }));
  log = [];
  failures = 0;
  failWrites = false;
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('when the work is written', () => {
  it('about 2 s after the last change, and not again while nothing changes', async () => {
    rename('one');
    await wait(200 + 1900);
    expect(log).toEqual([]);
    await wait(200);
    expect(log).toEqual(['one@none']);
    await wait(60_000);
    expect(log).toEqual(['one@none']);
  });

  it('at most once every 10 s while edits keep coming, then 2 s after the last', async () => {
    for (let i = 1; i <= 25; i += 1) {
      rename(`edit ${i}`);
      await wait(1000);
    }
    // Stored at 0.2 s, 1.2 s, ...: a write is due 10 s after the first change it has not written,
    // and takes the document as it is then.
    expect(log).toEqual(['edit 11@none', 'edit 21@none']);
    await wait(2000);
    expect(log).toEqual(['edit 11@none', 'edit 21@none', 'edit 25@none']);
  });

  it('at once when flushed, with an edit still in its coalescing window and the file path', async () => {
    stage.filePath = '/p/site.vt';
    rename('closing');
    await autosave.flush();
    expect(log).toEqual(['closing@/p/site.vt']);
    await wait(5000);
    expect(log).toEqual(['closing@/p/site.vt']);
  });

  it('never for an undo and redo that come back to what the file holds', async () => {
    rename('one');
    await wait(2200);
    rename('two');
    await wait(2200);
    await history.undo();
    await history.redo();
    await wait(5000);
    expect(log).toEqual(['one@none', 'two@none']);
  });
});

describe('when the file is removed', () => {
  it.each([
    ['the project is saved', async () => void (await history.saveAs())],
    ['the edits are undone back to the saved state', () => history.undo()],
  ])('once %s', async (_, clean) => {
    rename('one');
    await wait(2200);
    await clean();
    await wait(5000);
    expect(log).toEqual(['one@none', 'discard']);
    expect(history.dirty()).toBe(false);
  });

  it('never when nothing was written', async () => {
    rename('one');
    await wait(500);
    await history.undo();
    await wait(5000);
    expect(log).toEqual([]);
  });
});

describe('restored work', () => {
  it('is not written again until it changes, and counts as unsaved after undo', async () => {
    history.markUnsaved();
    autosave.adopted();
    autosave.changed();
    await wait(5000);
    expect(log).toEqual([]);
    rename('after');
    await wait(2200);
    await history.undo();
    await wait(2200);
    expect(log).toEqual(['after@none', 'L a@none']);
  });
});

describe('failures', () => {
  it('are told once until a write succeeds again', async () => {
    failWrites = true;
    rename('one');
    await wait(2200);
    rename('two');
    await wait(2200);
    expect(failures).toBe(1);
    failWrites = false;
    rename('three');
    await wait(2200);
    failWrites = true;
    rename('four');
    await wait(2200);
    expect(failures).toBe(2);
    expect(log).toEqual(['three@none']);
  });
});
