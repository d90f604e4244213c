// Starts the real application under automation for one group of tests.
import { chmodSync, existsSync, readFileSync, writeFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Driver, Session } from './webdriver.mjs';

export const appBinary = process.env.VANTOR_APP;
if (!appBinary) throw new Error('VANTOR_APP must name the application binary');

export { makeHome } from './home.mjs';

/**
 * Launches the application with `env`, waits for its page, and returns {session, stop}.
 * `binary` stands in for the application (a wrapper that runs it); the rest goes to the driver.
 * `args` are the application's command-line arguments.
 */
export async function launch(env, { binary = appBinary, ...driverOptions } = {}, args = []) {
  const driver = await Driver.start(env, driverOptions);
  let session;
  try {
    session = await Session.open(driver, binary, args);
    await session.waitFor('window.__vantorTest !== undefined');
  } catch (e) {
    await driver.stop();
    throw e;
  }
  return {
    session,
    async stop() {
      await session.close();
      await driver.stop();
    },
  };
}

/**
 * Launches the application through a small wrapper that records its process id and, once it has
 * ended, its exit status: {app, pid(), status()} (status undefined while it runs). `args` are the
 * application's command-line arguments.
 */
export async function launchWatched(home, args = []) {
  const tag = String(Date.now());
  const pidFile = join(home.root, `app-${tag}.pid`);
  const statusFile = join(home.root, `app-${tag}.status`);
  const wrapper = join(home.root, `watched-app-${tag}.sh`);
  writeFileSync(
    wrapper,
    `#!/bin/sh
"${appBinary}" "$@" &
echo $! > "${pidFile}"
wait $!
echo $? > "${statusFile}"
`,
  );
  chmodSync(wrapper, 0o755);
  const app = await launch(home.env, { binary: wrapper }, args);
  return {
    app,
    pid: () => Number(readFileSync(pidFile, 'utf8')),
    status: () => (existsSync(statusFile) ? Number(readFileSync(statusFile, 'utf8')) : undefined),
  };
}

/** Polls `check` every 20 ms until it answers something other than undefined or false. */
export async function until(what, check, timeoutMs = 5000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value !== undefined && value !== false) return value;
    if (Date.now() > end) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
    await sleep(20);
  }
}

/** Switches the started page to English, so that texts are compared as written. */
export async function useEnglish(session) {
  await session.waitFor(`document.documentElement.dataset.started === 'true'`);
  await session.execute(`document.querySelector('#titlebar-language[data-id="en-US"]').click();`);
  await session.waitFor(`document.documentElement.lang === 'en-US'`);
}

/**
 * Records every Status the device table `table` (a selector) writes, by MAC, in
 * `window.__statusLog`: a message key, or the text a device or a step counter gave.
 */
export async function logStatuses(session, table) {
  await session.execute(`
    const t = document.querySelector('${table}');
    const write = t.setFixedRightValues.bind(t);
    window.__statusLog = {};
    // Cells are markup: a key of a kw-i18n is logged as the key, any other cell as its text.
    const text = (html) => {
      const cell = document.createElement('template');
      cell.innerHTML = html;
      return cell.content.textContent;
    };
    t.setFixedRightValues = (index, row) => {
      const html = row[0];
      if (html !== null) {
        const key = /^<kw-i18n[^>]* key="([^"]*)"/.exec(html);
        (window.__statusLog[text(t.fixedLeftValues()[index][0])] ??= []).push(key ? key[1] : text(html));
      }
      write(index, row);
    };`);
}

/** The page-side script of a test lab under ui/tests/reference (e.g. "heatmap-lab"), bundled for the web view. */
export async function labScript(name) {
  const ui = join(dirname(fileURLToPath(import.meta.url)), '../../ui');
  const { build } = createRequire(join(ui, 'package.json'))('esbuild');
  const bundle = await build({
    entryPoints: [join(ui, `tests/reference/${name}.ts`)],
    bundle: true,
    format: 'iife',
    target: ['es2022', 'safari16'],
    write: false,
    logLevel: 'warning',
  });
  return bundle.outputFiles[0].text.replace(/^"use strict";/, '');
}

/**
 * A screenshot (PNG) of `session`'s window. The driver takes the picture at the next paint; a page
 * with nothing left to paint would keep it waiting, so a corner pixel is repainted every frame
 * meanwhile, to the same (transparent) colour, above everything else.
 */
export async function screenshotAtPaint(session) {
  await session.execute(`
    const pixel = document.createElement('div');
    pixel.style.cssText = 'position:fixed;right:0;bottom:0;width:1px;height:1px;pointer-events:none;z-index:2147483647';
    document.body.append(pixel);
    let flip = false;
    const repaint = () => {
      if (!pixel.isConnected) return;
      flip = !flip;
      pixel.style.backgroundColor = flip ? 'rgba(0,0,0,0.001)' : 'rgba(0,0,0,0.002)';
      requestAnimationFrame(repaint);
    };
    requestAnimationFrame(repaint);
    window.__repaintPixel = pixel;`);
  const png = await session.screenshot();
  await session.execute('window.__repaintPixel.remove();');
  return png;
}
