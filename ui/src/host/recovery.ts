// This run's recovery file and the ones earlier runs left behind. The host keeps them where it
// chooses: no call names a path.
import { invoke } from './bridge';
import type { LeftWorkList } from './commands';

export type { LeftWork, LeftWorkList } from './commands';

/** Replaces this run's recovery file with the document's text and the project's file path. */
export async function writeRecovery(data: string, filePath: string | null): Promise<void> {
  await invoke('write_recovery', { data, filePath });
}

/** Work left by runs that are gone; each listed file is this run's to restore or discard. */
export const listRecovery = (): Promise<LeftWorkList> => invoke('list_recovery');

/** The document text of a listed file, which becomes this run's own recovery file. */
export const readRecovery = (id: string): Promise<string> => invoke('read_recovery', { id });

/** Removes a listed file, or this run's own one when no id is given. */
export async function discardRecovery(id?: string): Promise<void> {
  await invoke('discard_recovery', id === undefined ? {} : { id });
}
