// Facts about the application itself, as the host's identity gives them.
import { invoke } from './bridge';

export const getName = (): Promise<string> => invoke('plugin:app|name');
export const getVersion = (): Promise<string> => invoke('plugin:app|version');
export const getIdentifier = (): Promise<string> => invoke('plugin:app|identifier');
/** The package format the application was installed from; null when none is known. */
export const getBundleType = (): Promise<string | null> => invoke('plugin:app|bundle_type');
export const getShellVersion = (): Promise<string> => invoke('plugin:app|shell_version');
/** The project file named on the command line, to open at start; null when none was named. */
export const getStartProjectPath = (): Promise<string | null> => invoke('start_project_path');
