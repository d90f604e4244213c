// The report's content, assembled from the document, the coverage figures and the devices found
// in this run, as the description the host lays out (texts already in the UI's language). Plain
// data: no DOM, no Konva.

import type { MessageKey } from '../i18n/message-keys';
import type { Floor, Locator, ProjectDocument } from '../project/document';

export type Paper = 'a4' | 'letter';

/** Shares (0..1) of a floor covered by at least 1, 2 and 3 locators. */
export interface Figures {
  atLeast1: number;
  atLeast2: number;
  atLeast3: number;
}

/** A locator device found on the network in this run. */
export interface InventoryDevice {
  mac: string;
  ip: string;
  model: string;
  version: string;
  /** The planned locators bound to it, as "floor / name". */
  planned: string;
}

export interface ReportInputs {
  document: ProjectDocument;
  filePath: string | undefined;
  /** Per floor id: its figures as the status bar shows them; none for a floor without area. */
  figures: ReadonlyMap<string, Figures | undefined>;
  devices: readonly InventoryDevice[];
  paper: Paper;
  language: string;
  version: string;
  /** When the report is made, as shown on its cover. */
  date: string;
  t: (key: MessageKey) => string;
}

/** The background the editor draws floors on: the floor pages show it the same. */
export const FLOOR_BACKGROUND = '#111111';

/** The heatmap's colours as the editor shows them: the ramp at half opacity over the background. */
export const LEGEND_COLOURS = ['#088808', '#888808', '#880808'] as const;

/** A share as a percentage with one decimal, as the status bar shows it. */
export function shareText(share: number): string {
  return `${(100 * share).toFixed(1)} %`;
}

/** A length or coordinate to three decimals at most. */
function number(value: unknown): string {
  return typeof value === 'number' && Number.isFinite(value) ? String(Number(value.toFixed(3))) : '';
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

export function floorSize(floor: Floor): string {
  return `${number(floor.width)} m × ${number(floor.height)} m`;
}

function locatorsOf(floor: Floor): Locator[] {
  return Array.isArray(floor.locators) ? floor.locators.filter((l) => l && typeof l === 'object') : [];
}

/** Locators counted by model, models in alphabetical order. */
export function billOfMaterials(document: ProjectDocument): Array<[model: string, count: number]> {
  const counts = new Map<string, number>();
  for (const floor of document.floors ?? [])
    for (const locator of locatorsOf(floor)) counts.set(text(locator.model), (counts.get(text(locator.model)) ?? 0) + 1);
  return [...counts].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
}

function figuresTexts(figures: Figures | undefined): [string, string, string] {
  if (!figures) return ['—', '—', '—'];
  return [shareText(figures.atLeast1), shareText(figures.atLeast2), shareText(figures.atLeast3)];
}

/** The name of the file the report is about: its last part, or "not saved yet". */
function fileName(path: string | undefined, t: ReportInputs['t']): string {
  return path ? path.split('/').pop() || path : t('report-never-saved');
}

/** The name under which a floor's picture travels to the host. */
export function pictureName(index: number): string {
  return `floor-${index + 1}`;
}

/** The description of the whole report. */
export function buildReport(inputs: ReportInputs): object {
  const { document, t } = inputs;
  const floors = Array.isArray(document.floors) ? document.floors : [];
  const locatorCount = floors.reduce((n, floor) => n + locatorsOf(floor).length, 0);
  const name = text(document.name) || fileName(inputs.filePath, t);
  const coverage = t('Coverage');

  const summary = {
    kind: 'tables',
    heading: t('report-summary'),
    tables: [
      {
        columns: [t('report-floor'), t('report-size'), t('report-locators'), `${coverage} ≥1`, `${coverage} ≥2`, `${coverage} ≥3`],
        numeric: [false, false, true, true, true, true],
        rows: floors.map((floor) => [text(floor.name), floorSize(floor), String(locatorsOf(floor).length), ...figuresTexts(inputs.figures.get(floor.id))]),
      },
      {
        heading: t('report-bom'),
        columns: [t('Model'), t('report-quantity')],
        numeric: [false, true],
        rows: billOfMaterials(document).map(([model, count]) => [model, String(count)]),
      },
    ],
  };

  const floorSections = floors.flatMap((floor, index) => {
    const locators = locatorsOf(floor);
    const [one, two, three] = figuresTexts(inputs.figures.get(floor.id));
    return [
      {
        kind: 'floor',
        heading: text(floor.name),
        picture: pictureName(index),
        widthMetres: floor.width,
        heightMetres: floor.height,
        background: FLOOR_BACKGROUND,
        legend: {
          title: coverage,
          stops: [[LEGEND_COLOURS[0], t('report-good')], [LEGEND_COLOURS[1], ''], [LEGEND_COLOURS[2], t('report-edge')]],
        },
        lines: [
          `${t('report-size')}: ${floorSize(floor)} · ${t('report-locators')}: ${locators.length}`,
          `${coverage} ≥1 ${one}   ≥2 ${two}   ≥3 ${three}`,
        ],
      },
      {
        kind: 'tables',
        heading: `${text(floor.name)} · ${t('report-locators')}`,
        tables: [
          {
            columns: [t('report-name'), t('Model'), 'x (m)', 'y (m)', `${t('titlebar-edit-height')} (m)`,
              `${t('titlebar-edit-yaw')} (°)`, `${t('titlebar-edit-pitch')} (°)`, `${t('titlebar-edit-roll')} (°)`, t('report-bound-mac')],
            numeric: [false, false, true, true, true, true, true, true, false],
            rows: locators.map((l) => [
              text(l.name), text(l.model), number(l.position?.x), number(l.position?.y), number(l.position?.z),
              number(l.angles?.yaw), number(l.angles?.pitch), number(l.angles?.roll), text(l.mac),
            ]),
          },
        ],
      },
    ];
  });

  const inventory = inputs.devices.length === 0 ? [] : [{
    kind: 'tables',
    heading: t('report-devices'),
    tables: [{
      columns: ['MAC', t('report-ip'), t('Model'), t('report-firmware'), t('Planned Locator')],
      rows: inputs.devices.map((d) => [d.mac, d.ip, d.model, d.version, d.planned]),
    }],
  }];

  return {
    paper: inputs.paper,
    language: inputs.language,
    title: `${t('report-title')} · ${name}`,
    footer: `${name} · ${inputs.date}`,
    cover: {
      title: `${t('report-title')}\n${name}`,
      rows: [
        [t('report-project'), name],
        [t('report-file'), inputs.filePath ?? t('report-never-saved')],
        [t('report-date'), inputs.date],
        [t('report-version'), inputs.version],
        [t('report-floors'), String(floors.length)],
        [t('report-locators'), String(locatorCount)],
      ],
    },
    sections: [summary, ...floorSections, ...inventory],
  };
}

/** The paper of a locale: Letter where it is the custom (the Americas' letter countries), else A4. */
export function paperOfLocale(locale: string | null | undefined): Paper {
  const region = /[-_]([A-Za-z]{2})\b/.exec(locale ?? '')?.[1]?.toUpperCase();
  return region && ['US', 'CA', 'MX', 'CL', 'CO', 'VE', 'PH', 'GT', 'PR'].includes(region) ? 'letter' : 'a4';
}
