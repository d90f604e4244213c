// The same locator page in Chromium, with the fake host of the page tests: 1,000 information
// replies delivered at once, then the scroll-and-update frame times. Run from ui/.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { createRequire } from 'node:module';
import { scrollAndUpdate, waitForRows } from './measure.mjs';

// playwright-core is installed with the page's packages.
const { chromium } = createRequire(join(process.cwd(), 'package.json'))('playwright-core');

const LOCATORS = 1000;
const root = mkdtempSync(join(tmpdir(), 'vantor-bench-'));
execFileSync(process.execPath, ['build.mjs', root], { stdio: 'inherit' });
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.ttf': 'font/ttf' };
const server = createServer((request, response) => {
  const path = normalize(new URL(request.url, 'http://x').pathname);
  const file = join(root, path.endsWith('/') ? join(path, 'index.html') : path);
  if (!file.startsWith(root) || !statSync(file, { throwIfNoEntry: false })?.isFile()) return response.writeHead(404).end();
  response.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream' }).end(readFileSync(file));
});
await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--headless', '--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage({ viewport: { width: 1200, height: 700 } });
  await page.addInitScript(() => localStorage.setItem('__KwI18n__', 'en-US'));
  await page.addInitScript({ content: readFileSync('tests/page/fake-host.js', 'utf8') });
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => document.documentElement.dataset.started === 'true');
  // Every locator answers the first broadcast, as fast as the page takes them.
  await page.evaluate((count) => {
    const host = window.__fakeHost;
    const original = host.emit;
    const hex = (i) => i.toString(16).padStart(2, '0');
    const origPost = window.webkit.messageHandlers.vantor.postMessage;
    let answered = false;
    window.webkit.messageHandlers.vantor.postMessage = (message) => {
      if (!answered && message.kind === 'invoke' && message.name === 'broadcast_udp') {
        answered = true;
        setTimeout(() => {
          for (let i = 0; i < count; i++) {
            const text = `+OKBLEDEVICE_INFO=KR120-S,10.0.${i >> 8}.${i & 255},c8:47:80:00:${hex(i >> 8)}:${hex(i & 255)},0,1.3.0,0,0,0.0.0.0,0,0,255.255.0.0,10.0.0.1,01:02:1a:50:51:00:00:00,31,0`;
            original.call(host, 'udp', { addr: `10.0.${i >> 8}.${i & 255}:7000`, data: [...new TextEncoder().encode(text)] });
          }
        }, 0);
      }
      return origPost.call(window.webkit.messageHandlers.vantor, message);
    };
  }, LOCATORS);
  const body = (script) => `(async (args) => { ${script} })`;
  const discovery = await page.evaluate(([script, args]) => eval(script)(args), [body(waitForRows), [LOCATORS, 10000]]);
  console.log(`chromium: discovery of ${LOCATORS} locators: ${discovery.rows} rows after ${discovery.ms} ms`);
  const frames = await page.evaluate(([script, args]) => eval(script)(args), [body(scrollAndUpdate), [5]]);
  console.log(
    `chromium: scrolling ${LOCATORS} rows with ${frames.updates / 5} row updates/s: ${frames.frames} frames, ` +
      `p50 ${frames.p50} ms, p95 ${frames.p95} ms, p99 ${frames.p99} ms, max ${frames.max} ms, ${frames.over16} over 16 ms`,
  );
} finally {
  await browser.close();
  server.close();
  rmSync(root, { recursive: true, force: true });
}
