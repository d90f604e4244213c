// Text to the system clipboard. The page may write it, never read it.
import { invoke } from './bridge';

export async function writeText(text: string): Promise<void> {
  await invoke('plugin:clipboard|write_text', { text });
}
