// Coverage planning in the real window (WebKitGTK): on an empty 60 m × 40 m floor, a plan for at
// least one KR120-S at 3 m over 99 % of the floor, applied from the dialog, reaches 99 % in the
// status bar with fewer locators than a hexagonal grid, and one undo removes them all; Cancel
// during a long run leaves the plan and the history as they were; a target the existing locators
// already meet proposes none.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { labScript, launch, makeHome } from './app.mjs';

let app;
before(async () => {
  app = await launch(makeHome().env);
  await app.session.waitFor('!!(window.__vantorTest.project() && window.__vantorTest.project().floor)', 30000);
});
after(async () => app?.stop());

async function page(body, ...args) {
  const result = await app.session.run(body, ...args);
  assert.ok(result.ok, result.error);
  return result.value;
}

/** Gives the floor shown this size (metres, origin at its centre) and these locators, outside the history. */
async function setFloor(width, height, locators = []) {
  await page(`
    const [width, height, locators] = args;
    const project = window.__vantorTest.project();
    const floor = project.floor;
    Object.assign(floor, { width, height, origin: { x: width / 2, y: height / 2 }, default_locator_height: 3 });
    for (const l of floor.locators.splice(0)) project.elementRemoved(floor, l.id, 'locators');
    locators.forEach((p, i) => {
      const locator = {
        id: (0xabc000 + i).toString(16).padStart(24, '0'), name: 'KR120-S', model: 'KR120-S', mac: '', locked: false,
        position: { ...p, z: 3 }, angles: { yaw: 0, pitch: 0, roll: 0 },
      };
      floor.locators.push(locator);
      project.locatorAdded(floor, locator, i);
    });
    project.redrawHeatmap();
    return 1;`, width, height, locators);
}

/** Opens "Plan coverage..." from the stage menu and plans the whole floor with these values, as a user fills them. */
async function planWholeFloor({ k, share, height }) {
  await page(`
    const [k, share, height] = args;
    const project = window.__vantorTest.project();
    project.stage.fire('contextmenu', { evt: new MouseEvent('contextmenu', { clientX: 300, clientY: 300 }) });
    document.querySelector('kw-context-menu.stage-menu kw-i18n[key="Plan coverage..."]').closest('button').click();
    const form = document.querySelector('kw-modal .plan-dialog');
    form.querySelector('select[name=k]').value = String(k);
    form.querySelector('input[name=share]').value = String(share);
    if (height != null) form.querySelector('input[name=height]').value = String(height);
    form.closest('kw-modal').querySelector('button.primary').click();
    return 1;`, k, share, height);
}

/** The document, the history's entries and position, and whether a proposal is drawn. */
const PLAN_STATE = `
  const history = window.__vantorTest.history();
  const project = window.__vantorTest.project();
  return JSON.stringify({
    document: window.__vantorTest.document(),
    entries: history.items.length, index: history.index, open: history.buffer.length,
    preview: project.layers.get(project.floor.id).layer.find('.plan-preview').length,
  });`;

test('a plan for k = 1, p = 99 on an empty 60 m × 40 m floor: applied, 99 % covered, fewer locators than a hexagonal grid, one undo', async () => {
  const lab = await labScript('planner-lab');
  await page(`${lab}\nreturn 1;`);
  const hex = await page(`return window.__plannerLab.hexGrid(
    [{ x: -30, y: -20 }, { x: 30, y: -20 }, { x: 30, y: 20 }, { x: -30, y: 20 }], 'KR120-S', 3, 1, 0.99);`);

  await setFloor(60, 40);
  await planWholeFloor({ k: 1, share: 99 });
  await app.session.waitFor(`!!document.querySelector('kw-modal .plan-proposal')`, 60000);
  const count = Number(await page(`return document.querySelector('.plan-count').textContent;`));
  await page(`document.querySelector('kw-modal:has(.plan-proposal) button.primary').click(); return 1;`);
  const figure = await page(`return document.getElementById('statusbar-coverage-1').textContent;`);
  console.log(`planner ${count} locators, hexagonal grid ${hex.count}; status bar ${figure}`);
  assert.ok(Number.parseFloat(figure) >= 99, figure);
  assert.ok(count < hex.count, `${count} vs ${hex.count}`);
  assert.equal(await page(`return window.__vantorTest.project().floor.locators.length;`), count);

  await new Promise((r) => setTimeout(r, 400));
  await page(`window.__vantorTest.history().undo(); return 1;`);
  assert.equal(await page(`return window.__vantorTest.project().floor.locators.length;`), 0);
});

test('Cancel during a 300 m × 300 m run leaves the plan and the history unchanged', async () => {
  // At 8 m the area is planned (at 3 m it would be refused at once as needing over 500 locators).
  await setFloor(300, 300, [{ x: 0, y: 0 }]);
  await new Promise((r) => setTimeout(r, 400));
  const before = await page(PLAN_STATE);
  await planWholeFloor({ k: 1, share: 95, height: 8 });
  await app.session.waitFor(`(document.querySelector('kw-modal.plan-running progress')?.value ?? 0) > 0`, 60000);
  await page(`
    const buttons = [...document.querySelectorAll('kw-modal.plan-running button')];
    if (buttons.length !== 1) throw new Error('buttons: ' + buttons.length);
    buttons[0].click();
    return 1;`);
  // Longer than the rest of the run takes here: its result would have shown, had the run gone on.
  await new Promise((r) => setTimeout(r, 5000));
  assert.equal(await page(`return document.querySelectorAll('kw-modal.plan-running, kw-modal .plan-proposal, kw-modal .plan-outcome').length;`), 0);
  assert.equal(await page(PLAN_STATE), before);
});

test('a target of k = 3 on a 2 m × 2 m floor that its locators already meet proposes none', async () => {
  await setFloor(2, 2, [{ x: 0, y: 0 }, { x: 0.2, y: -0.2 }, { x: -0.1, y: 0.1 }]);
  await new Promise((r) => setTimeout(r, 400));
  const before = await page(PLAN_STATE);
  await planWholeFloor({ k: 3, share: 100 });
  await app.session.waitFor(`!!document.querySelector('kw-modal .plan-outcome')`, 30000);
  assert.equal(
    await page(`return document.querySelector('kw-modal .plan-outcome kw-i18n').getAttribute('key');`),
    'The target is already met: no locator is needed',
  );
  assert.equal(await page(`return document.querySelectorAll('kw-modal .plan-proposal').length;`), 0);
  await page(`document.querySelector('kw-modal.plan-outcome-dialog button.primary').click(); return 1;`);
  assert.equal(await page(PLAN_STATE), before);
  assert.equal(await page(`return window.__vantorTest.project().floor.locators.length;`), 3);
});
