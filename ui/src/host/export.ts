// The export plug-in: the host asks where to save in its own save dialog and writes the text
// there. The page names only the suggested file name, never a path.
import { invokeBulk } from './bridge';
import type { AnswerOf, ArgsOf } from './commands';

const SAVE_CSV = 'plugin:export|save_csv';

/** True once written, false when the user cancelled; rejects with the host's error. */
export function saveCsv(text: string, defaultName: string): Promise<boolean> {
  const args: ArgsOf<typeof SAVE_CSV> = { text, defaultName };
  // The text may be large: it travels as the raw body of the bulk endpoint.
  return invokeBulk<AnswerOf<typeof SAVE_CSV>>(SAVE_CSV, args);
}
