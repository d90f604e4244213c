// The frame's routing, title-bar mode switch, sidebar selection, window buttons and menus, driven
// through the page with fake `Project`, `History` and lifecycle objects.

import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { pagePerTest, type TestWindow } from './app';
import { emit, takeEvents, watchBus } from './bus';
import { fakeCalls, installFakes, setFakeState } from './fakes';

const open = pagePerTest();

function host(page: Page) {
  return page.evaluate(() => (window as unknown as TestWindow).__fakeHost.state);
}

function hostCalls(page: Page, name: string) {
  return page.evaluate(
    (name) => (window as unknown as TestWindow).__fakeHost.calls.filter((c) => c.name === name),
    name,
  );
}

const GROUPS = {
  project: ['.titlebar-left-area#project', '.titlebar-right-area#project'],
  devices: ['.titlebar-left-area#devices', '.titlebar-right-area#devices'],
  order: ['.titlebar-accessory-buttons'],
  lock: ['.titlebar-lock-buttons'],
} as const;

async function shownGroups(page: Page): Promise<string[]> {
  const shown: string[] = [];
  for (const [name, selectors] of Object.entries(GROUPS)) {
    const visible = await Promise.all(selectors.map((s) => page.isVisible(s)));
    if (visible.every(Boolean)) shown.push(name);
    else if (visible.some(Boolean)) shown.push(`part of ${name}`);
  }
  return shown;
}

function selectedSidebarItems(page: Page): Promise<string[]> {
  return page.$$eval('.sidebar-item.selected', (items) => items.map((i) => i.id));
}

async function choose(page: Page, trigger: string, entry: string): Promise<void> {
  await page.click(trigger);
  await page.click(entry);
}

describe('tool buttons', () => {
  it('moves the cursor mode between the two pointer tools and tells the stage', async () => {
    const page = await open();
    await watchBus(page, ['CURSOR_MODE_CHANGE']);
    expect(await page.getAttribute('#titlebar-button-move', 'class')).toContain('selected');
    await page.click('#titlebar-button-select');
    await page.click('#titlebar-button-move');
    await page.click('#titlebar-button-select');
    expect(await takeEvents(page)).toEqual([
      ['CURSOR_MODE_CHANGE', 'select'],
      ['CURSOR_MODE_CHANGE', 'move'],
      ['CURSOR_MODE_CHANGE', 'select'],
    ]);
    expect(await page.$$eval('.titlebar-button.selected', (b) => b.map((e) => e.id))).toEqual([
      'titlebar-button-select',
    ]);
    expect(await page.evaluate(() => (window as unknown as TestWindow).__vantor.app.editState.cursorMode)).toBe(
      'select',
    );
  });

  it('switches the heatmap off and on, and tells its owner each time', async () => {
    const page = await open();
    await page.evaluate(() => {
      const w = window as unknown as TestWindow & { __switches: boolean[] };
      w.__switches = [];
      w.__vantor.app.onHeatmapSwitch((on) => w.__switches.push(on));
    });
    await page.click('#titlebar-button-heatmap');
    expect(await page.getAttribute('#titlebar-button-heatmap', 'class')).not.toContain('enabled');
    await page.click('#titlebar-button-heatmap');
    expect(await page.getAttribute('#titlebar-button-heatmap', 'class')).toContain('enabled');
    expect(await page.evaluate(() => (window as unknown as { __switches: boolean[] }).__switches)).toEqual([
      false,
      true,
    ]);
  });

  it('shows the zoom factor and the pointer position, and sends zoom choices to the project', async () => {
    const page = await open();
    expect(await page.textContent('.zoom-value')).toBe('100%');
    await emit(page, 'STAGE_CHANGE_ZOOM', 0.4567);
    expect(await page.textContent('.zoom-value')).toBe('46%');
    await emit(page, 'STAGE_CHANGE_MOUSE_POSITION', { x: 1.23456, y: -0.5 });
    expect([await page.textContent('#statusbar-x-value'), await page.textContent('#statusbar-y-value')]).toEqual([
      '1.235',
      '-0.5',
    ]);

    await installFakes(page);
    await choose(page, '.zoom-value', '#titlebar-button-zoom-to[data-id="1000"]');
    await page.click('#titlebar-button-zoom-in');
    await page.click('#titlebar-button-zoom-out');
    await page.click('#axes-origin');
    await page.click('#axes-x-axis');
    await page.click('#axes-y-axis');
    expect(await fakeCalls(page)).toEqual(['zoomTo(1000)', 'zoomIn', 'zoomOut', 'centerStage', 'gotoXAxis', 'gotoYAxis']);
  });

  it('does nothing, and fails nowhere, while there is no project, history or lifecycle', async () => {
    const page = await open();
    const errors: string[] = [];
    page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    for (const id of ['titlebar-button-undo', 'titlebar-button-zoom-in', 'titlebar-button-zoom-out', 'axes-origin']) {
      await page.click(`#${id}`, { force: true });
    }
    for (const id of ['titlebar-new-project', 'titlebar-open-project', 'titlebar-save', 'titlebar-save-as']) {
      await choose(page, '.app-menu-button', `#${id}`);
    }
    for (const keys of ['Control+z', 'Control+n', 'Control+o', 'Control+s', 'Control+Shift+S', 'Control+=', 'Delete']) {
      await page.keyboard.press(keys);
    }
    expect(errors).toEqual([]);
    expect(await host(page)).toMatchObject({ closed: false });
  });
});

