// A page module for timing the accuracy views in a real engine (Chromium in the benchmark,
// WebKitGTK in the application): first show, and the redraw after one locator moved, with the
// image reaching a Konva layer; each timing ends with a pixel read that forces the drawing.

import Konva from 'konva';
import { AccuracyView } from '../../src/editor/accuracy/accuracy-view';
import type { AccuracyMode } from '../../src/editor/accuracy/accuracy-raster';
import { DEFAULT_ACCURACY_SETTINGS } from '../../src/project/accuracy-settings';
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
  private stage: Konva.Stage | undefined;
  private layer: Konva.Layer | undefined;

  private layerFor(scene: Scene): Konva.Layer {
    if (!this.stage || !this.layer) {
      const container = document.createElement('div');
      document.body.append(container);
      this.stage = new Konva.Stage({ container, width: 1000, height: 600 });
      this.layer = new Konva.Layer({ listening: false });
      this.stage.add(this.layer);
    }
    const { floor } = scene;
    const scale = Math.min(1000 / floor.width, 600 / floor.height);
    this.stage.scale({ x: scale, y: scale });
    this.stage.position({ x: floor.origin.x * scale, y: floor.origin.y * scale });
    return this.layer;
  }

  private drawn(view: AccuracyView, scene: Scene, layer: Konva.Layer, mode: AccuracyMode) {
    const figures = view.draw(layer, scene.floor, scene.locators, DEFAULT_ACCURACY_SETTINGS, mode);
    layer.draw();
    layer.getCanvas().getContext().getImageData(0, 0, 1, 1);
    return figures;
  }

  async time(index: number, mode: AccuracyMode, runs: number): Promise<AccuracyTiming> {
    const scene = benchmarkScenes()[index]!;
    const layer = this.layerFor(scene);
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

const lab = new Lab();
(window as unknown as { __accuracyLab: Lab & { randomScene: typeof randomScene } }).__accuracyLab = Object.assign(lab, { randomScene });
