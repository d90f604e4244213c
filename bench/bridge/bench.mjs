// Page-side time of saving and opening a 20 MB project through the real bridge, of reading a 7 MB
// picture (as bytes, against the same read as a base64 message answer, and on into a data URL), and
// the longest stall of the UI thread during each.
// Then the open project with five 7 MB pictures: a recovery write with new pictures, one after a
// small edit (the pictures known to the host), and one save from the page,
// each with the page thread's busy time, longest stall and CPU time while it runs, and where that
// time goes: the document's JSON text alone, its bytes posted to the bulk endpoint alone, and, for
// comparison, the same bytes as a Blob posted to a loopback HTTP server (a transport that takes
// Blob bodies; the bulk endpoint does not). Prints figures and the machine's load; asserts nothing.
import { launch, makeHome } from '../../tests/e2e/app.mjs';
import { pageThreadGaps } from '../lab.mjs';
import { randomBytes } from 'node:crypto';
import { createServer } from 'node:http';
import { loadavg } from 'node:os';
import { readdirSync, readFileSync, readlinkSync, realpathSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const rounds = Number(process.env.ROUNDS ?? 5);
const load = () => loadavg().map((l) => l.toFixed(2)).join(' ');
console.log(`load average at start: ${load()}`);
const stalls = [];
const home = makeHome({ passphrase: 'bench-phrase' });
const app = await launch(
  { ...home.env, VANTOR_REPORT_UI_STALLS: '1' },
  {
    onStderr: (text) => {
      for (const m of text.matchAll(/ui stall ([\d.]+) ms/g)) stalls.push({ at: Date.now(), ms: Number(m[1]) });
    },
  },
);

const file = join(home.root, 'big.vt');
// A document of 20 MB: a picture's data URL dominates real large projects.
await app.session.run(`
  const chars = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  let seed = 12345;
  const part = Array.from({ length: 1 << 20 }, () => chars[(seed = (seed * 1103515245 + 12345) >>> 0) % 64]).join('');
  window.__benchDoc = JSON.stringify({ floors: [{ name: 'bench', pictures: [{ src: 'data:image/png;base64,' + part.repeat(20) }] }] });
  return window.__benchDoc.length;`);

async function measure(label, body) {
  const times = [];
  let worst = 0;
  for (let i = 0; i < rounds; i++) {
    const start = Date.now();
    const result = await app.session.run(body, file);
    const end = Date.now();
    if (!result.ok) throw new Error(`${label} failed: ${result.error}`);
    times.push(result.value);
    await new Promise((r) => setTimeout(r, 200)); // let the stall reports arrive
    for (const s of stalls) if (s.at >= start && s.at <= end + 200) worst = Math.max(worst, s.ms);
  }
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`${label}: median ${median.toFixed(0)} ms page-side (min ${times[0].toFixed(0)}, max ${times.at(-1).toFixed(0)}), longest UI-thread stall ${worst ? worst.toFixed(1) + ' ms' : 'under 10 ms'}`);
  stallOf[label] = worst;
  return median;
}

// Each goal's figure beside its bound, printed together at the end.
const stallOf = {};
const goals = [];
function goal(what, figure, bound) {
  goals.push(`goal ${what}: ${figure.toFixed(1)} ms (≤ ${bound} ms): ${figure <= bound ? 'holds' : 'short'}`);
}