describe('undo and redo', () => {
  type PressWindow = Window & { __presses: string[] };

  /**
   * Records every time the undo or redo button takes the pressed look; the look lasts only 100 ms,
   * shorter than a round trip to a loaded browser.
   */
  async function watchPresses(page: Page): Promise<void> {
    await page.evaluate(() => {
      const w = window as unknown as PressWindow;
      w.__presses = [];
      for (const id of ['titlebar-button-undo', 'titlebar-button-redo']) {
        const button = document.getElementById(id)!;
        let pressed = false;
        new MutationObserver(() => {
          const now = button.classList.contains('active');
          if (now && !pressed) w.__presses.push(id);
          pressed = now;
        }).observe(button, { attributeFilter: ['class'] });
      }
    });
  }

  function takePresses(page: Page): Promise<string[]> {
    return page.evaluate(() => (window as unknown as PressWindow).__presses.splice(0));
  }

  it('follows the history on every change and flashes the button for a shortcut it runs', async () => {
    const page = await open();
    await installFakes(page, {}, { canUndo: true, canRedo: false });
    await emit(page, 'HISTORY_CHANGE');
    expect(await page.isEnabled('#titlebar-button-undo')).toBe(true);
    expect(await page.isEnabled('#titlebar-button-redo')).toBe(false);

    await watchPresses(page);
    await page.keyboard.press('Control+z');
    await page.waitForFunction(
      () => !document.getElementById('titlebar-button-undo')!.classList.contains('active'),
      undefined,
      { timeout: 1000 },
    );
    await page.keyboard.press('Control+Shift+Z');
    expect(await takePresses(page)).toEqual(['titlebar-button-undo']);
    await page.click('#titlebar-button-undo');
    expect(await fakeCalls(page)).toEqual(['undo', 'undo']);
  });

  it('neither runs nor flashes undo when there is nothing to undo', async () => {
    const page = await open();
    await installFakes(page, {}, { canUndo: false });
    await emit(page, 'HISTORY_CHANGE');
    await watchPresses(page);
    await page.keyboard.press('Control+z');
    expect(await takePresses(page)).toEqual([]);
    expect(await fakeCalls(page)).toEqual([]);
  });
});

