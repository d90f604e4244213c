// `currentPlatform`: the operating-system name reported by the shell, asked once at start-up.
// "macos" switches the primary modifier to Command, the delete key to Backspace and shortcut
// labels to symbols.

import { platform } from '../host/os';

let current = '';

/** The platform name as the shell reported it ("" before `loadCurrentPlatform`). */
export function currentPlatform(): string {
  return current;
}

export function isMacPlatform(name: string = current): boolean {
  return name === 'macos';
}

/** Asks the shell once; without an answer, guesses from the web view's own report. */
export async function loadCurrentPlatform(): Promise<string> {
  try {
    current = await platform();
  } catch (e) {
    console.error('the platform could not be asked', e);
    current = /Mac/.test(navigator.userAgent) ? 'macos' : 'linux';
  }
  return current;
}
