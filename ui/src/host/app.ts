// What the application was started with.
import { invoke } from './bridge';

/** The application's version, as the build set it. */
export const getVersion = (): Promise<string> => invoke('plugin:app|version');

/** The project file named on the command line, to open at start; null when none was named. */
export const getStartProjectPath = (): Promise<string | null> => invoke('start_project_path');
