// The real application: 1,000 devsim locators discovered, the table scrolled while rows update,
// and a 1 MiB firmware image sent to 200 of them at once.
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch, makeHome } from '../../tests/e2e/app.mjs';
import { scrollAndUpdate, waitForRows } from './measure.mjs';

const LOCATORS = 1000;
const UPGRADED = 200;
const devsim = spawn(process.env.DEVSIM, ['--locators', String(LOCATORS), '--reset-ms', '60000', '--chunk', '65536'], {
  stdio: ['ignore', 'ignore', 'inherit'],
});
const home = makeHome();
const app = await launch(home.env);
const s = app.session;
const run = async (body, ...args) => {
  const answer = await s.run(body, ...args);
  if (!answer.ok) throw new Error(answer.error);
  return answer.value;
};
try {
  await s.waitFor(`document.documentElement.dataset.started === 'true'`);
  await s.execute(`document.querySelector('#titlebar-language[data-id="en-US"]').click();`);
  await new Promise((r) => setTimeout(r, 1000));

  const discovery = await run(waitForRows, LOCATORS, 10000);
  console.log(`app: discovery of ${LOCATORS} locators: ${discovery.rows} rows after ${discovery.ms} ms (goal: all within 2000 ms)`);

  const frames = await run(scrollAndUpdate, 5);
  console.log(
    `app: scrolling ${LOCATORS} rows with ${frames.updates / 5} row updates/s: ${frames.frames} frames, ` +
      `p50 ${frames.p50} ms, p95 ${frames.p95} ms, p99 ${frames.p99} ms, max ${frames.max} ms, ${frames.over16} over 16 ms`,
  );

  const image = randomBytes(1024 * 1024);
  const path = join(home.root, 'firmware.bin');
  writeFileSync(path, image);
  await s.invoke('plugin:test|answer_dialogs', { answers: [path] });
  // Select the first rows with a click and a Shift click, and start the upgrade from their menu.
  const started = Date.now();
  await s.execute(
    `const count = arguments[0];
     const table = document.querySelector('kw-table.device-management-table');
     const at = (index, init) => {
       table.onScroll({ deltaX: 0, deltaY: -1e9 });
       table.onScroll({ deltaX: 0, deltaY: index * 24 - 100 });
       const cell = table.querySelector('.kw-table-block.middle .kw-table-row[data-index="' + index + '"] > .cell');
       const r = cell.getBoundingClientRect();
       cell.dispatchEvent(new MouseEvent(init.type, { bubbles: true, clientX: r.x + 5, clientY: r.y + 5, ...init }));
     };
     at(0, { type: 'click' });
     at(count - 1, { type: 'click', shiftKey: true });
     at(count - 1, { type: 'contextmenu', button: 2 });
     document.querySelector('kw-context-menu #dfu').click();`,
    UPGRADED,
  );
  let done = 0;
  while (Date.now() - started < 180000) {
    done = await s.execute(
      `return document.querySelector('kw-table.device-management-table').fixedRightValues().slice(0, arguments[0])
         .filter((r) => r[0].startsWith('Upgrade successful')).length;`,
      UPGRADED,
    );
    if (done >= UPGRADED) break;
    await new Promise((r) => setTimeout(r, 200));
  }
  const upgrade = { done, ms: Date.now() - started };
  const mib = (UPGRADED * image.length) / (1024 * 1024);
  console.log(
    `app: 1 MiB firmware to ${UPGRADED} locators: ${upgrade.done} done after ${upgrade.ms} ms, ` +
      `file server ${(mib / (upgrade.ms / 1000)).toFixed(1)} MiB/s`,
  );
} finally {
  devsim.kill();
  await app.stop();
}
