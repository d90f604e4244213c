// A page module for comparing and timing the heatmap in a real engine (Chromium in the page tests
// and benchmarks, WebKitGTK in the application): the typed-array renderer drawn through its stage
// adapter, against the literal Canvas 2D drawing of the same scenes.

import Konva from 'konva';
import { HeatmapRenderer, type CoverageFigures } from '../../src/editor/heatmap/heatmap';
import { HeatmapView } from '../../src/editor/heatmap/heatmap-view';
import { CanvasRampPainter } from '../../src/editor/heatmap/ramp';
import { compareImages, nearEdges, type Fidelity } from './fidelity';
import { LiteralHeatmap } from './literal-heatmap';
import { SceneStage } from './scene-stage';
import { benchmarkScenes, fidelityScenes, randomScene, type Scene } from './scenes';

export interface SceneTiming {
  scene: string;
  /** Typed-array redraw after an edit (one locator moved), including the image reaching the stage, ms. */
  median: number;
  /** The engine's clock may count whole milliseconds: the mean tells what the median rounds. */
  mean: number;
  max: number;
  runs: number;
  literalMedian: number;
  literalMean: number;
  literalRuns: number;
  speedUp: number;
  figures: CoverageFigures | undefined;
  /** Absent when the literal drawing was not run. */
  fidelity: Fidelity | undefined;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
}

function mean(values: number[]): number {
  return values.reduce((sum, v) => sum + v, 0) / values.length;
}

/** An edit between two redraws: the run's locator moved by 10 cm, as a drag ends. */
function moveOne(scene: Scene, run: number): void {
  const locator = scene.locators[run % scene.locators.length];
  if (locator) locator.position.x += 0.1;
}

