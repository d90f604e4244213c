// The application object: two of them in one page share nothing, one taken down leaves no
// listener behind, and a command added to the table appears in the menu and answers its key.

import { describe, expect, it } from 'vitest';
import { pagePerTest, type TestWindow } from './app';
import { fakeCalls, installFakes } from './fakes';

// Counts the listeners on `document` and `window`, so that a test can see what an application
// added and whether it took it off again.
const COUNT_LISTENERS = `(() => {
  const live = new Set();
  const keyOf = (target, type, listener, options) =>
    [target === document ? 'document' : 'window', type, listener,
     Boolean(typeof options === 'boolean' ? options : options && options.capture)];
  const find = (k) => [...live].find((e) => e.every((part, i) => part === k[i]));
  const add = EventTarget.prototype.addEventListener;
  const remove = EventTarget.prototype.removeEventListener;
  EventTarget.prototype.addEventListener = function (type, listener, options) {
    if ((this === document || this === window) && listener && !(options && options.once)) {
      const k = keyOf(this, type, listener, options);
      if (!find(k)) live.add(k);
    }
    return add.call(this, type, listener, options);
  };
  EventTarget.prototype.removeEventListener = function (type, listener, options) {
    const found = find(keyOf(this, type, listener, options));
    if (found) live.delete(found);
    return remove.call(this, type, listener, options);
  };
  window.__listeners = () => [...live].map((e) => e[0] + ' ' + e[1]).sort();
})();`;

type Listeners = { __listeners(): string[] };

const open = pagePerTest();

describe('two applications in one page', () => {
  it('keep their own cursor mode, device type, drawer and bus, and the one taken down leaves no listener', async () => {
    const page = await open({ initScript: COUNT_LISTENERS });
    await installFakes(page, {}, { confirm: false });
    const before = await page.evaluate(() => (window as unknown as Listeners).__listeners());

    const states = await page.evaluate(() => {
      const w = window as unknown as TestWindow & { __second: InstanceType<TestWindow['__vantor']['App']> };
      const { App, COMMANDS, buildFrame, attachButtonRouting, app: first } = w.__vantor;
      const root = document.createElement('div');
      document.body.append(root);
      const second = (w.__second = new App({ platform: 'linux', commands: COMMANDS, root }));
      buildFrame(second);
      attachButtonRouting(second);
      const press = (id: string) => root.querySelector<HTMLElement>(`#${id}`)!.click();
      press('titlebar-button-select');
      press('sidebar-item-locators');
      press('select-device-management-beacons');
      second.bus.emit('TITLEBAR_EDIT', 'deploy');
      const state = (app: typeof first, frame: ParentNode) => ({
        cursorMode: app.editState.cursorMode,
        deviceType: app.deviceType,
        drawerOpen: app.drawer.isOpen(),
        titlebarMode: app.titlebarMode,
        selectedTool: frame.querySelector('#project .titlebar-button.selected')?.id,
      });
      return { first: state(first, document.getElementById('titlebar')!), second: state(second, root) };
    });
    expect(states).toEqual({
      first: {
        cursorMode: 'move',
        deviceType: 'locators',
        drawerOpen: false,
        titlebarMode: 'floor', // the start-up project shows its first floor
        selectedTool: 'titlebar-button-move',
      },
      second: {
        cursorMode: 'select',
        deviceType: 'beacons',
        drawerOpen: true,
        titlebarMode: 'deploy',
        selectedTool: 'titlebar-button-select',
      },
    });

    const during = await page.evaluate(() => (window as unknown as Listeners).__listeners());
    expect(during.length).toBeGreaterThan(before.length);
    await page.evaluate(() => (window as unknown as { __second: { dispose(): void } }).__second.dispose());
    expect(await page.evaluate(() => (window as unknown as Listeners).__listeners())).toEqual(before);

    // The host's close request reaches only the first application, whose lifecycle says no: the
    // second one, gone, would have closed the window at once.
    await page.evaluate(() => (window as unknown as TestWindow).__fakeHost.emit('window-close-requested', null));
    await page.waitForTimeout(100);
    expect(await fakeCalls(page)).toEqual(['confirmUnsavedChanges']);
    expect(await page.evaluate(() => (window as unknown as TestWindow).__fakeHost.state.closed)).toBe(false);
    // The first one still works, keys included.
    await page.click('#titlebar-button-select');
    await page.keyboard.press('Control+s');
    expect(await page.evaluate(() => (window as unknown as TestWindow).__vantor.app.editState.cursorMode)).toBe(
      'select',
    );
    expect(await fakeCalls(page)).toEqual(['confirmUnsavedChanges', 'save']);
  });
});

describe('a command added to the table', () => {
  it('is one entry and its handler: in the menu with its shortcut label, on its key and routed', async () => {
    const page = await open();
    await page.evaluate(() => {
      const w = window as unknown as TestWindow & { __runs: string[] };
      const { App, COMMANDS, buildFrame, attachButtonRouting, app } = w.__vantor;
      w.__runs = [];
      app.dispose();
      const next = new App({
        platform: 'linux',
        commands: [
          ...COMMANDS,
          { id: 'titlebar-duplicate', label: 'Duplicate', shortcut: { keys: 'Ctrl+D' }, menu: 'save', run: () => w.__runs.push('duplicate') },
        ],
      });
      buildFrame(next);
      attachButtonRouting(next);
      w.__vantor.app = next;
    });
    await page.click('.app-menu-button');
    expect(
      await page.$$eval('.app-menu-panel > *', (entries) =>
        // Submenu rows by what they hold, dividers as a dash.
        entries.map((e) => e.id || e.querySelector('[id]')?.id || '—'),
      ),
    ).toEqual([
      'titlebar-new-project',
      'titlebar-open-project',
      'titlebar-recent-projects',
      '—',
      'current-language',
      '—',
      'titlebar-save',
      'titlebar-save-as',
      'titlebar-project-settings',
      'titlebar-export-report',
      'titlebar-export-floor-image',
      'titlebar-duplicate',
    ]);
    expect(await page.textContent('#titlebar-duplicate')).toBe('DuplicateCTRL + D');
    await page.click('#titlebar-duplicate');
    await page.keyboard.press('Control+d');
    await page.keyboard.press('Control+Shift+D');
    expect(await page.evaluate(() => (window as unknown as { __runs: string[] }).__runs)).toEqual([
      'duplicate',
      'duplicate',
    ]);
    // Only one frame is in the page: the first application took its own away.
    expect(await page.$$eval('.sidebar', (s) => s.length)).toBe(1);
  });
});
