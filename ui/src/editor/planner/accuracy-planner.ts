// The accuracy planner: places as few new locators as it can so that the predicted error e (or,
// held with any one locator failed, e₁) is at most T on a share p of an area, by the accuracy
// view's model on the floor's own raster. New locators are untilted, of one model and height, on
// a lattice of candidate points inside the area.
//
// Greedy by gain with lazy re-evaluation: a candidate's gain is what it adds to every pixel's
// score (how close the pixel is to the target, and a full point once it reaches it); gains only
// rarely grow when others are placed, so the best stale gain is evaluated again until it stays on
// top. Then removes, latest first, every locator the target does not need. The plan is checked by
// the accuracy view's own raster at the positions it would be applied at, and topped up while
// that check falls short. Last, a regular hexagonal grid that reaches the target by the view
// (spacing by bisection, unneeded locators removed) is proposed instead when it needs fewer. Needs neither DOM nor stage: it runs in the planner's worker.

import type { PlanePoint } from '../../project/document';
import { drawableBoundary, PIXELS_PER_METRE, type LocatorPlacement } from '../heatmap/boundary';
import { CoverMarker } from '../heatmap/cover';
import { AccuracySearch, CandidateFootprint, type AccuracyPlanRequest } from './accuracy-search';
import { areaCoverage } from './area-grid';
import { hexagonalPlan } from './hexagonal-plan';
import { insidePolygon, round3 } from './plan-geometry';
import { MAX_NEW_LOCATORS, type PlanHooks, type PlanResult } from './planner';
import { ViewCheck } from './view-check';

export type { AccuracyPlanRequest, AccuracyTarget } from './accuracy-search';
export { viewShare } from './view-check';

/** Candidates at most, as for coverage: their spacing grows on large areas. */
const MAX_CANDIDATES = 40_000;
/** Pixel evaluations of the first gains at most. */
const MAX_EVALUATIONS = 5e7;

