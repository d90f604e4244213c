import { describe, expect, it } from 'vitest';
import type { ProjectDocument } from '../../src/project/document';
import { billOfMaterials, buildReport, paperOfLocale } from '../../src/report/report-model';
import { pictureRatio } from '../../src/report/picture-size';

const locator = (name: string, model: string, x: number, mac?: string) => ({
  id: name, name, model, position: { x, y: 2.5, z: 3 }, angles: { yaw: 10, pitch: 0, roll: -5.5 }, ...(mac ? { mac } : {}),
});

const floor = (id: string, name: string, locators: ReturnType<typeof locator>[]) => ({
  id, name, width: 40, height: 20, origin: { x: 0, y: 0 }, default_locator_height: 3,
  default_locator_angles: { yaw: 0, pitch: 0, roll: 0 }, locators, images: [], dimensions: [],
});

const document = {
  id: 'p', name: 'Warehouse <b>',
  floors: [
    floor('f1', 'Ground', [locator('A1', 'KR120-S', 1.23456, 'aabbccddeeff'), locator('A2', 'KR140-XL-S', 5)]),
    floor('f2', 'First', [locator('B1', 'KR120-S', 7)]),
  ],
} as unknown as ProjectDocument;

type Section = { kind: string; heading: string; tables?: Array<{ rows: string[][]; columns: string[] }>; lines?: string[]; picture?: string };

function report(devices = [] as Array<{ mac: string; ip: string; model: string; version: string; planned: string }>) {
  return buildReport({
    document, filePath: '/sites/warehouse.vt', paper: 'letter', language: 'de-DE', version: '0.1.5', date: '2026-12-18 05:00',
    figures: new Map([['f1', { atLeast1: 0.8421, atLeast2: 0.1, atLeast3: 0 }], ['f2', undefined]]),
    devices, t: (key) => `<${key}>`,
  }) as { paper: string; cover: { rows: string[][] }; sections: Section[] };
}

describe('the report', () => {
  it('has the cover, the summary with the bill of materials, and per floor a page and its locator table', () => {
    const r = report();
    expect(r.paper).toBe('letter');
    expect(r.cover.rows).toContainEqual(['<report-file>', '/sites/warehouse.vt']);
    expect(r.cover.rows).toContainEqual(['<report-locators>', '3']);
    expect(r.sections.map((s) => s.kind)).toEqual(['tables', 'floor', 'tables', 'floor', 'tables']);
    const [summary, bom] = r.sections[0]!.tables!;
    // The figures as the status bar shows them; a floor without figures shows dashes.
    expect(summary!.rows).toEqual([
      ['Ground', '40 m × 20 m', '2', '84.2 %', '10.0 %', '0.0 %'],
      ['First', '40 m × 20 m', '1', '—', '—', '—'],
    ]);
    expect(bom!.rows).toEqual([['KR120-S', '2'], ['KR140-XL-S', '1']]);
    expect(r.sections[1]!.picture).toBe('floor-1');
    expect(r.sections[1]!.lines!.join(' ')).toContain('≥1 84.2 %');
    expect(r.sections[2]!.tables![0]!.rows[0]).toEqual(['A1', 'KR120-S', '1.235', '2.5', '3', '10', '0', '-5.5', 'aabbccddeeff']);
    // The project's name goes as text, unchanged.
    expect(JSON.stringify(r)).toContain('Warehouse <b>');
  });

  it('lists the devices only when some were found', () => {
    expect(report().sections.some((s) => s.heading === '<report-devices>')).toBe(false);
    const found = report([{ mac: 'aabbccddeeff', ip: '10.0.0.5', model: 'KR120-S', version: '1.2', planned: 'Ground / A1' }]);
    expect(found.sections.at(-1)!.tables![0]!.rows).toEqual([['aabbccddeeff', '10.0.0.5', 'KR120-S', '1.2', 'Ground / A1']]);
  });

  it('counts a bill of materials over every floor, skipping what is not a locator', () => {
    const odd = { floors: [{ locators: [null, locator('x', 'M', 0)] }, { locators: 'no' }] } as unknown as ProjectDocument;
    expect(billOfMaterials(odd)).toEqual([['M', 1]]);
  });

  it.each([
    ['en-US', 'letter'], ['en_CA.UTF-8', 'letter'], ['de-DE', 'a4'], ['zh-CN', 'a4'], ['en', 'a4'], [null, 'a4'],
  ])('preselects the paper of locale %s', (locale, paper) => {
    expect(paperOfLocale(locale)).toBe(paper);
  });
});

describe('the floor image size', () => {
  it.each([
    [{ scale: '2', width: 0, heatmap: true }, 1, 2],
    [{ scale: '4', width: 0, heatmap: true }, 2, 8],
    [{ scale: 'width', width: 2256, heatmap: true }, 1, 2],
    [{ scale: 'width', width: 0, heatmap: true }, 1, undefined],
    [{ scale: 'width', width: Number.NaN, heatmap: true }, 1, undefined],
    [{ scale: 'width', width: 30000, heatmap: true }, 1, undefined],
  ])('takes %j at device pixel ratio %d as %s', (options, dpr, ratio) => {
    expect(pictureRatio(options, 1128, 640, dpr)).toBe(ratio);
  });
});
