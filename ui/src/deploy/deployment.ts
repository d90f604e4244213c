// Deploy: log in, upload the saved project file's bytes unchanged, and restart the engine's
// service, each step shown as a status line that ends "OK" or "ERROR" with its reason. The service
// counts as restarted only once the engine reports it RUNNING. The first failing step ends the run;
// when the service was left stopped, the user is offered to start it again. Nothing in the project
// document changes on any path.

import { EngineClient, EngineError, type FailureReason, type XhrFactory } from './engine-client';

export const STATE_CHECKS = 5;
/** A service takes longer to start than to stop: the checks after the start request. */
export const START_CHECKS = 10;
export const STATE_CHECK_INTERVAL_MS = 1000;

export type StepKey = 'Connecting to server' | 'Uploading files' | 'Restarting service' | 'Starting service';

/** Why a step failed: the reason's message key and a detail shown as text. */
export interface Failure {
  reason: FailureReason;
  detail: string;
  /** The service is left stopped (it was stopped, or never came up). */
  serviceStopped: boolean;
}

/** One status line on the page. */
export interface StatusLine {
  /** Shows the share sent so far, 0 to 100; null removes it. */
  setPercent(percent: number | null): void;
  /** Ends the line with "OK", or "ERROR" and the failure's reason. */
  finish(failure?: Failure): void;
}

export interface DeploymentView {
  /** Empties the status list and disables the button. */
  begin(): void;
  addLine(key: StepKey): StatusLine;
  /** Enables the button again. */
  end(): void;
  /** Offers to start the stopped service again; `start` runs that attempt. */
  offerStart(start: () => Promise<boolean>): void;
}

/** The engine to deploy to and the reader of the saved file. */
export interface DeploymentTarget {
  url: string;
  password: string;
  readSavedFile: (() => Promise<Uint8Array<ArrayBuffer>>) | undefined;
}

export interface DeploymentInput {
  /** Saves first when the project needs it; false when it was not saved (cancelled, failed). */
  ensureSaved(): Promise<boolean>;
  /** After saving: the engine settings and the reader of the saved file, as they are now. */
  target(): DeploymentTarget;
  view: DeploymentView;
  makeXhr?: XhrFactory;
  sleep?: (ms: number) => Promise<void>;
  /** Where failures are written (the page console). */
  logError?: (message: string) => void;
}

type Options = Pick<DeploymentInput, 'makeXhr' | 'sleep' | 'logError'>;

const defaultSleep = (ms: number): Promise<void> => new Promise((resolve) => setTimeout(resolve, ms));

/** The waiting and the logging a run uses: the given ones, else real time and the console. */
function runtimeOf(options: Options) {
  return {
    sleep: options.sleep ?? defaultSleep,
    logError: options.logError ?? ((message: string) => console.error(message)),
  };
}

function messageOf(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

/** A start that did not bring the service up: it is not running now. */
class ServiceLeftStopped extends Error {
  constructor(readonly failure: unknown) {
    super(messageOf(failure));
  }
}

export function failureOf(e: unknown): Failure {
  const serviceStopped = e instanceof ServiceLeftStopped;
  const error = serviceStopped ? e.failure : e;
  if (error instanceof EngineError) return { reason: error.reason, detail: error.detail, serviceStopped };
  return { reason: 'The engine could not be reached', detail: messageOf(error), serviceStopped };
}

/** Asks the state up to `checks` times a second apart until it is `wanted`; the last state seen. */
async function awaitState(
  client: EngineClient,
  token: string,
  wanted: string,
  checks: number,
  sleep: (ms: number) => Promise<void>,
): Promise<{ reached: boolean; last: string }> {
  let last = '';
  for (let check = 0; check < checks; check++) {
    await sleep(STATE_CHECK_INTERVAL_MS);
    last = await client.serviceState(token);
    if (last === wanted) return { reached: true, last };
  }
  return { reached: false, last };
}

/** Starts the service and waits until the engine reports it RUNNING. */
async function startService(client: EngineClient, token: string, sleep: (ms: number) => Promise<void>) {
  try {
    await client.startService(token);
    const { reached, last } = await awaitState(client, token, 'RUNNING', START_CHECKS, sleep);
    if (!reached) throw new EngineError('The service did not start', `state ${last} after ${START_CHECKS} checks`);
  } catch (e) {
    throw new ServiceLeftStopped(e);
  }
}

/** Stops a running service, waits for NOT_INSTALLED (five checks a second apart), starts it. */
async function restartService(client: EngineClient, token: string, sleep: (ms: number) => Promise<void>) {
  if ((await client.serviceState(token)) === 'RUNNING') {
    await client.stopService(token);
    const { reached, last } = await awaitState(client, token, 'NOT_INSTALLED', STATE_CHECKS, sleep);
    if (!reached) throw new EngineError('The service did not stop', `state ${last} after ${STATE_CHECKS} checks`);
  }
  await startService(client, token, sleep);
}

type Step = [StepKey, (line: StatusLine) => Promise<void>];

/** Runs the steps in order, each on a line of its own; false at the first that fails. */
async function runSteps(
  steps: readonly Step[],
  view: DeploymentView,
  retry: () => Promise<boolean>,
  logError: (message: string) => void,
): Promise<boolean> {
  for (const [key, run] of steps) {
    const line = view.addLine(key);
    try {
      await run(line);
    } catch (e) {
      const failure = failureOf(e);
      line.finish(failure);
      logError(`Deployment failed at "${key}": ${messageOf(e)}`);
      if (failure.serviceStopped) view.offerStart(retry);
      return false;
    }
    line.finish();
  }
  return true;
}

/** Logs in again and starts the service, on a "Starting service" line; true when it runs. */
function startAgain(url: string, password: string, view: DeploymentView, options: Options): Promise<boolean> {
  const { sleep, logError } = runtimeOf(options);
  const client = new EngineClient(url, options.makeXhr);
  const retry = (): Promise<boolean> => startAgain(url, password, view, options);
  return runSteps(
    [['Starting service', async () => startService(client, await client.logIn(password), sleep)]],
    view,
    retry,
    logError,
  );
}

/** Runs one deployment; true when every step succeeded. */
export async function deploy(input: DeploymentInput): Promise<boolean> {
  if (!(await input.ensureSaved())) return false;
  const target = input.target();
  const { sleep, logError } = runtimeOf(input);
  const { view } = input;
  view.begin();
  try {
    const client = new EngineClient(target.url, input.makeXhr);
    let token = '';
    const steps: Step[] = [
      [
        'Connecting to server',
        async () => {
          token = await client.logIn(target.password);
        },
      ],
      [
        'Uploading files',
        async (line) => {
          if (!target.readSavedFile) throw new EngineError('The project has not been saved to a file');
          let bytes: Uint8Array<ArrayBuffer>;
          try {
            bytes = await target.readSavedFile();
          } catch (e) {
            throw new EngineError('The project file could not be read', messageOf(e));
          }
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
    const retry = (): Promise<boolean> => startAgain(target.url, target.password, view, input);
    return await runSteps(steps, view, retry, logError);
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
    runtimeOf(options).logError(`Check connection failed: ${messageOf(e)}`);
    return false;
  }
}
