// Page-side time of saving and opening a 20 MB project through the real bridge, of reading a 7 MB
// picture (as bytes, and on into a data URL), and the longest stall of the UI thread during each.
// Prints figures; asserts nothing.
import { launch, makeHome } from '../../tests/e2e/app.mjs';
import { randomBytes } from 'node:crypto';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

const rounds = Number(process.env.ROUNDS ?? 5);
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
  await measure('fs|read_file 7 MB', readPicture.replace('args[0]', JSON.stringify(picture)) + `
    return performance.now() - t;`);
  await measure('fs|read_file 7 MB to a data URL', readPicture.replace('args[0]', JSON.stringify(picture)) + `
    const url = await new Promise((resolve, reject) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result);
      reader.onerror = () => reject(reader.error);
      reader.readAsDataURL(new Blob([bytes], { type: 'image/jpeg' }));
    });
    if (url.length < 9300000) throw new Error('data URL of ' + url.length + ' characters');
    return performance.now() - t;`);
} finally {
  await app.stop();
}
