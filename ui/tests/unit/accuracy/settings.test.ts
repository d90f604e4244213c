import { describe, expect, it } from 'vitest';
import { changeSettings, checkSetting } from '../../../src/editor/accuracy/settings-form';
import { accuracySettings, DEFAULT_ACCURACY_SETTINGS } from '../../../src/project/accuracy-settings';
import { newProjectDocument, parseDocument, serializeDocument, type ProjectDocument } from '../../../src/project/document';
import { ItemApplier } from '../../../src/project/history-apply';
import { FakeHooks, FakeStage } from '../fake-stage';

describe('project accuracy settings', () => {
  it.each([
    ['tagHeight', '0', ''], ['tagHeight', '10', ''], ['tagHeight', ' 1.5 ', ''],
    ['tagHeight', '10.01', 'Tag height must be between 0 and 10 m'], ['tagHeight', '-0.1', 'Tag height must be between 0 and 10 m'],
    ['tagHeight', '', 'Tag height must be between 0 and 10 m'], ['tagHeight', '1,5', 'Tag height must be between 0 and 10 m'],
    ['angleError', '0.1', ''], ['angleError', '20', ''], ['angleError', '0.09', 'Angle error must be between 0.1 and 20°'],
    ['angleError', 'abc', 'Angle error must be between 0.1 and 20°'], ['angleError', '1e1', 'Angle error must be between 0.1 and 20°'],
    ['target', '0.05', ''], ['target', '20', ''], ['target', '0', 'Accuracy target must be between 0.05 and 20 m'],
    ['target', '20.5', 'Accuracy target must be between 0.05 and 20 m'],
  ] as const)('%s "%s" → "%s"', (name, text, error) => {
    expect(checkSetting(name, text)).toBe(error);
  });

  it('reads defaults for a document without them and for values a file put out of range', () => {
    expect(accuracySettings(newProjectDocument())).toEqual({ tagHeight: 1.2, angleError: 3, target: 1 });
    const doc = { ...newProjectDocument(), accuracy: { tagHeight: 2, angleError: 'x', target: 99 } } as unknown as ProjectDocument;
    expect(accuracySettings(doc)).toEqual({ tagHeight: 2, angleError: 3, target: 1 });
  });

  it.each([
    ['a document that never had them', undefined],
    ['stored ones with a member of a later version', { tagHeight: 1.5, angleError: 2, target: 0.5, later: { x: [1] } }],
  ])('are written, saved, undone and redone exactly on %s', async (_, stored) => {
    const doc = newProjectDocument() as ProjectDocument & { accuracy?: unknown };
    if (stored) doc.accuracy = structuredClone(stored);
    const before = serializeDocument(doc);
    const item = changeSettings(doc, accuracySettings(doc), { tagHeight: 0.8, angleError: 5, target: 2 })!;
    expect(accuracySettings(doc)).toEqual({ tagHeight: 0.8, angleError: 5, target: 2 });
    const after = serializeDocument(doc);
    // The member survives saving and opening, unknown members included.
    expect(parseDocument(after)).toEqual(JSON.parse(after));
    if (stored) expect(JSON.parse(after).accuracy.later).toEqual({ x: [1] });

    const hooks = new FakeHooks();
    const applier = new ItemApplier(new FakeStage(doc), hooks);
    await applier.apply(item, 'backward');
    expect(serializeDocument(doc)).toBe(before);
    await applier.apply(item, 'forward');
    expect(serializeDocument(doc)).toBe(after);
    expect(hooks.heatmapRedraws).toBe(2);
  });

  it('records nothing when the values stay', () => {
    const doc = newProjectDocument();
    expect(changeSettings(doc, accuracySettings(doc), { ...DEFAULT_ACCURACY_SETTINGS })).toBeUndefined();
    expect('accuracy' in doc).toBe(false);
  });
});