describe('the application menu and the shortcut keys', () => {
  it('runs new, open, save and save as from the menu and from the keys', async () => {
    const page = await open();
    await installFakes(page);
    for (const id of ['titlebar-new-project', 'titlebar-open-project', 'titlebar-save', 'titlebar-save-as']) {
      await choose(page, '.app-menu-button', `#${id}`);
    }
    for (const keys of ['Control+n', 'Control+o', 'Control+s', 'Control+Shift+S', 'Control+=', 'Control+-']) {
      await page.keyboard.press(keys);
    }
    expect(await fakeCalls(page)).toEqual([
      'newProject',
      'openProject',
      'save',
      'saveAs',
      'newProject',
      'openProject',
      'save',
      'saveAs',
      'zoomIn',
      'zoomOut',
    ]);
  });

  it.each([
    ['linux', ['CTRL + N', 'CTRL + O', 'CTRL + S', 'SHIFT + CTRL + S', 'CTRL + P']],
    ['macos', ['⌘ N', '⌘ O', '⌘ S', '⇧ ⌘ S', '⌘ P']],
  ])('labels the entries for %s', async (platform, labels) => {
    const page = await open({ host: { platform } });
    expect(await page.$$eval('.app-menu-panel > .kw-dropdown-menu-item > kbd', (k) => k.map((e) => e.textContent))).toEqual(
      labels,
    );
  });

  it('uses Command as the primary modifier on macOS', async () => {
    const page = await open({ host: { platform: 'macos' } });
    await watchBus(page, ['SHORTCUT_UNDO', 'SHORTCUT_SAVE_AS', 'SHORTCUT_DELETE']);
    for (const keys of ['Meta+z', 'Control+z', 'Meta+Control+z', 'Meta+Shift+S', 'Backspace', 'Delete']) {
      await page.keyboard.press(keys);
    }
    expect(await takeEvents(page)).toEqual([['SHORTCUT_UNDO'], ['SHORTCUT_SAVE_AS'], ['SHORTCUT_DELETE']]);
  });

  it('lists the recent projects as text and opens the chosen one', async () => {
    const hostile = '/home/u/<img src=x onerror="window.__hit=1">.vt';
    const page = await open({ host: { stores: { 'store.json': { recentProjects: ['/home/u/a.vt', hostile] } } } });
    await installFakes(page);
    await page.click('.app-menu-button');
    await page.hover('#titlebar-recent-projects >> xpath=..');
    expect(await page.$$eval('#titlebar-recent-projects > *', (e) => e.map((x) => x.textContent))).toEqual([
      '/home/u/a.vt',
      hostile,
    ]);
    expect(await page.$$('#titlebar-recent-projects img')).toHaveLength(0);
    await page.click(`#titlebar-recent-projects > :nth-child(2)`);
    expect(await fakeCalls(page)).toEqual([`openProject(${JSON.stringify(hostile)})`]);
    expect(await page.evaluate(() => (window as unknown as { __hit?: number }).__hit)).toBeUndefined();
  });

  it('has no recent-projects submenu for an empty list, and lists a path added later first', async () => {
    const page = await open({ host: { stores: { 'store.json': { recentProjects: ['/old.vt'] } } } });
    await page.evaluate(() => (window as unknown as TestWindow).__vantor.app.recentProjects.add('/new.vt'));
    await page.waitForFunction(() => document.querySelectorAll('#titlebar-recent-projects > *').length === 2);
    expect(await page.$$eval('#titlebar-recent-projects > *', (e) => e.map((x) => x.textContent))).toEqual([
      '/new.vt',
      '/old.vt',
    ]);

    const empty = await open();
    expect(await empty.getAttribute('#titlebar-recent-projects >> xpath=..', 'class')).not.toContain('has-submenu');
    await empty.click('.app-menu-button');
    await empty.hover('#titlebar-recent-projects >> xpath=..');
    expect(await empty.isVisible('#titlebar-recent-projects')).toBe(false);
  });

  it('keeps the recent list empty and the menu usable when the store cannot be read', async () => {
    const page = await open({ host: { storeError: 'store.json: expected value at line 1 column 1' } });
    await installFakes(page);
    expect(await page.$$('#titlebar-recent-projects > *')).toHaveLength(0);
    await choose(page, '.app-menu-button', '#titlebar-new-project');
    expect(await fakeCalls(page)).toEqual(['newProject']);
  });
});

