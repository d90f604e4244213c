// A fresh home for the application, for the end-to-end tests and the benchmarks that start it.
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

/** A fresh home for one application run: its own configuration, data and cache directories. */
export function makeHome({ passphrase, prefix = 'vantor-e2e-' } = {}) {
  const root = mkdtempSync(join(tmpdir(), prefix));
  const env = {
    HOME: root,
    XDG_CONFIG_HOME: join(root, 'config'),
    XDG_DATA_HOME: join(root, 'data'),
    XDG_CACHE_HOME: join(root, 'cache'),
    // The page's first language follows the system's: every run starts from the same one.
    LANG: 'C.UTF-8',
    LC_ALL: '',
    LC_MESSAGES: '',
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