try {
  const size = await app.session.execute('return window.__benchDoc.length');
  console.log(`document: ${(size / 1e6).toFixed(1)} MB, ${rounds} rounds each`);
  await measure('save_vt 20 MB', `
    const t = performance.now();
    await window.__vantorTest.invoke('save_vt', { path: args[0], data: window.__benchDoc });
    return performance.now() - t;`);
  await measure('open_vt 20 MB', `
    const t = performance.now();
    const text = await window.__vantorTest.invoke('open_vt', { path: args[0] });
    if (text.length !== window.__benchDoc.length) throw new Error('round trip changed the text');
    return performance.now() - t;`);

  // A picture the user picked: the page may read it.
  const picture = join(home.root, 'picture.jpg');
  writeFileSync(picture, randomBytes(7_000_000));
  await app.session.invoke('plugin:test|answer_dialogs', { answers: [picture] });
  await app.session.invoke('plugin:dialog|open', {});
  const readPicture = `
    const t = performance.now();
    const bytes = await window.__vantorTest.invokeBulk('plugin:fs|read_file', { path: args[0] });
    if (bytes.byteLength !== 7000000) throw new Error('read ' + bytes.byteLength + ' bytes');`;
  const bulk = await measure('fs|read_file 7 MB', readPicture.replace('args[0]', JSON.stringify(picture)) + `
    return performance.now() - t;`);
  // The same read as a message answer: base64 inside a JSON reply, made on the UI thread.
  const message = await measure('fs|read_file 7 MB as a message (base64 in JSON)', `
    const t = performance.now();
    const text = await window.__vantorTest.invoke('plugin:fs|read_file', { path: ${JSON.stringify(picture)} });
    if (text.length < 9300000) throw new Error('read ' + text.length + ' characters');
    return performance.now() - t;`);
  console.log(`fs|read_file 7 MB: bytes ${(bulk / message).toFixed(2)} x the message answer`);
  await measure('fs|read_file 7 MB to a data URL', readPicture.replace('args[0]', JSON.stringify(picture)) + `
    const url = await new Promise((resolve, reject) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result);
      reader.onerror = () => reject(reader.error);
      reader.readAsDataURL(new Blob([bytes], { type: 'image/jpeg' }));
    });
    if (url.length < 9300000) throw new Error('data URL of ' + url.length + ' characters');
    return performance.now() - t;`);

  // The UI thread's stall reports start at 10 ms: none means under it.
  goal('20 MB save, longest UI-thread stall', stallOf['save_vt 20 MB'], 16);
  goal('20 MB open, longest UI-thread stall', stallOf['open_vt 20 MB'], 16);

  await measureProjectWithPictures();
  for (const line of goals) console.log(line);
} finally {
  await app.stop();
  console.log(`load average at the end: ${load()}`);
}

/** The application's web process: the WebKitWebProcess child of this run's application binary. */
function webProcessId() {
  const binary = realpathSync(process.env.VANTOR_APP);
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      if (readFileSync(`/proc/${pid}/comm`, 'utf8').trim() !== 'WebKitWebProces') continue;
      const parent = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ')[1];
      if (readlinkSync(`/proc/${parent}/exe`) === binary) return pid;
    } catch {
      // gone meanwhile
    }
  }
  throw new Error('the web process was not found');
}