describe('the title-bar mode switch', () => {
  it('starts in floor mode: the start-up project shows its first floor', async () => {
    const page = await open();
    expect(await shownGroups(page)).toEqual(['project']);
    expect(await page.evaluate(() => (window as unknown as TestWindow).__vantor.app.titlebarMode)).toBe('floor');
  });

  it.each([
    ['floor', ['project']],
    ['locator', ['project', 'lock']],
    ['locators', ['project', 'lock']],
    ['image', ['project', 'order', 'lock']],
    ['images', ['project', 'lock']],
    ['dimension', ['project']],
    ['multiTypes', ['project']],
    ['deploy', []],
    ['none', ['project']],
    ['devices', ['devices']],
  ])('in mode "%s" shows %j', async (mode, groups) => {
    const page = await open();
    await emit(page, 'TITLEBAR_EDIT', mode, mode.endsWith('s') ? [] : {});
    expect(await shownGroups(page)).toEqual(groups);
    expect(await page.evaluate(() => (window as unknown as TestWindow).__vantor.app.titlebarMode)).toBe(mode);
  });

  it('runs the editor of the mode on an emptied edit area, and empties it for modes without one', async () => {
    const page = await open();
    await page.evaluate(() => {
      const { editArea } = (window as unknown as TestWindow).__vantor.app;
      const field = (area: HTMLElement, text: string) => {
        const item = document.createElement('span');
        item.className = 'titlebar-edit-item';
        item.textContent = text;
        area.append(item);
      };
      editArea.setTitlebarEditors({
        floor: (area, floor) => field(area, `floor ${floor?.name}`),
        locator: (area, locator) => field(area, `locator ${locator.name}`),
      });
    });
    const area = () => page.$$eval('#titlebar-edit-area > *', (e) => e.map((x) => x.textContent));
    await emit(page, 'TITLEBAR_EDIT', 'floor', { name: 'F1' });
    expect(await area()).toEqual(['floor F1']);
    await emit(page, 'TITLEBAR_EDIT', 'locator', { name: 'L1' });
    expect(await area()).toEqual(['locator L1']);
    await emit(page, 'TITLEBAR_EDIT', 'image', { name: 'P1' });
    expect(await area()).toEqual([]);
    await emit(page, 'TITLEBAR_EDIT', 'floor', { name: 'F2' });
    await emit(page, 'TITLEBAR_EDIT', 'dimension', {});
    expect(await area()).toEqual([]);
  });

  it('shows the device type, the beacon tools for beacons only, and the scan channel', async () => {
    const page = await open();
    // The start-up project shows its floor's tools; the device tools belong to the devices mode.
    await emit(page, 'TITLEBAR_EDIT', 'devices');
    await watchBus(page, ['TITLEBAR_EDIT', 'SIDEBAR_SELECT', 'TITLEBAR_DEVICE_MANAGEMENT_SELECT_SCAN_CHANNEL']);
    await choose(page, '#selected-device-type', '#select-device-management-beacons');
    // The beacon page, brought to front by the sidebar choice, says so itself too (from within
    // the choice's delivery, so before the watcher hears of the choice).
    expect(await takeEvents(page)).toEqual([
      ['TITLEBAR_EDIT', 'devices'],
      ['TITLEBAR_EDIT', 'devices'],
      ['SIDEBAR_SELECT', 'sidebar-item-devices'],
    ]);
    expect(await shownGroups(page)).toEqual(['devices']);
    expect(await page.textContent('#selected-device-type')).toBe('Tags');
    expect(await page.isVisible('.beacon-tools')).toBe(true);
    expect(await page.evaluate(() => (window as unknown as TestWindow).__vantor.app.editState.editType)).toBe('none');

    expect(await page.textContent('#selected-scan-channel')).toBe('All Channels');
    await choose(page, '#selected-scan-channel', '#select-device-management-scan-channel[data-id="2"]');
    expect(await page.textContent('#selected-scan-channel')).toBe('Channel2402');
    await choose(page, '#selected-scan-channel', '#select-device-management-scan-channel[data-id="2"]');
    expect(await takeEvents(page)).toEqual([['TITLEBAR_DEVICE_MANAGEMENT_SELECT_SCAN_CHANNEL']]);
    expect(await page.evaluate(() => (window as unknown as TestWindow).__vantor.app.scanChannelIndex)).toBe(2);

    await choose(page, '#selected-device-type', '#select-device-management-locators');
    expect(await page.textContent('#selected-device-type')).toBe('Locators');
    expect(await page.isVisible('.beacon-tools')).toBe(false);
  });
});