function nextTask(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

/** A renderer that adds up the time its renders take. */
class TimedRenderer extends HeatmapRenderer {
  spent = 0;

  override render(...args: Parameters<HeatmapRenderer['render']>): ReturnType<HeatmapRenderer['render']> {
    const start = performance.now();
    try {
      return super.render(...args);
    } finally {
      this.spent += performance.now() - start;
    }
  }
}

class Lab {
  private readonly scenes = new SceneStage();
  private readonly view = new HeatmapView();


  /** The typed-array image and the literal drawing of a scene, straight RGBA each. */
  images(scene: Scene): { width: number; height: number; ours: Uint8ClampedArray; literal: Uint8ClampedArray } {
    const image = new HeatmapRenderer(new CanvasRampPainter().paint).render(scene.floor, scene.locators);
    const canvas = new LiteralHeatmap().render(scene.floor, scene.locators);
    if (!image || !canvas) throw new Error(`${scene.name}: the floor has no pixels`);
    const literal = canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height).data;
    return { width: image.width, height: image.height, ours: image.data.slice(), literal };
  }

  fidelity(scene: Scene): Fidelity {
    const { width, height, ours, literal } = this.images(scene);
    return compareImages(scene, width, height, ours, literal);
  }

  fidelityScenes(): Array<{ scene: string; fidelity: Fidelity }> {
    return fidelityScenes().map((scene) => ({ scene: scene.name, fidelity: this.fidelity(scene) }));
  }

  /** One stage redraw, forced to finish by reading a pixel of the layer's canvas. */
  private redraw(scene: Scene, layer: Konva.Layer): CoverageFigures | undefined {
    const figures = this.view.draw(layer, scene.floor, scene.locators);
    layer.draw();
    layer.getCanvas().getContext().getImageData(0, 0, 1, 1);
    return figures;
  }

  async time(index: number, options: { runs: number; literalRuns: number }): Promise<SceneTiming> {
    const scene = benchmarkScenes()[index]!;
    const layer = this.scenes.layerFor(scene);
    let figures: CoverageFigures | undefined;
    for (let i = 0; i < 3; i++) figures = this.redraw(scene, layer); // warm-up
    const times: number[] = [];
    for (let i = 0; i < options.runs; i++) {
      await nextTask();
      moveOne(scene, i);
      const start = performance.now();
      figures = this.redraw(scene, layer);
      times.push(performance.now() - start);
    }
    const ours = new HeatmapRenderer(new CanvasRampPainter().paint).render(scene.floor, scene.locators)!;
    const literal = new LiteralHeatmap();
    const literalTimes: number[] = [];
    let literalData: Uint8ClampedArray | undefined;
    for (let i = 0; i < options.literalRuns; i++) {
      await nextTask();
      const start = performance.now();
      const canvas = literal.render(scene.floor, scene.locators)!;
      canvas.getContext('2d')!.getImageData(0, 0, 1, 1);
      literalTimes.push(performance.now() - start);
      literalData = canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height).data;
    }
    const literalMedian = literalTimes.length ? median(literalTimes) : NaN;
    const m = median(times);
    return {
      scene: scene.name,
      median: m,
      mean: mean(times),
      max: Math.max(...times),
      runs: times.length,
      literalMedian,
      literalMean: literalTimes.length ? mean(literalTimes) : NaN,
      literalRuns: literalTimes.length,
      speedUp: literalMedian / m,
      figures,
      fidelity: literalData ? compareImages(scene, ours.width, ours.height, ours.data, literalData) : undefined,
    };
  }

  /**
   * Draws a scene through the stage adapter `times` times and reports what the layer holds: the
   * heatmap nodes with their placement, and the stage's colour at a floor point.
   */
  onStage(scene: Scene, times: number, probe: { x: number; y: number }) {
    const layer = this.scenes.layerFor(scene);
    let figures: CoverageFigures | undefined;
    for (let i = 0; i < times; i++) figures = this.view.draw(layer, scene.floor, scene.locators);
    layer.draw();
    const nodes = layer.find('.heatmap').map((n) => ({
      x: n.x(),
      y: n.y(),
      scaleX: n.scaleX(),
      scaleY: n.scaleY(),
      opacity: n.opacity(),
      listening: n.listening(),
    }));
    const at = this.scenes.stage!.getAbsoluteTransform().point(probe);
    const ratio = layer.getCanvas().getPixelRatio();
    const colour = Array.from(
      layer.getCanvas().getContext().getImageData(Math.floor(at.x * ratio), Math.floor(at.y * ratio), 1, 1).data,
    );
    return { nodes, colour, figures };
  }

  /**
   * Means of the redraw's parts after an edit (one locator moved): the raster pass, the image
   * reaching the canvas and its node, and the layer drawing it. Means, as the engine's clock may
   * count whole milliseconds.
   */
  async profile(index: number, runs: number): Promise<{ render: number; put: number; stage: number }> {
    const scene = benchmarkScenes()[index]!;
    const layer = this.scenes.layerFor(scene);
    // The layer holds only the image timed.
    this.view.clear();
    const renderer = new TimedRenderer(new CanvasRampPainter().paint);
    const view = new HeatmapView(renderer);
    const sums = { render: 0, put: 0, stage: 0 };
    for (let i = 0; i < runs + 3; i++) {
      await nextTask();
      moveOne(scene, i);
      if (i === 3) renderer.spent = 0;
      const t0 = performance.now();
      view.draw(layer, scene.floor, scene.locators);
      const t1 = performance.now();
      layer.draw();
      layer.getCanvas().getContext().getImageData(0, 0, 1, 1);
      const t2 = performance.now();
      if (i < 3) continue;
      sums.put += t1 - t0;
      sums.stage += t2 - t1;
    }
    view.clear();
    sums.put -= renderer.spent;
    return { render: renderer.spent / runs, put: sums.put / runs, stage: sums.stage / runs };
  }

  /** Where ours and the literal drawing differ by more than 3 levels: near an edge or not, and samples. */
  differences(index: number, samples = 12) {
    const scene = benchmarkScenes()[index]!;
    const { width, height, ours, literal } = this.images(scene);
    const near = nearEdges(scene, width, height);
    let nearEdge = 0;
    let inside = 0;
    const shown: Array<{ x: number; y: number; near: number; ours: number[]; literal: number[] }> = [];
    for (let p = 0; p < width * height; p++) {
      const q = 4 * p;
      if (ours[q + 3] === 0 || literal[q + 3] === 0) continue;
      let worst = 0;
      for (let c = 0; c < 4; c++) worst = Math.max(worst, Math.abs(ours[q + c]! - literal[q + c]!));
      if (worst <= 3) continue;
      if (near[p]) nearEdge++;
      else inside++;
      if (shown.length < samples && (shown.length < samples / 2 || !near[p])) {
        shown.push({ x: p % width, y: Math.floor(p / width), near: near[p]!, ours: Array.from(ours.subarray(q, q + 4)), literal: Array.from(literal.subarray(q, q + 4)) });
      }
    }
    return { nearEdge, inside, shown };
  }

  sceneNames(): string[] {
    return benchmarkScenes().map((s) => s.name);
  }
}

const lab = new Lab();
export type HeatmapLab = typeof lab;
(window as unknown as { __heatmapLab: HeatmapLab & { randomScene: typeof randomScene } }).__heatmapLab =
  Object.assign(lab, { randomScene });
