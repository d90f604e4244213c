// Floods the application's UDP socket from devsim and counts, in the page, the "udp" events that
// arrive and whether their sequence numbers (bytes 4-11, big-endian, after "FLOD") come in order.
import { spawn } from 'node:child_process';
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
    });`);
  await new Promise((r) => setTimeout(r, 1000));
  // devsim floods whoever speaks to its listening socket first.
  const hello = await app.session.invoke('send_udp', { addr: listen, data: [72, 73] });
  if (!hello.ok) throw new Error(hello.error);
  await new Promise((resolve) => devsim.once('exit', resolve));
  let last = -1;
  for (;;) {
    await new Promise((r) => setTimeout(r, 500));
    const { received } = await app.session.execute('return { received: window.__flood.received };');
    if (received === last) break;
    last = received;
  }
  const result = await app.session.execute('return { received: window.__flood.received, ordered: window.__flood.ordered };');
  console.log(
    `page: received ${result.received} of ${sent} datagrams (${((100 * result.received) / sent).toFixed(2)}%), in order: ${result.ordered ? 'yes' : 'no'}`,
  );
} finally {
  devsim.kill();
  await app.stop();
}