/** CPU time (user and system, ms) of the web process's main thread: the page thread. */
function pageThreadCpuMs(pid) {
  const fields = readFileSync(`/proc/${pid}/task/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return ((Number(fields[11]) + Number(fields[12])) * 1000) / 100; // clock ticks of 10 ms
}

/**
 * The open project gets five pictures of 7 MB of random bytes each (as data URLs in the document,
 * not drawn); each round makes one edit, then writes the recovery file or saves. A message-channel
 * ping on the page thread measures it: every gap between two pings longer than 2 ms counts as busy
 * time, the longest gap is the longest stall.
 */
async function measureProjectWithPictures() {
  await app.session.waitFor('!!(window.__vantorTest.history && window.__vantorTest.history())', 30000);
  const size = await app.session.run(`
    const project = window.__vantorTest.project();
    // Five new pictures in place of the ones the last call put in: strings the page has never sent.
    let benchPictures = [];
    window.__benchNewPictures = async () => {
      const pictures = [];
      for (let i = 0; i < 5; i++) {
        const bytes = new Uint8Array(7_000_000);
        for (let at = 0; at < bytes.length; at += 65536) crypto.getRandomValues(bytes.subarray(at, at + 65536));
        const dataUrl = await new Promise((resolve) => {
          const reader = new FileReader();
          reader.onload = () => resolve(reader.result);
          reader.readAsDataURL(new Blob([bytes], { type: 'image/jpeg' }));
        });
        pictures.push({ id: 'bench' + i, name: 'picture ' + i, dataUrl, x: 0, y: 0, width: 4000, height: 3000,
                        scaleX: 0.01, scaleY: 0.01, rotation: 0, locked: false });
      }
      const images = project.floor.images;
      for (const old of benchPictures) images.splice(images.indexOf(old), 1);
      images.push(...pictures);
      benchPictures = pictures;
    };
    await window.__benchNewPictures();
    project.filePath = args[0];
    window.__benchEdits = 0;
    window.__benchEdit = () => {
      const locator = project.floor.locators[0];
      const prev = { floorId: project.floor.id, index: 0, name: locator.name };
      locator.name = 'bench ' + ++window.__benchEdits;
      window.__vantorTest.history().push([{ type: 'locator', id: locator.id, data: { prev, curr: { ...prev, name: locator.name } } }]);
      window.__vantorTest.history().storePending();
    };
    window.__benchProbe = async (work) => {
      ${pageThreadGaps}
      const start = performance.now();
      const answer = await work();
      const took = performance.now() - start;
      running = false;
      await new Promise((r) => setTimeout(r, 50));
      const busy = gaps.filter((g) => g > 2).reduce((a, b) => a + b, 0);
      return { took, busy, longest: Math.max(0, ...gaps), answer };
    };
    // Without the ping, whose own messages cost the page thread CPU time while it runs.
    window.__benchTimed = async (work) => {
      const start = performance.now();
      await work();
      return { took: performance.now() - start, busy: null, longest: 0 };
    };
    return JSON.stringify(project.vtData).length;`, join(home.root, 'pictures.vt'));
  if (!size.ok) throw new Error('setting up the pictures failed: ' + size.error);
  console.log(`project with five 7 MB pictures: document ${(size.value / 1e6).toFixed(1)} MB, ${rounds} rounds each`);

  const webProcess = webProcessId();
  const report = async (label, body, ...args) => {
    const figures = [];
    for (let i = 0; i < rounds; i++) {
      const cpuBefore = pageThreadCpuMs(webProcess);
      const result = await app.session.run(body, ...args);
      if (!result.ok) throw new Error(`${label} failed: ${result.error}`);
      figures.push({ ...result.value, cpu: pageThreadCpuMs(webProcess) - cpuBefore });
      await new Promise((r) => setTimeout(r, 300));
    }
    const median = (key) => figures.map((f) => f[key]).sort((a, b) => a - b)[Math.floor(figures.length / 2)];
    const worst = Math.max(...figures.map((f) => f.longest));
    const busy = figures[0].busy === null ? '' : `, page thread busy ${median('busy').toFixed(0)} ms`;
    console.log(`${label}: median ${median('took').toFixed(0)} ms to the answer${busy}, page thread CPU ${median('cpu').toFixed(0)} ms (medians), longest page-thread stall ${worst.toFixed(0)} ms; load ${load()}`);
    return { cpu: median('cpu'), worst };
  };
  // A recovery write sends each picture to the host once: the first write after new pictures
  // carries them, later ones only the rest of the document.
  await report('recovery write, first with new pictures', `
    await window.__benchNewPictures();
    await new Promise((r) => setTimeout(r, 500));
    window.__benchEdit();
    return window.__benchProbe(() => window.__vantorTest.autosave().flush());`);
  await report('  the page thread\'s other work in 1.5 s after a small edit (no write: the write comes 2 s after it)', `
    window.__benchEdit();
    return window.__benchProbe(() => new Promise((r) => setTimeout(r, 1500)));`);
  await report('  a small edit and a 1.5 s wait, no ping (no write)', `
    window.__benchEdit();
    return window.__benchTimed(() => new Promise((r) => setTimeout(r, 1500)));`);
  await report('recovery write after a small edit', `
    window.__benchEdit();
    return window.__benchProbe(() => window.__vantorTest.autosave().flush());`);
  await report('recovery write after a small edit, no ping', `
    window.__benchEdit();
    return window.__benchTimed(() => window.__vantorTest.autosave().flush());`);
  await report('  of which the text with the known pictures as tokens', `
    const project = window.__vantorTest.project();
    const known = new Map(project.floor.images.map((image, i) => [image.dataUrl, String(i)]));
    return window.__benchProbe(async () => {
      JSON.stringify(project.vtData, (key, value) =>
        typeof value === 'string' && value.length > 65536 ? 'nonce:' + known.get(value) : value);
    });`);
  // The save shortcut as a key press reaches the page; the answer is the project turning clean.
  // The pictures are known to the host from the recovery writes: the save sends the rest only.
  const saveFromShortcut = (probe) => `
    window.__benchEdit();
    const history = window.__vantorTest.history();
    // Waits on the history's own announcement, so that no polling adds to the page's time.
    return window.${probe}(() => new Promise((resolve, reject) => {
      const timer = setTimeout(() => { off(); reject(new Error('the save did not finish')); }, 60000);
      const off = window.__vantorTest.app.bus.on('HISTORY_CHANGE', () => {
        if (history.dirty()) return;
        clearTimeout(timer);
        off();
        resolve();
      });
      document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 's', code: 'KeyS', ctrlKey: true, bubbles: true }));
    }));`;
  const pinged = await report('save from the shortcut after a small edit', saveFromShortcut('__benchProbe'));
  const quiet = await report('save from the shortcut after a small edit, no ping', saveFromShortcut('__benchTimed'));
  goal('save after a small edit of the 47 MB project, page thread CPU (no ping)', quiet.cpu, 50);
  goal('save after a small edit of the 47 MB project, longest page-thread stall', pinged.worst, 16);

  // Where the time goes.
  await report('  of which JSON text of the document', `
    const project = window.__vantorTest.project();
    return window.__benchProbe(async () => { window.__benchText = JSON.stringify(project.vtData); });`);
  await report('  of which its bytes posted to the bulk endpoint (no command runs)', `
    const bytes = new TextEncoder().encode('{"args":{}}\\n' + window.__benchText);
    return window.__benchProbe(() => fetch('/__bulk/bench_no_such_command', { method: 'POST', body: bytes }).then((r) => r.status));`);
  const server = createServer((request, response) => {
    let size = 0;
    request.on('data', (piece) => (size += piece.length));
    request.on('end', () => {
      response.writeHead(200, { 'Access-Control-Allow-Origin': '*', 'Content-Type': 'text/plain' });
      response.end(String(size));
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    // The long parts' Blobs are made once and reused from write to write, as a cache of encoded
    // pictures would keep them; each write joins them with its small rest.
    const made = await app.session.run(`
      window.__benchBlob = new Blob([window.__benchText]);
      await new Promise((r) => setTimeout(r, 3000));
      return window.__benchBlob.size;`);
    if (!made.ok) throw new Error('making the Blob failed: ' + made.error);
    await report('the same text as a Blob of reused parts posted to a loopback HTTP server instead', `
      const blob = new Blob(['{"small":"part"}', window.__benchBlob]);
      const url = 'http://127.0.0.1:' + args[0] + '/';
      const probe = await window.__benchProbe(() =>
        fetch(url, { method: 'POST', headers: { 'Content-Type': 'text/plain' }, body: blob }).then((r) => r.text()));
      if (Number(probe.answer) !== blob.size) throw new Error('the server got ' + probe.answer + ' of ' + blob.size + ' bytes');
      return probe;`, server.address().port);
  } finally {
    server.close();
  }
}
