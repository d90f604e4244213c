import { describe, expect, it } from 'vitest';
import { DICTIONARY, joinTables, lookUp } from '../../src/i18n/dictionary';
import { LANGUAGES, languageForLocale, languageOrFirst } from '../../src/i18n/languages';

describe('languages', () => {
  it('offers the ten languages in menu order with their own names', () => {
    expect(LANGUAGES.map((l) => [l.key, l.name])).toEqual([
      ['zh-CN', '简体中文'],
      ['zh-TW', '繁体中文'],
      ['en-US', 'English'],
      ['es-ES', 'Español'],
      ['fr-FR', 'Français'],
      ['de-DE', 'Deutsch'],
      ['it-IT', 'Italiano'],
      ['ru-RU', 'Русский'],
      ['ja-JP', '日本語'],
      ['ko-KR', '한국어'],
    ]);
  });

  it('draws every flag as a self-contained SVG without scripts or outside references', () => {
    for (const { flag } of LANGUAGES) {
      expect(flag).toMatch(/^<svg [^>]*viewBox="0 0 24 24"[^>]*>.*<\/svg>$/);
      expect(flag).not.toMatch(/script|href|url\(|on\w+=/i);
    }
    // Traditional Chinese shows no country's flag, least of all the one of Simplified Chinese.
    expect(LANGUAGES[1]!.flag).not.toBe(LANGUAGES[0]!.flag);
  });

  it('answers the first language for a key that is not offered', () => {
    expect(languageOrFirst('ko-KR')?.name).toBe('한국어');
    expect(languageOrFirst('xx-XX')?.key).toBe('zh-CN');
  });
});

describe('dictionary', () => {
  it('writes the English texts as given', () => {
    expect(
      ['titlebar-open-project', 'PREV', 'Subnet', 'Sending command', 'Check Success', '3D Position Config'].map(
        (key) => lookUp(DICTIONARY, 'en-US', key),
      ),
    ).toEqual(['Open...', 'Prev', 'Subnet Mask', 'Sending command…', 'Success', '3D Position']);
  });
});

describe('lookUp', () => {
  const dictionary = joinTables({
    'en-US': { Save: 'Save', Empty: '' },
    'de-DE': { Save: 'Speichern' },
  });

  it.each([
    ['the text in the language', 'de-DE', 'Save', 'Speichern'],
    ['the key without an entry', 'de-DE', 'Failed to open project', 'Failed to open project'],
    ['the key for an empty text', 'en-US', 'Empty', 'Empty'],
    ['the key for a language without a text', 'ja-JP', 'Save', 'Save'],
    ['the key for a language that is not offered', 'xx-XX', 'Save', 'Save'],
    ['the key for a language named like an object member', 'constructor', 'Save', 'Save'],
    ['the key for a key named like an object member', 'en-US', '__proto__', '__proto__'],
  ])('answers %s', (_, language, key, text) => {
    expect(lookUp(dictionary, language, key)).toBe(text);
  });

  it('shows "Configured and restarting" as the key in Japanese and Korean only', () => {
    expect(lookUp(DICTIONARY, 'ja-JP', 'Configured and restarting')).toBe('Configured and restarting');
    expect(lookUp(DICTIONARY, 'ko-KR', 'Configured and restarting')).toBe('Configured and restarting');
    // The other languages have a text of their own: a lookup that fell back to the key would pass
    // any check of the looked-up text alone.
    const others = LANGUAGES.map((l) => l.key).filter((l) => l !== 'ja-JP' && l !== 'ko-KR');
    expect(others).toHaveLength(8);
    for (const language of others) {
      const own = DICTIONARY['Configured and restarting']?.[language];
      expect(own, language).toBeTruthy();
      if (language !== 'en-US') expect(own, language).not.toBe('Configured and restarting');
    }
    expect(lookUp(DICTIONARY, 'de-DE', 'Configured and restarting')).toBe('Konfiguriert, Neustart läuft');
  });
});

describe('languageForLocale', () => {
  it.each([
    ['de-DE', 'de-DE'],
    ['de_AT', 'de-DE'],
    ['EN-gb', 'en-US'],
    ['fr', 'fr-FR'],
    ['ja-JP', 'ja-JP'],
    ['zh-TW', 'zh-TW'],
    ['zh-HK', 'zh-TW'],
    ['zh-Hant-SG', 'zh-TW'],
    ['zh', 'zh-CN'],
    ['zh-SG', 'zh-CN'],
    ['zh-Hans-HK', 'zh-CN'],
    ['pt-BR', undefined],
    ['', undefined],
    [null, undefined],
  ])('answers %s as %s', (locale, key) => {
    expect(languageForLocale(locale)).toBe(key);
  });
});
