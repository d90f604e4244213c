// The coverage heatmap in the real window (WebKitGTK): the image of one untilted locator, a
// constraint that clips only its own locator, the status bar's figures for two locators, and the
// typed-array image against the literal canvas drawing in this engine.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { labScript, launch, makeHome } from './app.mjs';

let app;
before(async () => {
  app = await launch(makeHome().env);
  await app.session.waitFor('!!(window.__vantorTest.project() && window.__vantorTest.project().floor)', 30000);
});
after(async () => app?.stop());

const untilted = (x, y, extra = {}) => ({
  id: `l${x}${y}`, name: 'L', model: 'KR120-S', position: { x, y, z: 3 }, angles: { yaw: 0, pitch: 0, roll: 0 }, ...extra,
});

/**
 * Puts these locators on a 20 m × 20 m floor with the origin at its centre, redraws as a history
 * change does, and returns the heatmap image's row through floor y = `y` (RGBA per 3 px/m pixel)
 * and the status bar's figures.
 */
async function show(locators, y = 0) {
  const result = await app.session.run(`
    const [locators, y] = args;
    const project = window.__vantorTest.project();
    const floor = project.floor;
    Object.assign(floor, { width: 20, height: 20, origin: { x: 10, y: 10 } });
    floor.locators.splice(0, floor.locators.length, ...locators);
    project.redrawHeatmap();
    const image = project.heatmapLayer.findOne('.heatmap').image();
    const data = image.getContext('2d').getImageData(0, 0, image.width, image.height).data;
    const at = 3 * (y + 10);
    const row = Array.from(data.subarray(4 * image.width * at, 4 * image.width * (at + 1)));
    // Magenta inside the coverage (a rim pixel, half covered, is purple by the blend itself).
    const w = image.width;
    const covered = (p) => data[4 * p + 3] > 0;
    let magenta = 0;
    for (let y = 1; y < image.height - 1; y++) {
      for (let x = 1; x < w - 1; x++) {
        const p = y * w + x;
        if (data[4 * p + 2] <= 64) continue;
        if ([p - w - 1, p - w, p - w + 1, p - 1, p + 1, p + w - 1, p + w, p + w + 1].every(covered)) magenta++;
      }
    }
    const figures = [1, 2, 3].map((n) => document.getElementById('statusbar-coverage-' + n).textContent);
    return { row, magenta, width: image.width, figures };
  `, locators, y);
  assert.ok(result.ok, result.error);
  return result.value;
}

/** Floor x (metres, pixel centres) of the row's pixels that satisfy `keep`. */
const xs = ({ row }, keep) => {
  const out = [];
  for (let p = 0; p < row.length / 4; p++) if (keep(row.slice(4 * p, 4 * p + 4))) out.push((p + 0.5) / 3 - 10);
  return out;
};

test('an untilted KR120-S 3 m high: a circle of about 5.41 m, green to about 2.31 m', async () => {
  const shown = await show([untilted(0, 0)]);
  const covered = xs(shown, ([, , , a]) => a > 0);
  const green = xs(shown, ([r, g, b, a]) => a > 0 && r <= 8 && g >= 247 && b <= 8);
  const pixel = 1 / 3;
  assert.ok(Math.abs(Math.max(...covered) - 5.41) <= pixel && Math.abs(-Math.min(...covered) - 5.41) <= pixel, `${covered.at(0)} .. ${covered.at(-1)}`);
  assert.ok(Math.abs(Math.max(...green) - 2.31) <= pixel && Math.abs(-Math.min(...green) - 2.31) <= pixel, `${green.at(0)} .. ${green.at(-1)}`);
  assert.equal(shown.magenta, 0);
});

test('only the first of two locators is constrained: the second is not clipped and no magenta shows', async () => {
  const square = [{ x: -1, y: -1 }, { x: 1, y: -1 }, { x: 1, y: 1 }, { x: -1, y: 1 }];
  const shown = await show([untilted(-6, 0, { constraint: square }), untilted(3, 0)]);
  const covered = xs(shown, ([, , , a]) => a > 0);
  const first = covered.filter((x) => x < -4);
  const second = covered.filter((x) => x > -4);
  // The first keeps its square (to a pixel of its edges); the second reaches its full radius both ways.
  assert.ok(Math.min(...first) >= -7 - 1 / 3 && Math.max(...first) <= -5 + 1 / 3, `${first.at(0)} .. ${first.at(-1)}`);
  assert.ok(Math.abs(Math.min(...second) - (3 - 5.41)) <= 1 / 3 && Math.abs(Math.max(...second) - (3 + 5.41)) <= 1 / 3,
    `${second.at(0)} .. ${second.at(-1)}`);
  assert.equal(shown.magenta, 0);
});

test('a locator moved: the image shows it where it went and nothing where it was', async () => {
  // Enough others that the edit redraws only the boxes it touches; they cover only y > 0.
  const others = Array.from({ length: 11 }, (_, i) => untilted(-9 + 1.8 * i, 6));
  const before = xs(await show([untilted(-7, -6), ...others], -6), ([, , , a]) => a > 0);
  const after = xs(await show([untilted(7, -6), ...others], -6), ([, , , a]) => a > 0);
  assert.ok(before.length > 0 && before.every((x) => Math.abs(x + 7) < 5.41 + 0.5), `${before.at(0)} .. ${before.at(-1)}`);
  assert.ok(after.length > 0 && after.every((x) => Math.abs(x - 7) < 5.41 + 0.5), `${after.at(0)} .. ${after.at(-1)}`);
});

test('two untilted KR120-S 4 m apart on 20 m × 20 m: the status bar reads about 33.4 %, 12.3 % and 0 %', async () => {
  const shown = await show([untilted(-2, 0), untilted(2, 0)]);
  const [one, two, three] = shown.figures.map((f) => Number.parseFloat(f));
  assert.ok(Math.abs(one / 33.4 - 1) <= 0.02, shown.figures.join(' '));
  assert.ok(Math.abs(two / 12.3 - 1) <= 0.02, shown.figures.join(' '));
  assert.equal(three, 0);
});

test('in this engine the image matches the literal canvas drawing of the same scenes', async () => {
  const script = await labScript('heatmap-lab');
  const loaded = await app.session.run(`${script}\nreturn window.__heatmapLab.fidelityScenes();`);
  assert.ok(loaded.ok, loaded.error);
  for (const { scene, fidelity } of loaded.value) {
    console.log(scene, JSON.stringify(fidelity));
    assert.ok(fidelity.bothCover > 1000, scene);
    assert.equal(fidelity.coverageDiffersAwayFromEdges, 0, scene);
    assert.ok(fidelity.beyondThreeLevels / fidelity.bothCover <= 0.01, `${scene}: ${JSON.stringify(fidelity)}`);
  }
});
