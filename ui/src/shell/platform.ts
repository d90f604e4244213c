// `currentPlatform`: the operating-system name reported by the shell, asked once at start-up and
// kept on the `App`. "macos" switches the primary modifier to Command, the delete key to Backspace
// and shortcut labels to symbols.

import { locale, platform } from '../host/os';

export function isMacPlatform(name: string): boolean {
  return name === 'macos';
}

/** Asks the shell; without an answer, guesses from the web view's own report. */
export async function loadCurrentPlatform(): Promise<string> {
  try {
    return await platform();
  } catch (e) {
    console.error('the platform could not be asked', e);
    return /Mac/.test(navigator.userAgent) ? 'macos' : 'linux';
  }
}

/** The system's locale for the first start's language; null when it cannot be asked. */
export async function loadSystemLocale(): Promise<string | null> {
  try {
    return await locale();
  } catch (e) {
    console.error('the system locale could not be asked', e);
    return null;
  }
}
