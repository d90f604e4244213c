// Coverage planning in the real window (WebKitGTK): on an empty 60 m × 40 m floor, a plan for at
// least one KR120-S at 3 m over 99 % of the floor, applied from the dialog, reaches 99 % in the
// status bar with fewer locators than a hexagonal grid, and one undo removes them all.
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

test('a plan for k = 1, p = 99 on an empty 60 m × 40 m floor: applied, 99 % covered, fewer locators than a hexagonal grid, one undo', async () => {
  const lab = await labScript('planner-lab');
  await page(`${lab}\nreturn 1;`);
  const hex = await page(`return window.__plannerLab.hexGrid(
    [{ x: -30, y: -20 }, { x: 30, y: -20 }, { x: 30, y: 20 }, { x: -30, y: 20 }], 'KR120-S', 3, 1, 0.99);`);

  // The floor, then the stage menu's entry and the dialog as a user fills it.
  await page(`
    const project = window.__vantorTest.project();
    Object.assign(project.floor, { width: 60, height: 40, origin: { x: 30, y: 20 }, default_locator_height: 3 });
    for (const l of [...project.floor.locators]) project.rmLocator(project.floor, l);
    project.floor.locators.length = 0;
    project.redrawHeatmap();
    project.stage.fire('contextmenu', { evt: new MouseEvent('contextmenu', { clientX: 300, clientY: 300 }) });
    document.querySelector('kw-context-menu.stage-menu kw-i18n[key="Plan coverage..."]').closest('button').click();
    const form = document.querySelector('kw-modal .plan-dialog');
    form.querySelector('select[name=k]').value = '1';
    form.querySelector('input[name=share]').value = '99';
    form.closest('kw-modal').querySelector('button.primary').click();
    return 1;`);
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
