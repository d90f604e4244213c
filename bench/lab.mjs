// The common start of the page benchmarks: a lab bundled from the page's sources, loaded into
// headless Chromium or into the application itself (a testing build under automation), and a way to
// evaluate an async expression over it in either.
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const ui = join(dirname(fileURLToPath(import.meta.url)), '../ui');
const require = createRequire(join(ui, 'package.json'));

/** `entry` (under ui/) bundled into one script that runs inside a function body in the application. */
export async function bundle(entry) {
  const { build } = require('esbuild');
  const result = await build({
    entryPoints: [join(ui, entry)],
    bundle: true,
    format: 'iife',
    target: ['es2022', 'safari16'],
    write: false,
    logLevel: 'warning',
  });
  return result.outputFiles[0].text.replace(/^"use strict";/, '');
}

/** Headless Chromium with its page, for `launchChromium`'s callers. */
async function chromiumPage() {
  const { chromium } = require('playwright-core');
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--headless', '--no-sandbox', '--disable-gpu'] });
  return { browser, page: await browser.newPage() };
}

/**
 * `labs` in a blank Chromium page served over HTTP, so that the page can start the planner's worker
 * (`worker`, served as /planner-worker.js). Returns {evaluate, stop}.
 */
export async function openServedChromium(labs, { worker, body = '<body style="margin:0"></body>' }) {
  const server = createServer((request, response) => {
    const js = request.url === '/planner-worker.js';
    response.writeHead(200, { 'Content-Type': js ? 'text/javascript' : 'text/html' });
    response.end(js ? worker : `<!doctype html><html>${body}</html>`);
  });
  await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
  const { browser, page } = await chromiumPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.evaluate(labs);
  return {
    evaluate: (expression) => page.evaluate(`(async () => ${expression})()`),
    stop: async () => {
      await browser.close();
      server.close();
    },
  };
}

/** `labs` as a script tag in a blank Chromium page. Returns {evaluate, stop}. */
export async function openChromium(labs) {
  const { browser, page } = await chromiumPage();
  await page.setContent('<!doctype html><html><body style="margin:0"></body></html>');
  await page.addScriptTag({ content: labs });
  return { evaluate: (expression) => page.evaluate(`(async () => ${expression})()`), stop: () => browser.close() };
}

/**
 * `labs` loaded into the application (VANTOR_APP), `global` naming the object they define.
 * Returns {evaluate, stop}. With `pollMs`, a run is started and then polled every `pollMs`: one
 * request that waits for a long run would outlast the HTTP client's time-out for the answer's
 * headers (300 s).
 */
export async function openApp(labs, global, { pollMs } = {}) {
  const { launch, makeHome } = await import('../tests/e2e/app.mjs');
  const app = await launch(makeHome().env);
  // Some runs (the literal drawing of 1000 locators, a large plan) take many seconds in this engine.
  await app.session.cmd('POST', '/timeouts', { script: 1_800_000 });
  const loaded = await app.session.run(`${labs}\nreturn typeof window.${global};`);
  if (!loaded.ok) throw new Error(loaded.error);
  const direct = async (expression) => {
    const result = await app.session.run(`return await (${expression});`);
    if (!result.ok) throw new Error(result.error);
    return result.value;
  };
  const polled = async (expression) => {
    const started = await app.session.run(`window.__benchRun = { done: false };
      Promise.resolve(${expression}).then((value) => { window.__benchRun = { done: true, value }; },
        (e) => { window.__benchRun = { done: true, error: String(e) }; });
      return true;`);
    if (!started.ok) throw new Error(started.error);
    for (;;) {
      await new Promise((resolve) => setTimeout(resolve, pollMs));
      const run = await app.session.execute('return window.__benchRun.done ? window.__benchRun : null;');
      if (!run) continue;
      if (run.error !== undefined) throw new Error(run.error);
      return run.value;
    }
  };
  return { evaluate: pollMs ? polled : direct, stop: () => app.stop() };
}

/**
 * Page code that pings itself through a message channel and records in `gaps` the time between the
 * ping's turns on the page thread, until `running` is set to false.
 */
export const pageThreadGaps = `const gaps = [];
    let last = performance.now();
    let running = true;
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      const now = performance.now();
      gaps.push(now - last);
      last = now;
      if (running) channel.port2.postMessage(0);
    };
    channel.port2.postMessage(0);`;
