// Floods the application's UDP socket from devsim and counts, in the page, the "udp" events that
// arrive and whether their sequence numbers (bytes 4-11, big-endian, after "FLOD") come in order.
// Prints the goal (every datagram, in order) beside what the host's link received in the same run
// (LINK_RECEIVED), and how long after the flood's end the last datagram reached the page.
import { spawn } from 'node:child_process';
import { cpus, loadavg } from 'node:os';
import { launch, makeHome } from '../../tests/e2e/app.mjs';

const rate = Number(process.env.RATE ?? 20000);
const seconds = Number(process.env.SECONDS_TO_FLOOD ?? 10);
const sent = rate * seconds;
const listen = '127.0.0.1:48880';

const devsim = spawn(process.env.DEVSIM, ['--flood', 'sender', '--listen', listen, '--rate', String(rate), '--seconds', String(seconds)], {
  stdio: ['ignore', 'ignore', 'inherit'],
});
const app = await launch(makeHome().env);
try {
  await app.session.execute(`
    const c = (window.__flood = { received: 0, ordered: true, next: 0n });
    window.__vantorTest.listen('udp', (e) => {
      const d = e.payload.data;
      if (d.length < 12 || d[0] !== 70 || d[1] !== 76 || d[2] !== 79 || d[3] !== 68) return;
      let seq = 0n;
      for (let i = 4; i < 12; i++) seq = (seq << 8n) | BigInt(d[i]);
      if (seq !== c.next) c.ordered = false;
      c.next = seq + 1n;
      c.received++;
      c.lastAt = performance.now();
    });`);
  await new Promise((r) => setTimeout(r, 1000));
  // devsim floods whoever speaks to its listening socket first.
  const hello = await app.session.invoke('send_udp', { addr: listen, data: [72, 73] });
  if (!hello.ok) throw new Error(hello.error);
  const loadBefore = loadavg()[0];
  await new Promise((resolve) => devsim.once('exit', resolve));
  const endedAt = await app.session.execute('return performance.now();');
  let last = -1;
  for (;;) {
    await new Promise((r) => setTimeout(r, 500));
    const { received } = await app.session.execute('return { received: window.__flood.received };');
    if (received === last) break;
    last = received;
  }
  const result = await app.session.execute('return window.__flood;');
  const link = Number(process.env.LINK_RECEIVED ?? NaN);
  const complete = result.received === sent && result.ordered;
  console.log(`page: machine load ${loadBefore.toFixed(1)} during the flood, ${loadavg()[0].toFixed(1)} after (${cpus().length} cores)`);
  console.log(
    `page: received ${result.received} of ${sent} datagrams (${((100 * result.received) / sent).toFixed(2)}%), ` +
      `in order: ${result.ordered ? 'yes' : 'no'}; the host's link in this run: ${link} of ${sent}; ` +
      `the last one ${Math.max(0, Math.round(result.lastAt - endedAt))} ms after the flood ended; ` +
      `goal: all ${sent}, in order: ${complete ? 'holds' : 'short'}`,
  );
} finally {
  devsim.kill();
  await app.stop();
}
