// Runs the page tests: builds the page (in the global set-up) and drives it in Debian's Chromium.
import { spawnSync } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const ui = join(dirname(fileURLToPath(import.meta.url)), '../..');
const vitest = join(ui, 'node_modules/vitest/vitest.mjs');
const result = spawnSync(
  process.execPath,
  [vitest, 'run', '--config', 'tests/page/vitest.config.ts', ...process.argv.slice(2)],
  { cwd: ui, stdio: 'inherit' },
);
process.exit(result.status ?? 1);
