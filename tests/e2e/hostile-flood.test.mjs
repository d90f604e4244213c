// A sender on the network floods the application with the largest datagrams while the page is
// too busy to take events: the host holds a bounded amount of them, drops the rest, and the
// Devices page shows how many were dropped once it takes events again.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { appBinary, launchWatched, makeHome, until, useEnglish } from './app.mjs';

const devsimBinary = join(dirname(appBinary), 'tools', 'devsim', 'devsim');
const listen = '127.0.0.1:48881';
const SIZE = 65000;
const RATE = 600;
const SECONDS = 5;
const STALL_MS = 8000;

// The host process, with its web processes unless `children` is false: they would hold whatever
// the host handed on unasked.
function residentMiB(pid, children = true) {
  let kB = 0;
  try {
    kB = Number(/VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
    for (const task of children ? readdirSync(`/proc/${pid}/task`) : []) {
      for (const child of readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').split(' ').filter(Boolean)) {
        kB += residentMiB(Number(child)) * 1024;
      }
    }
  } catch {
    // A process that ended meanwhile holds nothing.
  }
  return kB / 1024;
}

test('64 KB datagrams at the link while the page is stalled: memory stays bounded, the drop counter rises', async () => {
  const devsim = spawn(
    devsimBinary,
    ['--flood', 'sender', '--listen', listen, '--size', String(SIZE), '--rate', String(RATE), '--seconds', String(SECONDS)],
    { stdio: ['ignore', 'pipe', 'inherit'] },
  );
  let devsimOut = '';
  devsim.stdout.on('data', (chunk) => (devsimOut += chunk));
  const watched = await launchWatched(makeHome());
  const s = watched.app.session;
  try {
    await useEnglish(s);
    await s.execute(`
      document.querySelector('#sidebar-item-devices').click();
      const c = (window.__flood = { received: 0, ordered: true, next: -1n });
      window.__vantorTest.listen('udp', (e) => {
        const d = e.payload.data;
        if (d.length !== ${SIZE} || d[0] !== 70 || d[1] !== 76 || d[2] !== 79 || d[3] !== 68) return;
        let seq = 0n;
        for (let i = 4; i < 12; i++) seq = (seq << 8n) | BigInt(d[i]);
        if (seq <= c.next) c.ordered = false;
        c.next = seq;
        c.received++;
      });`);
    assert.equal(await s.execute(`return document.querySelector('.statusbar-dropped').hidden;`), true);
    await until('devsim to listen', () => devsimOut.includes('waiting for a datagram'));
    const before = residentMiB(watched.pid());
    const hostBefore = residentMiB(watched.pid(), false);

    // devsim floods whoever speaks to it first; the page then stops taking events for a while.
    const hello = await s.invoke('send_udp', { addr: listen, data: [72, 73] });
    assert.equal(hello.ok, true, hello.error);
    await s.execute(`setTimeout(() => { const end = performance.now() + ${STALL_MS}; while (performance.now() < end); }, 0);`);
    let peak = before;
    let hostPeak = hostBefore;
    const stalledUntil = Date.now() + STALL_MS;
    while (Date.now() < stalledUntil) {
      peak = Math.max(peak, residentMiB(watched.pid()));
      hostPeak = Math.max(hostPeak, residentMiB(watched.pid(), false));
      await new Promise((r) => setTimeout(r, 100));
    }
    await new Promise((r) => devsim.exitCode === null ? devsim.once('exit', r) : r());
    const sent = Number(/devsim: sent (\d+) datagrams/.exec(devsimOut)?.[1]);
    // What the flood would hold as event text if nothing were dropped (about 3.5 bytes a byte).
    const unboundedMiB = (sent * SIZE * 3.5) / (1 << 20);
    assert.ok(unboundedMiB > 500, `the flood is large enough to tell (${unboundedMiB.toFixed(0)} MiB)`);
    console.log(
      `memory: the host ${hostBefore.toFixed(0)} MiB before, ${hostPeak.toFixed(0)} MiB at most; with its web processes ` +
        `${before.toFixed(0)} and ${peak.toFixed(0)} MiB; the flood held ${unboundedMiB.toFixed(0)} MiB of event text`,
    );
    // The host's queue holds at most 64 MiB; the web process holds the garbage of what it took
    // before the stall and one batch.
    assert.ok(hostPeak - hostBefore < 150, `the host grew by ${(hostPeak - hostBefore).toFixed(0)} MiB while the page was stalled`);
    assert.ok(peak - before < 400, `the application grew by ${(peak - before).toFixed(0)} MiB while the page was stalled`);

    // Once the page takes events again it hears what was kept, in order, and the drop total.
    const shown = await until('the drop count in the status bar', () =>
      s.execute(`const f = document.querySelector('.statusbar-dropped');
                 return !f.hidden && Number(document.getElementById('statusbar-dropped').textContent);`),
    10000);
    const flood = await s.execute('return window.__flood;');
    assert.ok(flood.received > 0 && flood.ordered, JSON.stringify(flood));
    assert.ok(shown > 0 && flood.received + shown <= sent, `${flood.received} received and ${shown} dropped of ${sent}`);
  } finally {
    devsim.kill();
    await watched.app.stop();
  }
});
