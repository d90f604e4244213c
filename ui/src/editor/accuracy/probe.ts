// The errors at a point of any floor of the open project: what the accuracy view shows there when
// it shows that floor, else the same raster computed for that floor alone.

import { accuracySettings } from '../../project/accuracy-settings';
import { placedLocators } from '../heatmap/stage-heatmap';
import type { Project } from '../project';
import { AccuracyRaster } from './accuracy-raster';
import type { PointErrors } from './model';

/** The errors at floor point (x, y) of the floor with this id; null for no such floor or a point off it. */
export function accuracyAt(project: Project, floorId: string, x: number, y: number): PointErrors | null {
  const floor = project.vtData.floors.find((f) => f.id === floorId);
  if (!floor) return null;
  const shown = project.accuracyProbe?.(floor, x, y);
  if (shown) return shown;
  const raster = new AccuracyRaster();
  if (!raster.render(floor, placedLocators(floor), accuracySettings(project.vtData), 'accuracy')) return null;
  return raster.errorsAt(x, y) ?? null;
}
