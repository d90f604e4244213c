// Operating-system information from the shell's os plug-in.
import { invoke } from './bridge';

/** "linux", "macos", "windows", ... */
export const platform = (): Promise<string> => invoke('plugin:os|platform');
/** The user's locale as a language tag ("de-DE"), or null when the system names none. */
export const locale = (): Promise<string | null> => invoke('plugin:os|locale');
