// Times the accuracy views (first show, and the redraw after one locator moved, the image reaching
// a Konva layer) on 200 locators over 300 m × 300 m, and the planner with an accuracy target
// through its worker, with the longest gap of a page timer meanwhile and, on small areas, the
// hexagonal grid that reaches the same target by the view; each figure beside its goal.
// Usage: node bench.mjs chromium | app (see run.sh). Prints figures; asserts nothing.
import { bundle, openApp, openServedChromium } from '../lab.mjs';

const engine = process.argv[2] ?? 'chromium';
const runs = Number(process.env.RUNS ?? 41);
const labs = `${await bundle('tests/reference/accuracy-lab.ts')}\n${await bundle('tests/reference/planner-lab.ts')}`;

const { evaluate, stop } =
  engine === 'chromium'
    ? await openServedChromium(labs, { worker: await bundle('src/editor/planner/planner-worker.ts') })
    : await openApp(labs, '__accuracyLab', { pollMs: 250 });

const pct = (v) => `${(100 * v).toFixed(2)} %`;
const ms = (v) => `${v.toFixed(1)} ms`;
const rect = (w, h) => [{ x: -w / 2, y: -h / 2 }, { x: w / 2, y: -h / 2 }, { x: w / 2, y: h / 2 }, { x: -w / 2, y: h / 2 }];
try {
  console.log(`accuracy in ${engine}: ${await evaluate('navigator.userAgent')}`);
  for (const mode of ['accuracy', 'single-failure']) {
    const t = await evaluate(`window.__accuracyLab.time(0, ${JSON.stringify(mode)}, ${runs})`);
    const factor = mode === 'accuracy' ? 1 : 2;
    console.log(
      `${t.scene}, ${mode} view: first show ${ms(t.first)} (goal ≤ ${300 * factor} ms); after one locator moved: ` +
        `median ${ms(t.median)} (goal ≤ ${30 * factor} ms), mean ${ms(t.mean)}, max ${ms(t.max)} (${t.runs} runs); ` +
        `e ≤ 1 m on ${pct(t.withinTarget)}, e₁ ≤ 1 m on ${pct(t.withinTargetSingleFailure)}`,
    );
  }
  const cases = [
    ['60 m × 40 m, KR120-S at 3 m, e ≤ 1 m on 95 %', 60, 40, 'KR120-S', 3, false, 5000],
    ['60 m × 40 m, KR120-S at 3 m, e₁ ≤ 1 m on 95 % (any one failed)', 60, 40, 'KR120-S', 3, true, 5000],
    ['60 m × 40 m, KR140-XL-S at 4 m, e₁ ≤ 1 m on 95 % (any one failed)', 60, 40, 'KR140-XL-S', 4, true, 5000],
    ['300 m × 300 m, KR140-XL-S at 4 m, e ≤ 1 m on 95 %', 300, 300, 'KR140-XL-S', 4, false, 60000],
  ];
  for (const [name, w, h, model, height, singleFailure, goal] of cases) {
    const floor = { width: w, height: h, origin: { x: w / 2, y: h / 2 } };
    const request = {
      area: rect(w, h), model, height, k: 1, share: 0.95, existing: [],
      accuracy: { error: 1, singleFailure, tagHeight: 1.2, angleError: 3, floor },
    };
    const r = await evaluate(`window.__plannerLab.run(${JSON.stringify(request)})`);
    const p = r.result;
    const outcome = p?.kind === 'plan' ? `${p.positions.length} locators reaching ${pct(p.reached)} by the view` : JSON.stringify(p ?? r.error);
    // The hexagonal baseline is searched spacing by spacing through the view's raster: small areas only.
    const hex = w * h <= 2400 ? await evaluate(`window.__accuracyLab.hexAccuracy(${JSON.stringify(request)})`) : undefined;
    const baseline = hex
      ? `; hexagonal grid ${hex.count} locators at ${hex.spacing.toFixed(2)} m reaching ${pct(hex.reached)}` +
        (p?.kind === 'plan' ? `, ratio ${(p.positions.length / hex.count).toFixed(2)}` : '')
      : '';
    console.log(`planner, ${name}: ${outcome} in ${r.milliseconds.toFixed(0)} ms (goal ≤ ${goal} ms); longest page-timer gap ${r.longestStall.toFixed(0)} ms (goal ≤ 50 ms)${baseline}`);
  }
} finally {
  await stop();
}
