// The Konva stage the labs draw a scene on: 1000 × 600 px, made once, scaled and placed so that
// the scene's floor fills it.

import Konva from 'konva';
import type { Scene } from './scenes';

export class SceneStage {
  private made: { stage: Konva.Stage; layer: Konva.Layer } | undefined;

  get stage(): Konva.Stage | undefined {
    return this.made?.stage;
  }

  /** The stage's one layer, shown over the scene's floor. */
  layerFor(scene: Scene): Konva.Layer {
    if (!this.made) {
      const container = document.createElement('div');
      document.body.append(container);
      const stage = new Konva.Stage({ container, width: 1000, height: 600 });
      // A layer of the drawn image alone: it does not listen, so no hit canvas is drawn with it.
      const layer = new Konva.Layer({ listening: false });
      stage.add(layer);
      this.made = { stage, layer };
    }
    const { stage, layer } = this.made;
    const { floor } = scene;
    const scale = Math.min(1000 / floor.width, 600 / floor.height);
    stage.scale({ x: scale, y: scale });
    stage.position({ x: floor.origin.x * scale, y: floor.origin.y * scale });
    return layer;
  }
}
