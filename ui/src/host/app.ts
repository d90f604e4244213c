// What the application was started with.
import { invoke } from './bridge';

/** The project file named on the command line, to open at start; null when none was named. */
export const getStartProjectPath = (): Promise<string | null> => invoke('start_project_path');
