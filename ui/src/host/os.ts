// Operating-system information from the shell's os plug-in.
import { invoke } from './bridge';

/** "linux", "macos", "windows", ... */
export const platform = (): Promise<string> => invoke('plugin:os|platform');
