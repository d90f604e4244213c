// The heatmap of an editor project: every redraw of the project (floor shown, history change,
// constraint toggled or edited, switch flipped) draws the floor shown's heatmap into its heatmap
// group and announces its coverage figures for the status bar; while the switch is off, or the
// floor has no area, the image is removed and the figures are withdrawn.
//
// One edit reaches here several times (the edit itself, then the history storing it a moment
// later, an undo through both its item and the history); only a change of what the heatmap shows
// is drawn again.

import type { Floor, Locator } from '../../project/document';
import type { FloorLayers, Project } from '../project';
import type { LocatorPlacement } from './boundary';
import type { CoverageFigures } from './heatmap';
import { HeatmapView } from './heatmap-view';

/** Gives the project its heatmap renderer; one image per project, moved with the floor shown. */
export function attachHeatmap(project: Project): void {
  const heatmap = new StageHeatmap();
  project.heatmapRenderer = (p: Project, layers: FloorLayers) => {
    p.env.bus.emit('HEATMAP_FIGURES', heatmap.draw(p, layers));
  };
}

class StageHeatmap {
  private readonly view = new HeatmapView();
  /** What the view shows: the group it is in, the inputs it was drawn from, its figures. */
  private shown: { layers: FloorLayers; inputs: string; figures: CoverageFigures | undefined } | undefined;

  draw(project: Project, layers: FloorLayers): CoverageFigures | undefined {
    const inputs = heatmapInputs(project);
    const shown = this.shown;
    if (shown && shown.layers === layers && shown.inputs === inputs && this.view.intact()) return shown.figures;
    const figures = drawFloor(this.view, project, layers);
    this.shown = { layers, inputs, figures };
    return figures;
  }
}

function drawFloor(view: HeatmapView, project: Project, layers: FloorLayers): CoverageFigures | undefined {
  const floor = project.floor;
  if (!project.env.heatmapEnabled() || !floor || !hasArea(floor)) {
    view.clear();
    return undefined;
  }
  const locators = Array.isArray(floor.locators) ? floor.locators.filter(isPlaced) : [];
  if (locators.length === 0) {
    // Nothing to draw, but the floor is there: none of it is covered.
    view.clear();
    return { atLeast1: 0, atLeast2: 0, atLeast3: 0 };
  }
  return view.draw(layers.heatmapLayer, floor, locators);
}

/**
 * Everything the drawing reads, as text: equal texts draw the same image. The document is changed
 * in place, so its values are copied, not its objects.
 */
function heatmapInputs(project: Project): string {
  const floor = project.floor;
  if (!project.env.heatmapEnabled() || !floor) return '';
  const locators = Array.isArray(floor.locators) ? floor.locators : [];
  return JSON.stringify([
    floor.id, floor.width, floor.height, floor.origin,
    locators.map((l) => l && [l.model, l.position, l.angles, l.constraint]),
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
