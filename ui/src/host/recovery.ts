// This run's recovery file and the ones earlier runs left behind. The host keeps them where it
// chooses: no call names a path.
import { invoke } from './bridge';
import type { LeftWorkList } from './commands';

export type { LeftWork, LeftWorkList } from './commands';

/**
 * Replaces this run's recovery file with the document's text and the project's file path. With
 * `parts`, the text holds string tokens "<nonce>:<id>" that the host replaces by the parts it holds
 * (`putRecoveryPart`); `ids` names every part the text uses, and the host drops the others.
 */
export async function writeRecovery(
  data: string,
  filePath: string | null,
  parts?: { nonce: string; ids: string[] },
): Promise<void> {
  await invoke('write_recovery', parts ? { data, filePath, nonce: parts.nonce, parts: parts.ids } : { data, filePath });
}

/** Gives the host one long string of the document, as its JSON encoding, for the writes that follow. */
export async function putRecoveryPart(id: string, json: string): Promise<void> {
  await invoke('put_recovery_part', { id, json });
}

/**
 * Writes a project file of the document's text; with `parts`, the text refers to the parts the host
 * holds (`putRecoveryPart`), as in `writeRecovery`.
 */
export async function saveVt(path: string, data: string, parts?: { nonce: string; ids: string[] }): Promise<void> {
  await invoke('save_vt', parts ? { path, data, nonce: parts.nonce, parts: parts.ids } : { path, data });
}

/** The host's side of the document writer: recovery writes, project-file saves and their parts. */
export const documentWriterServices = { putPart: putRecoveryPart, write: writeRecovery, saveVt };

/** Work left by runs that are gone; each listed file is this run's to restore or discard. */
export const listRecovery = (): Promise<LeftWorkList> => invoke('list_recovery');

/** The document text of a listed file, which becomes this run's own recovery file. */
export const readRecovery = (id: string): Promise<string> => invoke('read_recovery', { id });

/** Removes a listed file, or this run's own one when no id is given. */
export async function discardRecovery(id?: string): Promise<void> {
  await invoke('discard_recovery', id === undefined ? {} : { id });
}
