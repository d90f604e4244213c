// The heatmap of an editor project: every redraw of the project (floor shown, history change,
// constraint toggled or edited, switch flipped, view chosen, accuracy settings changed) draws the
// floor shown's coverage heatmap, or the accuracy view chosen in its place, into its heatmap group
// and announces the figures for the status bar; while the switch is off, or the floor has no area,
// the image is removed and the figures are withdrawn.
//
// One edit reaches here several times (the edit itself, then the history storing it a moment
// later, an undo through both its item and the history); only a change of what the heatmap shows
// is drawn again.

import { accuracySettings } from '../../project/accuracy-settings';
import type { Floor, Locator } from '../../project/document';
import type { AccuracyShares } from '../../shell/event-bus';
import { AccuracyView } from '../accuracy/accuracy-view';
import type { PointErrors } from '../accuracy/model';
import type { FloorLayers, Project } from '../project';
import type { LocatorPlacement } from './boundary';
import type { CoverageFigures } from './heatmap';
import { HeatmapView } from './heatmap-view';

/** Gives the project its heatmap renderer; one image per project, moved with the floor shown. */
export function attachHeatmap(project: Project): void {
  const heatmap = new StageHeatmap();
  project.heatmapRenderer = (p: Project, layers: FloorLayers) => {
    const { coverage, accuracy } = heatmap.draw(p, layers);
    p.env.bus.emit('HEATMAP_FIGURES', coverage);
    p.env.bus.emit('ACCURACY_FIGURES', accuracy);
  };
  project.accuracyProbe = (floor, x, y) => heatmap.errorsAt(project, floor, x, y);
}

interface Figures {
  coverage: CoverageFigures | undefined;
  accuracy: AccuracyShares | undefined;
}

class StageHeatmap {
  private readonly view = new HeatmapView();
  private readonly accuracy = new AccuracyView();
  /** What the views show: the group they are in, the inputs they were drawn from, their figures. */
  private shown: { layers: FloorLayers; inputs: string; figures: Figures } | undefined;

  draw(project: Project, layers: FloorLayers): Figures {
    const inputs = heatmapInputs(project);
    const shown = this.shown;
    if (shown && shown.layers === layers && shown.inputs === inputs && this.view.intact() && this.accuracy.intact()) {
      return shown.figures;
    }
    const figures = this.drawFloor(project, layers);
    this.shown = { layers, inputs, figures };
    return figures;
  }

  /**
   * The errors the accuracy view shows at a point of `floor`, when it shows that floor: what was
   * drawn last (the pointer asks on every move, so the inputs are not compared again).
   */
  errorsAt(project: Project, floor: Floor, x: number, y: number): PointErrors | undefined {
    const shown = this.shown;
    if (floor !== project.floor || !shown?.figures.accuracy || !this.accuracy.intact()) return undefined;
    return this.accuracy.errorsAt(x, y);
  }

  private drawFloor(project: Project, layers: FloorLayers): Figures {
    const floor = project.floor;
    const none = { coverage: undefined, accuracy: undefined };
    const view = project.env.heatmapView();
    if (!project.env.heatmapEnabled() || !floor || !hasArea(floor)) {
      this.view.clear();
      this.accuracy.clear();
      return none;
    }
    const locators = placedLocators(floor);
    if (view === 'coverage') {
      this.accuracy.clear();
      if (locators.length === 0) {
        // Nothing to draw, but the floor is there: none of it is covered.
        this.view.clear();
        return { ...none, coverage: { atLeast1: 0, atLeast2: 0, atLeast3: 0 } };
      }
      return { ...none, coverage: this.view.draw(layers.heatmapLayer, floor, locators) };
    }
    this.view.clear();
    return { ...none, accuracy: this.accuracy.draw(layers.heatmapLayer, floor, locators, accuracySettings(project.vtData), view) };
  }
}

/** The locators of a floor the heatmap can place. */
export function placedLocators(floor: Floor): Array<Locator & LocatorPlacement> {
  return Array.isArray(floor.locators) ? floor.locators.filter(isPlaced) : [];
}

/**
 * Everything the drawing reads, as text: equal texts draw the same image. The document is changed
 * in place, so its values are copied, not its objects.
 */
function heatmapInputs(project: Project): string {
  const floor = project.floor;
  if (!project.env.heatmapEnabled() || !floor) return '';
  const locators = Array.isArray(floor.locators) ? floor.locators : [];
  const view = project.env.heatmapView();
  return JSON.stringify([
    floor.id, floor.width, floor.height, floor.origin,
    locators.map((l) => l && [l.model, l.position, l.angles, l.constraint]),
    view, view === 'coverage' ? null : accuracySettings(project.vtData),
  ]);
}

export function hasArea(floor: Floor): boolean {
  return floor.width > 0 && floor.height > 0 && Number.isFinite(floor.origin?.x) && Number.isFinite(floor.origin?.y);
}

/** A locator the heatmap can place (a document from a file may lack a member). */
export function isPlaced(locator: Locator): locator is Locator & LocatorPlacement {
  return typeof locator?.position === 'object' && locator.position !== null
    && typeof locator.angles === 'object' && locator.angles !== null && typeof locator.model === 'string';
}
