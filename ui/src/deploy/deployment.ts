// Deploy: log in, upload the saved project file's bytes unchanged, and restart the engine's
// service, each step shown as a status line that ends "OK" or "ERROR". The first failing step ends
// the run; nothing in the project document changes on any path.

import { EngineClient, type XhrFactory } from './engine-client';

export const STATE_CHECKS = 5;
export const STATE_CHECK_INTERVAL_MS = 1000;

export type StepKey = 'Connecting to server' | 'Uploading files' | 'Restarting service';

/** One status line on the page. */
export interface StatusLine {
  /** Shows the share sent so far, 0 to 100; null removes it. */
  setPercent(percent: number | null): void;
  /** Ends the line with "OK" or "ERROR". */
  finish(ok: boolean): void;
}

export interface DeploymentView {
  /** Empties the status list and disables the button. */
  begin(): void;
  addLine(key: StepKey): StatusLine;
  /** Enables the button again. */
  end(): void;
}

export interface DeploymentInput {
  /** Saves first when the project needs it; false when it was not saved (cancelled, failed). */
  ensureSaved(): Promise<boolean>;
  /** After saving: the engine settings and the reader of the saved file, as they are now. */
  target(): { url: string; password: string; readSavedFile: (() => Promise<Uint8Array<ArrayBuffer>>) | undefined };
  view: DeploymentView;
  makeXhr?: XhrFactory;
  sleep?: (ms: number) => Promise<void>;
  /** Where failures are written (the page console). */
  logError?: (message: string) => void;
}

const defaultSleep = (ms: number): Promise<void> => new Promise((resolve) => setTimeout(resolve, ms));

function messageOf(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

/** Stops a running service, waits for NOT_INSTALLED (five checks a second apart), starts it. */
async function restartService(client: EngineClient, token: string, sleep: (ms: number) => Promise<void>) {
  if ((await client.serviceState(token)) === 'RUNNING') {
    await client.stopService(token);
    let stopped = false;
    for (let check = 0; check < STATE_CHECKS && !stopped; check++) {
      await sleep(STATE_CHECK_INTERVAL_MS);
      stopped = (await client.serviceState(token)) === 'NOT_INSTALLED';
    }
    if (!stopped) throw new Error(`the service did not stop within ${STATE_CHECKS} checks`);
  }
  await client.startService(token);
}

/** Runs one deployment; true when every step succeeded. */
export async function deploy(input: DeploymentInput): Promise<boolean> {
  if (!(await input.ensureSaved())) return false;
  const target = input.target();
  const sleep = input.sleep ?? defaultSleep;
  const logError = input.logError ?? ((message: string) => console.error(message));
  const { view } = input;
  view.begin();
  try {
    const client = new EngineClient(target.url, input.makeXhr);
    let token = '';
    const steps: Array<[StepKey, (line: StatusLine) => Promise<void>]> = [
      [
        'Connecting to server',
        async () => {
          token = await client.logIn(target.password);
        },
      ],
      [
        'Uploading files',
        async (line) => {
          if (!target.readSavedFile) throw new Error('the project has not been saved to a file');
          const bytes = await target.readSavedFile();
          let shown = -1;
          line.setPercent(0);
          try {
            await client.upload(token, bytes, (sent, total) => {
              const percent = total > 0 ? Math.floor((sent * 100) / total) : 0;
              if (percent !== shown) line.setPercent((shown = percent));
            });
          } finally {
            line.setPercent(null);
          }
        },
      ],
      ['Restarting service', () => restartService(client, token, sleep)],
    ];
    for (const [key, run] of steps) {
      const line = view.addLine(key);
      try {
        await run(line);
      } catch (e) {
        line.finish(false);
        logError(`Deployment failed at "${key}": ${messageOf(e)}`);
        return false;
      }
      line.finish(true);
    }
    return true;
  } finally {
    view.end();
  }
}

/** "Check Connection": logs in with the inputs as they are; true when a token came back. */
export async function checkConnection(
  url: string,
  password: string,
  options: { makeXhr?: XhrFactory; logError?: (message: string) => void } = {},
): Promise<boolean> {
  try {
    await new EngineClient(url, options.makeXhr).logIn(password);
    return true;
  } catch (e) {
    (options.logError ?? ((m: string) => console.error(m)))(`Check connection failed: ${messageOf(e)}`);
    return false;
  }
}
