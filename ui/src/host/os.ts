// Operating-system information from the shell's os plug-in.
import { invoke } from './bridge';

/** "linux", "macos", "windows", ... */
export const platform = (): Promise<string> => invoke('plugin:os|platform');
/** Such as "en-US"; null when the system sets none. */
export const locale = (): Promise<string | null> => invoke('plugin:os|locale');
