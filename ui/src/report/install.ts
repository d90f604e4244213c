// Connects the report's two exports to their commands.

import type { App } from '../shell/app';
import { editorProject } from '../editor/start';
import { exportReport, type ReportSources } from './export-report';
import { exportFloorImage } from './floor-image';
import type { InventoryDevice } from './report-model';

export function installReport(app: App, devices: () => InventoryDevice[]): ReportSources {
  const sources: ReportSources = { project: () => editorProject(app), devices };
  app.bus.on('REPORT_EXPORT', () => void exportReport(sources));
  app.bus.on('FLOOR_IMAGE_EXPORT', () => exportFloorImage(editorProject(app), app.heatmapEnabled));
  return sources;
}
