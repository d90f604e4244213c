// The real application's beacon page under load: 5,000 devsim beacons, each heard by all 5
// locators and reported once a second (25,000 datagrams a second), for 10 s. Prints how stale
// the rows get, how many datagrams devsim sent and how many reached the page, and frame times
// beside those of the same page idle in the same run, each goal with "holds" or "short".
import { spawn } from 'node:child_process';
import { cpus, loadavg } from 'node:os';
import { launch, makeHome } from '../../tests/e2e/app.mjs';

const BEACONS = 5000;
const LOCATORS = 5;
const SECONDS = 10;
const STALE_MS = 2000;
const FRAME_GOAL_MS = 50;
const IDLE_SECONDS = 3;
const verdict = (holds) => (holds ? 'holds' : 'short');

const home = makeHome();
const app = await launch(home.env);
const s = app.session;
const run = async (body, ...args) => {
  const answer = await s.run(body, ...args);
  if (!answer.ok) throw new Error(answer.error);
  return answer.value;
};
let devsim;
let devsimOut = '';
try {
  await s.waitFor(`document.documentElement.dataset.started === 'true'`);
  await s.execute(`document.querySelector('#titlebar-language[data-id="en-US"]').click();`);
  // Every datagram the page hears, and when each row was last written.
  await s.execute(`
    const t = document.querySelector('kw-table#beacons-table');
    const bench = (window.__bench = { udp: 0, touched: [] });
    window.__vantorTest.listen('udp', () => bench.udp++);
    const set = t.setFixedRightValues.bind(t);
    t.setFixedRightValues = (index, row) => ((bench.touched[index] = performance.now()), set(index, row));
    const add = t.addFixedRightValues.bind(t);
    t.addFixedRightValues = (rows) => {
      const first = t.fixedRightValues().length;
      rows.forEach((_, k) => (bench.touched[first + k] = performance.now()));
      add(rows);
    };`);

  // The reference: the same page in front, idle, in this run.
  const idle = await run(
    `document.querySelector('#sidebar-item-devices').click();
     document.querySelector('#select-device-management-beacons').click();
     const frames = [];
     const start = performance.now();
     let last = start;
     await new Promise((resolve) => {
       const frame = (now) => {
         frames.push(now - last);
         last = now;
         if (now - start < args[0] * 1000) requestAnimationFrame(frame);
         else resolve();
       };
       requestAnimationFrame(frame);
     });
     frames.shift();
     frames.sort((a, b) => a - b);
     return { p95: frames[Math.floor(0.95 * frames.length)].toFixed(1), max: frames.at(-1).toFixed(1) };`,
    IDLE_SECONDS,
  );
  const loadBefore = loadavg()[0];

  devsim = spawn(
    process.env.DEVSIM,
    ['--locators', String(LOCATORS), '--beacons', String(BEACONS), '--hearers', String(LOCATORS), '--report-ms', '1000'],
    { stdio: ['ignore', 'pipe', 'inherit'] },
  );
  devsim.stdout.on('data', (chunk) => (devsimOut += chunk));
  await new Promise((r) => setTimeout(r, 500));

  const figures = await run(
    `const [beacons, seconds, staleMs] = args;
     const t = document.querySelector('kw-table#beacons-table');
     const bench = window.__bench;
     const start = performance.now();
     const frames = [];
     let last = start;
     let allAt;
     let worst = 0;
     let staleSamples = 0;
     const sampler = setInterval(() => {
       const now = performance.now();
       const rows = t.fixedLeftValues().length;
       if (allAt === undefined && rows >= beacons) allAt = now;
       if (allAt === undefined || now - allAt < staleMs) return;
       let oldest = 0;
       for (let i = 0; i < rows; i++) oldest = Math.max(oldest, now - bench.touched[i]);
       worst = Math.max(worst, oldest);
       if (oldest > staleMs) staleSamples++;
     }, 250);
     await new Promise((resolve) => {
       const frame = (now) => {
         frames.push(now - last);
         last = now;
         if (now - start < seconds * 1000) requestAnimationFrame(frame);
         else resolve();
       };
       requestAnimationFrame(frame);
     });
     clearInterval(sampler);
     frames.shift();
     frames.sort((a, b) => a - b);
     const at = (p) => frames[Math.min(frames.length - 1, Math.floor(p * frames.length))].toFixed(1);
     return {
       rows: t.fixedLeftValues().length,
       allMs: allAt === undefined ? null : Math.round(allAt - start),
       worstStaleMs: Math.round(worst),
       staleSamples,
       frames: frames.length, p50: at(0.5), p95: at(0.95), max: frames.at(-1).toFixed(1),
       over50: frames.filter((f) => f > 50).length,
     };`,
    BEACONS,
    SECONDS,
    STALE_MS,
  );
  devsim.kill('SIGTERM');
  await new Promise((r) => devsim.once('exit', r));
  await new Promise((r) => setTimeout(r, 3000)); // what is on its way still reaches the page
  const heard = await s.execute('return window.__bench.udp;');
  const sent = Number(/devsim: sent (\d+) datagrams/.exec(devsimOut)?.[1] ?? NaN);

  const current = figures.allMs !== null && figures.staleSamples === 0;
  const lost = sent - heard;
  console.log(`app: machine load ${loadBefore.toFixed(1)} before the run, ${loadavg()[0].toFixed(1)} after (${cpus().length} cores)`);
  console.log(
    `app: ${BEACONS} beacons x ${LOCATORS} locators, once a second for ${SECONDS} s: ${figures.rows} rows` +
      (figures.allMs === null ? ', never all listed' : `, all listed after ${figures.allMs} ms`),
  );
  console.log(
    `app: every row current within ${STALE_MS} ms: oldest row ${figures.worstStaleMs} ms old at worst, ` +
      `${figures.staleSamples} samples with a stale row (each beacon reports every 1000 ms): ${verdict(current)}`,
  );
  console.log(
    `app: nothing lost: devsim sent ${sent}, the page heard ${heard}, lost ${lost} (${((lost / sent) * 100).toFixed(2)} %): ${verdict(lost === 0)}`,
  );
  console.log(
    `app: frames under the load: ${figures.frames}, p50 ${figures.p50} ms, p95 ${figures.p95} ms, max ${figures.max} ms, ` +
      `${figures.over50} over 50 ms; the idle page in this run p95 ${idle.p95} ms, max ${idle.max} ms; ` +
      `goal p95 <= ${FRAME_GOAL_MS} ms: ${verdict(Number(figures.p95) <= FRAME_GOAL_MS)}`,
  );
} finally {
  devsim?.kill();
  await app.stop();
}
