// The dictionary against the page: every key the page shows has a text or is one of the keys
// written to show as themselves, and every language gives the English table's keys, except the
// written gaps.

import { readFileSync, readdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { DICTIONARY, LANGUAGE_TABLES } from '../../src/i18n/dictionary';
import { KEYS_WITHOUT_ENTRY } from '../../src/i18n/message-keys';
import { enUS } from '../../src/i18n/messages/en-US';
import { COMMANDS } from '../../src/shell/commands';
import { SIDEBAR_ITEM_IDS } from '../../src/shell/event-bus';

const SRC = resolve(import.meta.dirname, '../../src');

/** Keys that reach `kw-i18n` through a variable: each list that feeds one, declared here once. */
const DYNAMIC_KEYS: readonly string[] = [...SIDEBAR_ITEM_IDS, ...COMMANDS.flatMap((c) => c.label ?? [])];

// Literal keys in code: t('…') and label('…') calls, `key:`/`label:`/`text:` option members,
// setAttribute('key' | 'label', '…'), and key="…"/label="…" attributes in markup templates.
const KEY_PATTERNS = [
  /\b(?:t|label)\(\s*(['"])((?:(?!\1).)+)\1/g,
  /\b(?:key|label|text)\s*:\s*(['"])((?:(?!\1).)+)\1/g,
  /setAttribute\(\s*'(?:key|label)'\s*,\s*(['"])((?:(?!\1).)+)\1/g,
  /\b(?:key|label)=(["'])((?:(?!\1).)+)\1/g,
];

function keysIn(text: string): string[] {
  const code = text.replace(/\/\*[\s\S]*?\*\//g, '').replace(/(^|\s)\/\/.*$/gm, '$1');
  return KEY_PATTERNS.flatMap((pattern) => [...code.matchAll(pattern)].map((m) => m[2]!));
}

function pageSources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return entry.name === 'messages' ? [] : pageSources(path);
    // The language list's `key` members are language keys, not message keys.
    if (path.endsWith(join('i18n', 'languages.ts'))) return [];
    return entry.name.endsWith('.ts') ? [readFileSync(path, 'utf8')] : [];
  });
}

const known = new Set<string>([...Object.keys(DICTIONARY), ...KEYS_WITHOUT_ENTRY]);
const used = new Set([...pageSources(SRC).flatMap(keysIn), ...DYNAMIC_KEYS]);

describe('keys the page uses', () => {
  it('are collected from calls, options, attributes and markup', () => {
    const sample = `t('A'); label("B", 'x'); { key: 'C' }; { text: 'D' }; el.setAttribute('key', 'E');
      '<kw-i18n key="F"></kw-i18n>'; { label: 'G' }; console.log('not a key');
      // { key: 'in a comment' }
      /** label: 'in a doc comment' */`;
    expect(keysIn(sample).sort()).toEqual(['A', 'B', 'C', 'D', 'E', 'F', 'G']);
    for (const key of ['titlebar-open-recent', 'sidebar-item-beacons', 'All Channels', 'titlebar-save-as']) {
      expect(used).toContain(key);
    }
  });

  it('each have a text or are written to show as themselves', () => {
    expect([...used].filter((key) => !known.has(key))).toEqual([]);
  });

  it('to show as themselves have no entry', () => {
    expect(KEYS_WITHOUT_ENTRY.filter((key) => Object.hasOwn(DICTIONARY, key))).toEqual([]);
  });
});

describe('the language tables', () => {
  const english = Object.keys(enUS);

  it('give a text for every English key and no other key, except the restart notice in Japanese and Korean', () => {
    const differences: string[] = [];
    for (const [language, table] of Object.entries(LANGUAGE_TABLES)) {
      const texts = table as Readonly<Record<string, string | undefined>>;
      for (const key of english) if (!texts[key]) differences.push(`${language} lacks ${key}`);
      for (const key of Object.keys(texts)) if (!Object.hasOwn(enUS, key)) differences.push(`${language} adds ${key}`);
    }
    expect(differences).toEqual(['ja-JP lacks Configured and restarting', 'ko-KR lacks Configured and restarting']);
  });

  it('keep markup characters out of every text', () => {
    for (const table of Object.values(LANGUAGE_TABLES)) {
      for (const text of Object.values(table)) expect(text).not.toMatch(/[<>&]/);
    }
  });
});
