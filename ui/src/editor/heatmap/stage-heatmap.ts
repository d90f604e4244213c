// The heatmap of an editor project: every redraw of the project (floor shown, history change,
// constraint toggled or edited, switch flipped) draws the floor shown's heatmap into its heatmap
// group and announces its coverage figures for the status bar; while the switch is off, or the
// floor has no area, the image is removed and the figures are withdrawn.

import type { Floor, Locator } from '../../project/document';
import type { FloorLayers, Project } from '../project';
import type { LocatorPlacement } from './boundary';
import type { CoverageFigures } from './heatmap';
import { HeatmapView } from './heatmap-view';

/** Gives the project its heatmap renderer; one image per project, moved with the floor shown. */
export function attachHeatmap(project: Project): void {
  const view = new HeatmapView();
  project.heatmapRenderer = (p: Project, layers: FloorLayers) => {
    const figures = drawFloor(view, p, layers);
    p.env.bus.emit('HEATMAP_FIGURES', figures);
  };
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

function hasArea(floor: Floor): boolean {
  return floor.width > 0 && floor.height > 0 && Number.isFinite(floor.origin?.x) && Number.isFinite(floor.origin?.y);
}

/** A locator the heatmap can place (a document from a file may lack a member). */
function isPlaced(locator: Locator): locator is Locator & LocatorPlacement {
  return typeof locator?.position === 'object' && locator.position !== null
    && typeof locator.angles === 'object' && locator.angles !== null && typeof locator.model === 'string';
}
