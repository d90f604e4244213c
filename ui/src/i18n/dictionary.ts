// The dictionary: for every message key, its text in each language. Each language table must give
// every key (the compiler checks it through the table types); Japanese and Korean have no text for
// "Configured and restarting", which therefore shows as its key there.

import { deDE } from './messages/de-DE';
import { enUS, type DictionaryKey, type MessageTable, type MessageTableWithoutRestartNotice } from './messages/en-US';
import { esES } from './messages/es-ES';
import { frFR } from './messages/fr-FR';
import { itIT } from './messages/it-IT';
import { jaJP } from './messages/ja-JP';
import { koKR } from './messages/ko-KR';
import { ruRU } from './messages/ru-RU';
import { zhCN } from './messages/zh-CN';
import { zhTW } from './messages/zh-TW';
import type { LanguageKey } from './languages';

/** Message key → language key → text. Keys that are absent show as themselves. */
export type Dictionary = Readonly<Record<string, Readonly<Partial<Record<string, string>>>>>;

type LanguageTables = {
  [L in LanguageKey]: L extends 'ja-JP' | 'ko-KR' ? MessageTableWithoutRestartNotice : MessageTable;
};

export const LANGUAGE_TABLES: LanguageTables = {
  'zh-CN': zhCN,
  'zh-TW': zhTW,
  'en-US': enUS,
  'es-ES': esES,
  'fr-FR': frFR,
  'de-DE': deDE,
  'it-IT': itIT,
  'ru-RU': ruRU,
  'ja-JP': jaJP,
  'ko-KR': koKR,
};

/** Joins per-language tables into one dictionary, keys in the English table's order. */
export function joinTables(tables: Readonly<Record<string, Readonly<Partial<Record<string, string>>>>>): Dictionary {
  const dictionary: Record<string, Record<string, string>> = {};
  for (const key of Object.keys(enUS) as DictionaryKey[]) dictionary[key] = {};
  for (const [language, table] of Object.entries(tables)) {
    for (const [key, text] of Object.entries(table)) {
      if (text === undefined) continue;
      (dictionary[key] ??= {})[language] = text;
    }
  }
  return dictionary;
}

export const DICTIONARY: Dictionary = joinTables(LANGUAGE_TABLES);

/** The text of `key` in `language`; the key itself when there is no non-empty text for it. */
export function lookUp(dictionary: Dictionary, language: string, key: string): string {
  const entry = Object.hasOwn(dictionary, key) ? dictionary[key] : undefined;
  const text = entry && Object.hasOwn(entry, language) ? entry[language] : undefined;
  return typeof text === 'string' && text !== '' ? text : key;
}
