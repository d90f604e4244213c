// Starts the real application under automation for one group of tests.
import { mkdtempSync, mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Driver, Session } from './webdriver.mjs';

export const appBinary = process.env.VANTOR_APP;
if (!appBinary) throw new Error('VANTOR_APP must name the application binary');

/** A fresh home for one application run: its own configuration, data and cache directories. */
export function makeHome({ passphrase } = {}) {
  const root = mkdtempSync(join(tmpdir(), 'vantor-e2e-'));
  const env = {
    HOME: root,
    XDG_CONFIG_HOME: join(root, 'config'),
    XDG_DATA_HOME: join(root, 'data'),
    XDG_CACHE_HOME: join(root, 'cache'),
  };
  if (passphrase !== undefined) {
    mkdirSync(join(env.XDG_CONFIG_HOME, 'com.vantor.app'), { recursive: true });
    writeFileSync(
      join(env.XDG_CONFIG_HOME, 'com.vantor.app', 'settings.json'),
      JSON.stringify({ projectPassphrase: passphrase }),
    );
  }
  return { root, env };
}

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