describe('the sidebar', () => {
  /** The device page's listener as it registers it (the deployment page is built with the frame). */
  async function installPageListeners(page: Page): Promise<void> {
    await page.evaluate(() => {
      const { bus } = (window as unknown as TestWindow).__vantor.app;
      bus.on('SIDEBAR_SELECT', (id) => {
        if (id === 'sidebar-item-devices') bus.emit('TITLEBAR_EDIT', 'devices');
      });
    });
  }

  it('returns from the deployment page to the editor first, and opens the list on the second press', async () => {
    const page = await open();
    await installFakes(page);
    await installPageListeners(page);
    await watchBus(page, ['TITLEBAR_EDIT']);

    await page.click('#sidebar-item-deploy');
    expect(await selectedSidebarItems(page)).toEqual(['sidebar-item-deploy']);
    expect(await page.getAttribute('.sidebar-menu', 'class')).toContain('folded');

    await page.click('#sidebar-item-floors');
    expect(await selectedSidebarItems(page)).toEqual([]);
    expect(await page.getAttribute('.sidebar-menu', 'class')).toContain('folded');
    const events = await takeEvents(page);
    expect(events.map((e) => e.slice(0, 1))).toEqual([['TITLEBAR_EDIT'], ['TITLEBAR_EDIT']]);
    expect(events[1]).toMatchObject(['TITLEBAR_EDIT', 'floor', { id: 'f' }]);

    await page.click('#sidebar-item-floors');
    expect(await selectedSidebarItems(page)).toEqual(['sidebar-item-floors']);
    expect(await page.getAttribute('.sidebar-menu', 'class')).not.toContain('folded');
    expect(await page.getAttribute('#titlebar', 'class')).toContain('open');
    await page.waitForTimeout(300);
    expect((await page.locator('#titlebar').boundingBox())?.x).toBe(336);
    expect((await page.locator('.sidebar-menu').boundingBox())?.x).toBe(72);

    await page.click('#sidebar-menu-folder');
    expect(await selectedSidebarItems(page)).toEqual([]);
    expect(await page.getAttribute('.sidebar-menu', 'class')).toContain('folded');
    expect(await page.getAttribute('#titlebar', 'class')).not.toContain('open');
  });

  it('brings the beacon page to front with the scan channel, highlights Devices and folds the drawer', async () => {
    const page = await open();
    await installPageListeners(page);
    await page.evaluate(() => (window as unknown as TestWindow).__vantor.app.setDeviceType('beacons'));
    await page.click('#sidebar-item-locators');
    expect(await page.getAttribute('.sidebar-menu', 'class')).not.toContain('folded');
    await page.click('#sidebar-item-devices');
    expect(await selectedSidebarItems(page)).toEqual(['sidebar-item-devices']);
    expect(await page.getAttribute('.sidebar-menu', 'class')).toContain('folded');
    expect(await shownGroups(page)).toEqual(['devices']);
    expect(await page.isVisible('#selected-scan-channel')).toBe(true);
  });

  it('draws the open list through its renderer and draws it again after a history change', async () => {
    const page = await open();
    await installFakes(page);
    await page.evaluate(() => {
      const w = window as unknown as TestWindow & { __renders: number };
      w.__renders = 0;
      w.__vantor.app.drawer.setDrawerListRenderer('sidebar-item-locators', (content) => {
        w.__renders += 1;
        const card = document.createElement('button');
        card.className = 'element locator-item';
        card.textContent = `card ${w.__renders}`;
        content.append(card);
      });
    });
    await page.click('#sidebar-item-locators');
    await emit(page, 'HISTORY_CHANGE');
    expect(await page.$$eval('.sidebar-menu-content > *', (e) => e.map((x) => x.textContent))).toEqual(['card 2']);
    await page.click('#sidebar-menu-folder');
    await emit(page, 'HISTORY_CHANGE');
    expect(await page.evaluate(() => (window as unknown as { __renders: number }).__renders)).toBe(2);
  });

  it('counts the floors and the open floor’s elements, hiding zero counts', async () => {
    const page = await open();
    const counters = () =>
      page.$$eval('.counter', (c) => c.map((e) => (e.classList.contains('hidden') ? '' : e.textContent)));
    // The start-up project: one floor, four locators, one dimension.
    expect(await counters()).toEqual(['1', '4', '', '1']);
    await installFakes(page, {}, { floors: 1, locators: 4, images: 0, dimensions: 1 });
    await emit(page, 'HISTORY_CHANGE');
    expect(await counters()).toEqual(['1', '4', '', '1']);
    await setFakeState(page, { floors: 0 });
    await emit(page, 'SIDEBAR_REFRESH_COUNTERS');
    expect(await counters()).toEqual(['', '', '', '']);
  });
});

