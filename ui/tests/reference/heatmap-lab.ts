// A page module for comparing and timing the heatmap in a real engine (Chromium in the page tests
// and benchmarks, WebKitGTK in the application): the typed-array renderer drawn through its stage
// adapter, against the literal Canvas 2D drawing of the same scenes.

import Konva from 'konva';
import { HeatmapRenderer, type CoverageFigures } from '../../src/editor/heatmap/heatmap';
import { HeatmapView } from '../../src/editor/heatmap/heatmap-view';
import { compareImages, type Fidelity } from './fidelity';
import { LiteralHeatmap } from './literal-heatmap';
import { benchmarkScenes, fidelityScenes, randomScene, type Scene } from './scenes';

export interface SceneTiming {
  scene: string;
  /** Typed-array redraw including the image reaching the stage, milliseconds. */
  median: number;
  max: number;
  runs: number;
  literalMedian: number;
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

function nextTask(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

class Lab {
  private stage: Konva.Stage | undefined;
  private layer: Konva.Layer | undefined;
  private readonly view = new HeatmapView();

  private stageFor(scene: Scene): Konva.Layer {
    if (!this.stage || !this.layer) {
      const container = document.createElement('div');
      document.body.append(container);
      this.stage = new Konva.Stage({ container, width: 1000, height: 600 });
      this.layer = new Konva.Layer();
      this.stage.add(this.layer);
    }
    const { floor } = scene;
    const scale = Math.min(1000 / floor.width, 600 / floor.height);
    this.stage.scale({ x: scale, y: scale });
    this.stage.position({ x: floor.origin.x * scale, y: floor.origin.y * scale });
    return this.layer;
  }

  /** The typed-array image and the literal drawing of a scene, straight RGBA each. */
  images(scene: Scene): { width: number; height: number; ours: Uint8ClampedArray; literal: Uint8ClampedArray } {
    const image = new HeatmapRenderer().render(scene.floor, scene.locators);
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
    const layer = this.stageFor(scene);
    let figures: CoverageFigures | undefined;
    for (let i = 0; i < 3; i++) figures = this.redraw(scene, layer); // warm-up
    const times: number[] = [];
    for (let i = 0; i < options.runs; i++) {
      await nextTask();
      const start = performance.now();
      figures = this.redraw(scene, layer);
      times.push(performance.now() - start);
    }
    const ours = new HeatmapRenderer().render(scene.floor, scene.locators)!;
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
      max: Math.max(...times),
      runs: times.length,
      literalMedian,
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
    const layer = this.stageFor(scene);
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
    const at = this.stage!.getAbsoluteTransform().point(probe);
    const ratio = layer.getCanvas().getPixelRatio();
    const colour = Array.from(
      layer.getCanvas().getContext().getImageData(Math.floor(at.x * ratio), Math.floor(at.y * ratio), 1, 1).data,
    );
    return { nodes, colour, figures };
  }

  sceneNames(): string[] {
    return benchmarkScenes().map((s) => s.name);
  }
}

const lab = new Lab();
export type HeatmapLab = typeof lab;
(window as unknown as { __heatmapLab: HeatmapLab & { randomScene: typeof randomScene } }).__heatmapLab =
  Object.assign(lab, { randomScene });
