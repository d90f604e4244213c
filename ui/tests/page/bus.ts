// Watching the page's event bus from a test.

import type { Page } from 'playwright-core';
import type { BusEventName } from '../../src/shell/event-bus';
import type { TestWindow } from './app';

type Watched = Window & { __events: unknown[][] };

/** Records every emit of the named events, with its arguments, in `window.__events`. */
export async function watchBus(page: Page, names: BusEventName[]): Promise<void> {
  await page.evaluate((names) => {
    const w = window as unknown as TestWindow & Watched;
    w.__events = [];
    const bus = w.__vantor.app.bus as unknown as { on(n: string, l: (...a: unknown[]) => void): void };
    for (const name of names) bus.on(name, (...args) => w.__events.push([name, ...args]));
  }, names);
}

/** The recorded emits so far (and forgets them). */
export function takeEvents(page: Page): Promise<unknown[][]> {
  return page.evaluate(() => {
    const w = window as unknown as Watched;
    return w.__events.splice(0);
  });
}

/** Emits an event on the page's bus. */
export function emit(page: Page, name: BusEventName, ...args: unknown[]): Promise<void> {
  return page.evaluate(
    ({ name, args }) => {
      const bus = (window as unknown as TestWindow).__vantor.app.bus as unknown as {
        emit(n: string, ...a: unknown[]): void;
      };
      bus.emit(name, ...args);
    },
    { name, args },
  );
}
