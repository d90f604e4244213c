// The message keys the page may show: every key of the dictionary, and the keys in use that have
// no entry and so show as written in every language. `t` and the frame's labels take only these,
// so a misspelt key is a compile error.

import type { DictionaryKey } from './messages/en-US';

/** Keys shown as themselves in every language (they have no dictionary entry). */
export const KEYS_WITHOUT_ENTRY = [
  'MAC',
] as const;

export type KeyWithoutEntry = (typeof KEYS_WITHOUT_ENTRY)[number];

export type MessageKey = DictionaryKey | KeyWithoutEntry;
