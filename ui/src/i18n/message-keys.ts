// The message keys the page may show: every key of the dictionary, and the keys in use that have
// no entry and so show as written in every language. `t` and the frame's labels take only these,
// so a misspelt key is a compile error.

import type { DictionaryKey } from './messages/en-US';

/** Keys shown as themselves in every language (they have no dictionary entry). */
export const KEYS_WITHOUT_ENTRY = [
  'Are you sure you want to reset to the factory settings?',
  'Custom Data',
  'Default Gateway is invalid',
  'Failed to open project',
  'Failed to save project',
  'GSensors',
  'Height must be a positive integer',
  'Height must be an integer',
  'IP is invalid',
  'MAC',
  'MAC must be valid',
  'NAT Address and NAT Heartbeat Interval must be set together',
  'NAT Address is invalid',
  'NAT Heartbeat Interval must be a number between 0 and 60',
  'Name is required',
  'Remove GLB',
  'SOS',
  'Save configuration timeout',
  'Saving...',
  'Size',
  'Subnet is invalid',
  'Upload GLB',
  'Width',
  'Width must be a positive integer',
] as const;

export type KeyWithoutEntry = (typeof KEYS_WITHOUT_ENTRY)[number];

export type MessageKey = DictionaryKey | KeyWithoutEntry;
