// Start-up and memory of the application against a bare WebKitGTK window showing a blank page, in
// one run: 10 starts of each, taken in turn so that both see the same machine. A start counts from
// the spawn to the application's page saying it has started (its frame built, routed and the
// editor up; a testing build reports it on standard error), or to the bare window's blank page
// having loaded. Memory is the proportional set size (PSS) of the process and every process it
// started (the web and network processes), 3 s after that moment. Each application start has a
// fresh home. Prints the medians, the ratios and whether each goal holds; asserts nothing.
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync, rmSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { makeHome } from '../../tests/e2e/home.mjs';

const starts = Number(process.env.STARTS ?? 10);
const load = () => loadavg().map((l) => l.toFixed(2)).join(' ');
console.log(`load average at start: ${load()}`);

/** Every process below `root` (itself included). */
function processTree(root) {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      parents.set(Number(name), Number(readFileSync(`/proc/${name}/stat`, 'utf8').split(') ')[1].split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++) for (const [pid, parent] of parents) if (parent === tree[i]) tree.push(pid);
  return tree;
}

function pssMb(pids) {
  let kb = 0;
  for (const pid of pids) {
    try {
      kb += Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))[1]);
    } catch {
      // gone meanwhile
    }
  }
  return kb / 1024;
}

/**
 * One start: milliseconds to `marker` on standard error, the page's own share when the line says
 * it ("N ms after its navigation began"), and the tree's PSS 3 s later.
 */
async function startOnce(binary, env, marker) {
  const started = performance.now();
  const child = spawn(binary, [], { env: { ...process.env, ...env }, stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  let ms;
  let pageMs;
  await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error(`${binary}: no "${marker}" within 30 s`)), 30000);
    child.stderr.on('data', (piece) => {
      text += piece;
      if (ms === undefined && text.includes(marker)) {
        ms = performance.now() - started;
        pageMs = Number(/(\d+) ms after its navigation began/.exec(text.slice(text.indexOf(marker)))?.[1] ?? NaN);
        clearTimeout(timer);
        resolve();
      }
    });
    child.on('exit', (code) => reject(new Error(`${binary} ended (${code}) before "${marker}"`)));
  });
  await sleep(3000);
  const memory = pssMb(processTree(child.pid));
  const ended = new Promise((resolve) => child.on('exit', resolve));
  process.kill(-child.pid, 'SIGKILL');
  await ended;
  return { ms, pageMs, memory };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const app = { ms: [], pageMs: [], memory: [] };
const bare = { ms: [], pageMs: [], memory: [] };
for (let i = 0; i < starts; i++) {
  const { root: home, env } = makeHome({ prefix: 'vantor-startup-' });
  for (const [figures, binary, extra, marker] of [
    [app, process.env.VANTOR_APP, { VANTOR_REPORT_STARTUP: '1' }, 'page started'],
    [bare, process.env.VANTOR_BARE_WINDOW, {}, 'blank page shown'],
  ]) {
    const once = await startOnce(binary, { ...env, ...extra }, marker);
    figures.ms.push(once.ms);
    figures.pageMs.push(once.pageMs);
    figures.memory.push(once.memory);
    await sleep(500);
  }
  rmSync(home, { recursive: true, force: true });
}

const verdict = (ratio, goal) => `${ratio.toFixed(2)} × (goal ≤ ${goal} ×): ${ratio <= goal ? 'holds' : 'short'}`;
const [appMs, bareMs] = [median(app.ms), median(bare.ms)];
const [appMb, bareMb] = [median(app.memory), median(bare.memory)];
console.log(`${starts} starts each; start to an interactive page (median): application ${appMs.toFixed(0)} ms (${app.ms.map((v) => v.toFixed(0)).join(' ')}), bare window ${bareMs.toFixed(0)} ms (${bare.ms.map((v) => v.toFixed(0)).join(' ')})`);
console.log(`  of which the application's page from its navigation to started (median): ${median(app.pageMs).toFixed(0)} ms`);
console.log(`memory PSS of all processes 3 s after (median): application ${appMb.toFixed(0)} MB, bare window ${bareMb.toFixed(0)} MB`);
console.log(`goal start-up: ${verdict(appMs / bareMs, 1.3)}`);
console.log(`goal memory: ${verdict(appMb / bareMb, 1.2)}`);
console.log(`load average at the end: ${load()}`);
