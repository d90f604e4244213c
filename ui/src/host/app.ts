// Facts about the application itself, as the host's identity gives them.
import { invoke } from './bridge';

export const getName = (): Promise<string> => invoke<string>('plugin:app|name');
export const getVersion = (): Promise<string> => invoke<string>('plugin:app|version');
export const getIdentifier = (): Promise<string> => invoke<string>('plugin:app|identifier');
/** The package format the application was installed from; null when none is known. */
export const getBundleType = (): Promise<string | null> => invoke<string | null>('plugin:app|bundle_type');
export const getShellVersion = (): Promise<string> => invoke<string>('plugin:app|shell_version');
/** The project file named on the command line, to open at start; null when none was named. */
export const getStartProjectPath = (): Promise<string | null> => invoke<string | null>('start_project_path');
