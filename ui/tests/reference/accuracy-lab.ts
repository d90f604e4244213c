// A page module for timing the accuracy views in a real engine (Chromium in the benchmark,
// WebKitGTK in the application): first show, and the redraw after one locator moved, with the
// image reaching a Konva layer; each timing ends with a pixel read that forces the drawing.

import Konva from 'konva';
import { AccuracyView } from '../../src/editor/accuracy/accuracy-view';
import type { AccuracyMode } from '../../src/editor/accuracy/accuracy-raster';
import { coverageBoundary } from '../../src/editor/heatmap/boundary';
import { viewShare, type AccuracyPlanRequest } from '../../src/editor/planner/accuracy-planner';
import { areaCoverage } from '../../src/editor/planner/area-grid';
import type { PlanePoint } from '../../src/project/document';
import { DEFAULT_ACCURACY_SETTINGS } from '../../src/project/accuracy-settings';
import { SceneStage } from './scene-stage';
import { benchmarkScenes, randomScene, type Scene } from './scenes';

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
}

const nextTask = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));

export interface AccuracyTiming {
  scene: string;
  mode: AccuracyMode;
  /** First show on a new view, median of a few, ms. */
  first: number;
  /** Redraw after one locator moved by 10 cm, ms. */
  median: number;
  mean: number;
  max: number;
  runs: number;
  withinTarget: number;
  withinTargetSingleFailure: number;
}

class Lab {
  private readonly scenes = new SceneStage();


  private drawn(view: AccuracyView, scene: Scene, layer: Konva.Layer, mode: AccuracyMode) {
    const figures = view.draw(layer, scene.floor, scene.locators, DEFAULT_ACCURACY_SETTINGS, mode);
    layer.draw();
    layer.getCanvas().getContext().getImageData(0, 0, 1, 1);
    return figures;
  }

  async time(index: number, mode: AccuracyMode, runs: number): Promise<AccuracyTiming> {
    const scene = benchmarkScenes()[index]!;
    const layer = this.scenes.layerFor(scene);
    const firsts: number[] = [];
    for (let i = 0; i < 4; i++) {
      await nextTask();
      const view = new AccuracyView();
      const start = performance.now();
      this.drawn(view, scene, layer, mode);
      if (i > 0) firsts.push(performance.now() - start); // the first run warms the engine up
      view.clear();
    }
    const view = new AccuracyView();
    let figures = this.drawn(view, scene, layer, mode);
    const times: number[] = [];
    for (let i = 0; i < runs; i++) {
      await nextTask();
      scene.locators[i % scene.locators.length]!.position.x += 0.1;
      const start = performance.now();
      figures = this.drawn(view, scene, layer, mode);
      times.push(performance.now() - start);
    }
    view.clear();
    return {
      scene: scene.name,
      mode,
      first: median(firsts),
      median: median(times),
      mean: times.reduce((s, v) => s + v, 0) / times.length,
      max: Math.max(...times),
      runs,
      withinTarget: figures!.withinTarget,
      withinTargetSingleFailure: figures!.withinTargetSingleFailure,
    };
  }
}

/**
 * The baseline for an accuracy plan: a regular hexagonal grid of the request's locators, its
 * spacing shrunk in 2 % steps until the accuracy view's share of the area reaches the target;
 * the locators that see some of the area count.
 */
export function hexAccuracy(request: AccuracyPlanRequest): { count: number; spacing: number; reached: number } | undefined {
  const { area, model, height } = request;
  const radius = coverageBoundary({ model, position: { x: 0, y: 0, z: height }, angles: { yaw: 0, pitch: 0, roll: 0 } }).dMax / 3;
  const xs = area.map((p) => p.x);
  const ys = area.map((p) => p.y);
  const [x0, x1, y0, y1] = [Math.min(...xs) - radius, Math.max(...xs) + radius, Math.min(...ys) - radius, Math.max(...ys) + radius];
  for (let spacing = 2.2 * radius; spacing > radius / 10; spacing *= 0.98) {
    const rowStep = (spacing * Math.sqrt(3)) / 2;
    let best: { count: number; spacing: number; reached: number } | undefined;
    for (const [px, py] of [[0, 0], [0.5, 0], [0, 0.5], [0.5, 0.5]] as const) {
      const positions: PlanePoint[] = [];
      for (let row = 0, y = y0 + py * rowStep; y <= y1; row++, y += rowStep) {
        for (let x = x0 + px * spacing + (row % 2 ? spacing / 2 : 0); x <= x1; x += spacing) positions.push({ x, y });
      }
      const locators = positions.map((p) => ({ model, position: { ...p, z: height }, angles: { yaw: 0, pitch: 0, roll: 0 } }));
      const { seenBy } = areaCoverage(area, locators);
      const seeing = locators.filter((_, i) => seenBy[i]! > 0);
      const reached = viewShare(request, seeing);
      if (reached >= request.share && (!best || seeing.length < best.count)) best = { count: seeing.length, spacing, reached };
    }
    if (best) return best;
  }
  return undefined;
}

const lab = Object.assign(new Lab(), { hexAccuracy });
(window as unknown as { __accuracyLab: typeof lab & { randomScene: typeof randomScene } }).__accuracyLab = Object.assign(lab, { randomScene });
