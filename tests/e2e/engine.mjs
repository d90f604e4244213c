// Substitute engines for the deployment tests: engine-sim on a free loopback port, ended when the
// test process ends.
import { spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { after } from 'node:test';
import { appBinary } from './app.mjs';

const engineBinary = join(dirname(appBinary), 'tools', 'engine-sim', 'engine-sim');
const engines = [];
after(() => {
  for (const engine of engines) engine.kill();
});

/**
 * Starts engine-sim with `password`, the pass phrase of `configDir` and `args`; answers its base
 * URL and a reader of its log.
 */
export async function startEngine({ password, configDir }, ...args) {
  const child = spawn(
    engineBinary,
    ['--port', '0', '--password', password, '--config-dir', configDir, '--stop-ms', '1500', '--start-ms', '300', ...args],
    { stdio: ['ignore', 'pipe', 'inherit'] },
  );
  engines.push(child);
  const lines = createInterface({ input: child.stdout });
  const url = await new Promise((resolve, reject) => {
    lines.on('line', (line) => {
      const match = /listening on (http:\/\/[\d.]+:\d+)/.exec(line);
      if (match) resolve(match[1]);
    });
    child.on('exit', (code) => reject(new Error(`engine-sim ended with ${code}`)));
  });
  return {
    url,
    log: async () => (await fetch(`${url}/sim/log`)).json(),
  };
}
