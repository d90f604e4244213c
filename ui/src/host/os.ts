// Operating-system information from the shell's os plug-in.
import { invoke } from './bridge';

/** "linux", "macos", "windows", ... */
export const platform = (): Promise<string> => invoke('plugin:os|platform');
export const osType = (): Promise<string> => invoke('plugin:os|type');
export const arch = (): Promise<string> => invoke('plugin:os|arch');
export const family = (): Promise<string> => invoke('plugin:os|family');
/** Such as "en-US"; null when the system sets none. */
export const locale = (): Promise<string | null> => invoke('plugin:os|locale');
export const version = (): Promise<string> => invoke('plugin:os|version');
export const exeExtension = (): Promise<string> => invoke('plugin:os|exe_extension');
