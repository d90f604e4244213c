// Operating-system information from the shell's os plug-in.
import { invoke } from './bridge';

function os(op: string): Promise<string> {
  return invoke<string>(`plugin:os|${op}`);
}

/** "linux", "macos", "windows", ... */
export const platform = (): Promise<string> => os('platform');
export const osType = (): Promise<string> => os('type');
export const arch = (): Promise<string> => os('arch');
export const family = (): Promise<string> => os('family');
export const locale = (): Promise<string> => os('locale');
export const version = (): Promise<string> => os('version');
export const exeExtension = (): Promise<string> => os('exe_extension');
