// The coverage planner against a regular hexagonal grid sized to reach the same target on the same
// area: both counts, the shares reached, the planner's time through its worker and the longest
// gap of a page timer meanwhile. Usage: node bench.mjs chromium | app (see run.sh).
// Prints figures; asserts nothing.
import { bundle, openApp, openServedChromium } from '../lab.mjs';

const engine = process.argv[2] ?? 'chromium';
const lab = await bundle('tests/reference/planner-lab.ts');

const { evaluate, stop } =
  engine === 'chromium'
    ? await openServedChromium(lab, { worker: await bundle('src/editor/planner/planner-worker.ts'), body: '<body></body>' })
    : await openApp(lab, '__plannerLab', { pollMs: 1000 });

const rect = (w, h) => [{ x: 0, y: 0 }, { x: w, y: 0 }, { x: w, y: h }, { x: 0, y: h }];
const ell = [{ x: 0, y: 0 }, { x: 120, y: 0 }, { x: 120, y: 30 }, { x: 40, y: 30 }, { x: 40, y: 80 }, { x: 0, y: 80 }];
const cases = [];
for (const [label, area] of [['60 m × 40 m', rect(60, 40)], ['L-shape 120 m × 80 m', ell]]) {
  for (const k of [1, 2]) cases.push({ name: `${label}, k = ${k}, 95 %`, request: { area, model: 'KR120-S', height: 3, k, share: 0.95, existing: [] } });
}
cases.push({ name: '60 m × 40 m, k = 1, 99 %', request: { area: rect(60, 40), model: 'KR120-S', height: 3, k: 1, share: 0.99, existing: [] } });
const pct = (v) => `${(100 * v).toFixed(2)} %`;
try {
  console.log(`planner in ${engine}: ${await evaluate('navigator.userAgent')}`);
  for (const c of cases) {
    const r = await evaluate(`window.__plannerLab.compare(${JSON.stringify(c.name)}, ${JSON.stringify(c.request)})`);
    const p = r.planner.result;
    const planned = p?.kind === 'plan' ? `${p.positions.length} locators reaching ${pct(p.reached)} (candidate spacing ${p.spacing} m)` : JSON.stringify(p ?? r.planner.error);
    const hex = r.hex ? `${r.hex.count} locators at ${r.hex.spacing.toFixed(2)} m reaching ${pct(r.hex.reached)}` : 'none reaches it';
    const ratio = p?.kind === 'plan' && r.hex ? ` ratio ${(p.positions.length / r.hex.count).toFixed(2)}` : '';
    console.log(`${c.name}: planner ${planned} in ${r.planner.milliseconds.toFixed(0)} ms (longest page-timer gap ${r.planner.longestStall.toFixed(0)} ms); hexagonal grid ${hex};${ratio}`);
  }
  const big = { area: rect(300, 300), model: 'KR120-S', height: 8, k: 1, share: 0.95, existing: [] };
  const r = await evaluate(`window.__plannerLab.run(${JSON.stringify(big)})`);
  const p = r.result;
  console.log(`300 m × 300 m at 8 m, k = 1, 95 %: ${p?.kind === 'plan' ? `${p.positions.length} locators reaching ${pct(p.reached)}` : JSON.stringify(p ?? r.error)} in ${r.milliseconds.toFixed(0)} ms (longest page-timer gap ${r.longestStall.toFixed(0)} ms)`);
} finally {
  await stop();
}