describe('the window buttons and the drag region', () => {
  it('closes at once without a lifecycle, and asks for closes from the window manager too', async () => {
    const page = await open();
    expect(await host(page)).toMatchObject({ interceptClose: true });
    await page.click('#titlebar-controls-close');
    await page.waitForFunction(() => (window as unknown as TestWindow).__fakeHost.state.closed);

    const asked = await open();
    await installFakes(asked, {}, { confirm: false, dirty: true });
    await emit(asked, 'HISTORY_CHANGE');
    expect(await asked.getAttribute('#titlebar-controls-close', 'class')).toContain('dirty');
    await asked.click('#titlebar-controls-close');
    await asked.evaluate(() => (window as unknown as TestWindow).__fakeHost.emit('window-close-requested', null));
    await asked.waitForTimeout(100);
    expect(await fakeCalls(asked)).toEqual(['confirmUnsavedChanges', 'confirmUnsavedChanges']);
    expect(await host(asked)).toMatchObject({ closed: false });

    await setFakeState(asked, { confirm: true });
    await asked.evaluate(() => (window as unknown as TestWindow).__fakeHost.emit('window-close-requested', null));
    await asked.waitForFunction(() => (window as unknown as TestWindow).__fakeHost.state.closed);
  });

  it('minimises, and maximises or restores by asking the window', async () => {
    const page = await open();
    await page.click('#titlebar-controls-maximize');
    await page.waitForFunction(() => (window as unknown as TestWindow).__fakeHost.state.maximized);
    await page.click('#titlebar-controls-maximize');
    await page.waitForFunction(() => !(window as unknown as TestWindow).__fakeHost.state.maximized);
    await page.click('#titlebar-controls-minimize');
    await page.waitForFunction(() => (window as unknown as TestWindow).__fakeHost.state.minimized);
    expect((await hostCalls(page, 'plugin:window|is_maximized')).length).toBe(2);
  });

  it('moves the window from the bar itself only, and maximises on a double click there', async () => {
    const page = await open();
    // A point where the title bar itself is hit: between two of its items.
    const bare = await page.evaluate(() => {
      const bar = document.getElementById('titlebar')!;
      for (let x = 80; x < 1200; x += 1) if (document.elementFromPoint(x, 18) === bar) return { x, y: 18 };
      return undefined;
    });
    expect(bare).toBeDefined();
    const button = (await page.locator('#titlebar-button-undo').boundingBox())!;

    await page.mouse.move(button.x + 5, button.y + 5);
    await page.mouse.down();
    await page.mouse.move(button.x + 40, button.y + 5);
    await page.mouse.up();
    await page.mouse.move(bare!.x, bare!.y);
    await page.mouse.down();
    await page.mouse.up();
    expect((await host(page)).dragging).toBe(0);

    await page.mouse.down();
    await page.mouse.move(bare!.x + 30, bare!.y + 2);
    await page.mouse.move(bare!.x + 60, bare!.y + 4);
    await page.mouse.up();
    await page.waitForFunction(() => (window as unknown as TestWindow).__fakeHost.state.dragging === 1);

    await page.mouse.dblclick(bare!.x, bare!.y);
    await page.waitForFunction(() => (window as unknown as TestWindow).__fakeHost.state.maximized);
    expect((await host(page)).dragging).toBe(1);
  });
});
