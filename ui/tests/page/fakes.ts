// Fake `Project`, `History` and lifecycle objects put into the harness page. They record what the
// frame asks of them in `window.__calls`; their state is changed through `window.__fakes`.

import type { Page } from 'playwright-core';

export interface FakeState {
  canUndo: boolean;
  canRedo: boolean;
  dirty: boolean;
  /** The lifecycle's answer to the unsaved-changes question. */
  confirm: boolean;
  floors: number;
  locators: number;
  images: number;
  dimensions: number;
}

export type FakesWindow = Window & { __calls: string[]; __fakes: FakeState };

/** Installs the fakes that are named (all three by default). */
export async function installFakes(
  page: Page,
  which: { project?: boolean; history?: boolean; lifecycle?: boolean } = {},
  state: Partial<FakeState> = {},
): Promise<void> {
  await page.evaluate(
    ({ which, state }) => {
      type W = Window & {
        __calls: string[];
        __fakes: Record<string, boolean | number>;
        __vantor: { app: { project: unknown; history: unknown; lifecycle: unknown } };
      };
      const w = window as unknown as W;
      const calls: string[] = (w.__calls = []);
      const s = (w.__fakes = {
        canUndo: false,
        canRedo: false,
        dirty: false,
        confirm: true,
        floors: 1,
        locators: 4,
        images: 0,
        dimensions: 1,
        ...state,
      });
      const record =
        (name: string) =>
        (...args: unknown[]) => {
          calls.push(args.length ? `${name}(${args.map((a) => JSON.stringify(a)).join(',')})` : name);
        };
      const list = (n: number) => Array.from({ length: n }, (_, i) => ({ id: String(i) }));
      if (which.project !== false) {
        w.__vantor.app.project = {
          get vtData() {
            return { id: 'p', name: 'P', floors: list(Number(s['floors'])) };
          },
          get floor() {
            return Number(s['floors']) === 0
              ? undefined
              : {
                  id: 'f',
                  name: 'F',
                  locators: list(Number(s['locators'])),
                  images: list(Number(s['images'])),
                  dimensions: list(Number(s['dimensions'])),
                };
          },
          centerStage: record('centerStage'),
          gotoXAxis: record('gotoXAxis'),
          gotoYAxis: record('gotoYAxis'),
          zoomIn: record('zoomIn'),
          zoomOut: record('zoomOut'),
          zoomTo: record('zoomTo'),
        };
      }
      if (which.history !== false) {
        w.__vantor.app.history = {
          canUndo: () => Boolean(s['canUndo']),
          canRedo: () => Boolean(s['canRedo']),
          dirty: () => Boolean(s['dirty']),
          undo: async () => record('undo')(),
          redo: async () => record('redo')(),
          save: async () => (record('save')(), true),
          saveAs: async () => (record('saveAs')(), true),
        };
      }
      if (which.lifecycle !== false) {
        w.__vantor.app.lifecycle = {
          newProject: async () => (record('newProject')(), true),
          openProject: async (path?: string) => (path === undefined ? record('openProject')() : record('openProject')(path), true),
          confirmUnsavedChanges: async () => (record('confirmUnsavedChanges')(), Boolean(s['confirm'])),
        };
      }
    },
    { which, state },
  );
}

/** What the fakes were asked, in order. */
export function fakeCalls(page: Page): Promise<string[]> {
  return page.evaluate(() => [...(window as unknown as FakesWindow).__calls]);
}

export function setFakeState(page: Page, state: Partial<FakeState>): Promise<void> {
  return page.evaluate((state) => {
    Object.assign((window as unknown as FakesWindow).__fakes, state);
  }, state);
}