export function planAccuracy(request: AccuracyPlanRequest, hooks: PlanHooks = {}): PlanResult {
  const { area, model, height, accuracy: target } = request;
  if (area.length < 3 || !(height > 0)) return { kind: 'too-small' };
  const left = -target.floor.origin.x;
  const top = -target.floor.origin.y;
  const search = new AccuracySearch(left, top, area, target);
  if (search.pixels === 0) return { kind: 'too-small' };
  const share = Math.min(1, Math.max(0, request.share));
  const check = new ViewCheck(request);
  const needed = Math.ceil(share * search.pixels);
  const { width, height: boxHeight } = search;

  // The existing locators, by the covers the view gives them on this box.
  const covers = new CoverMarker();
  const ox = PIXELS_PER_METRE * left + search.gx0;
  const oy = PIXELS_PER_METRE * top + search.gy0;
  for (const locator of request.existing) {
    const drawable = drawableBoundary(locator);
    const cover = drawable && covers.cover(locator, drawable.boundary, ox, oy, width, boxHeight);
    if (!cover) continue;
    const id = search.contributors.push({ ...locator.position }) - 1;
    const pixels: number[] = [];
    const cw = cover.x1 - cover.x0;
    for (let i = 0; i < cover.inside.length; i++) {
      if (cover.inside[i]) pixels.push((cover.y0 + Math.floor(i / cw)) * width + cover.x0 + (i % cw));
    }
    search.change(id, pixels, 1);
  }

  // Only the single-failure score costs enough to be estimated from a sample.
  const footprint = new CandidateFootprint(model, height, target.tagHeight, target.singleFailure);
  const areaMetres = search.pixels / PIXELS_PER_METRE ** 2;
  // Every candidate's gain is evaluated over its footprint at the start: a large footprint on a
  // large area spaces the candidates wider.
  const step = Math.max(
    PIXELS_PER_METRE,
    Math.ceil(PIXELS_PER_METRE * Math.sqrt(areaMetres / MAX_CANDIDATES)),
    Math.ceil(Math.sqrt((search.pixels * footprint.sample.length) / MAX_EVALUATIONS)),
  );
  const candidates: Array<{ px: number; py: number }> = [];
  for (let py = 0; py <= boxHeight; py += step) {
    for (let px = 0; px <= width; px += step) {
      if (insidePolygon(search.metresX(px), search.metresY(py), area)) candidates.push({ px, py });
    }
  }
  if (candidates.length === 0) return { kind: 'too-small' };

  const scratch = new Int32Array(footprint.offsets.length / 2);
  const pixelsOf = (c: number): Int32Array => footprint.pixels(candidates[c]!.px, candidates[c]!.py, width, boxHeight, scratch);
  const gains = Float64Array.from(candidates, (_, c) => search.gain(pixelsOf(c), footprint.terms, footprint.sample));
  const fresh = new Int32Array(candidates.length);
  const placed: Array<{ c: number; id: number }> = [];
  let round = 0;

  const place = (c: number): void => {
    const id = search.contributors.push({ x: search.metresX(candidates[c]!.px), y: search.metresY(candidates[c]!.py), z: height }) - 1;
    search.change(id, [...pixelsOf(c)].filter((q) => q >= 0), 1);
    placed.push({ c, id });
    round++;
  };
  /** The candidate of the highest gain, its gain evaluated after the last placement; −1 when none gains. */
  const best = (): number => {
    for (;;) {
      let top = -1;
      for (let c = 0; c < gains.length; c++) if (gains[c]! > 1e-9 && (top < 0 || gains[c]! > gains[top]!)) top = c;
      if (top < 0 || fresh[top] === round) return top;
      gains[top] = search.gain(pixelsOf(top), footprint.terms, footprint.sample);
      fresh[top] = round;
    }
  };
  const grow = (goal: number): boolean => {
    while (search.good < goal) {
      const c = placed.length < MAX_NEW_LOCATORS ? best() : -1;
      if (c < 0) return false;
      place(c);
      gains[c] = 0;
      fresh[c] = round;
      hooks.progress?.(0.8 * Math.min(1, search.good / Math.max(1, needed)));
    }
    return true;
  };

  const positions = (): PlanePoint[] => placed.map(({ id }) => ({ x: round3(search.contributors[id]!.x), y: round3(search.contributors[id]!.y) }));
  const asLocators = (points: PlanePoint[]): LocatorPlacement[] => [
    ...request.existing,
    ...points.map((p) => ({ model, position: { ...p, z: height }, angles: { yaw: 0, pitch: 0, roll: 0 } })),
  ];

  const prune = (): void => {
    // Latest first: the greedy's last picks gain least.
    for (let i = placed.length - 1; i >= 0; i--) {
      const { c, id } = placed[i]!;
      const pixels = [...pixelsOf(c)].filter((q) => q >= 0);
      search.change(id, pixels, -1);
      if (search.good >= needed) {
        placed.splice(i, 1);
        // Its candidate may be the best place again later.
        gains[c] = search.gain(pixelsOf(c), footprint.terms, footprint.sample);
        fresh[c] = -1;
      } else {
        search.change(id, pixels, 1);
      }
      hooks.progress?.(0.8 + 0.2 * (1 - i / Math.max(1, placed.length)));
    }
    round++;
  };

  let goal = needed;
  for (let attempt = 0; attempt < 8; attempt++) {
    if (!grow(goal)) break;
    if (attempt === 0) prune();
    const reached = check.share(asLocators(positions()));
    if (reached >= share) {
      const hex = hexagonalPlan(request, request.existing, check);
      const points = hex && hex.length < placed.length ? hex : positions();
      return {
        kind: 'plan',
        positions: points,
        reached: points === hex ? check.share(asLocators(points)) : reached,
        shares: areaCoverage(area, asLocators(points)).shares,
        spacing: step / PIXELS_PER_METRE,
      };
    }
    // The view's raster falls short of the search's estimate (it leaves out a pixel's weakest
    // contributors when one fails): add locators for what is missing.
    goal = Math.min(search.pixels, Math.max(search.good, goal) + Math.ceil((share - reached) * search.pixels) + 1);
  }
  // The search found nothing; a regular grid may.
  const hex = hexagonalPlan(request, request.existing, check);
  if (hex) {
    return { kind: 'plan', positions: hex, reached: check.share(asLocators(hex)), shares: areaCoverage(area, asLocators(hex)).shares, spacing: step / PIXELS_PER_METRE };
  }
  return { kind: 'unreachable', reached: check.share(asLocators(positions())), count: placed.length };
}
