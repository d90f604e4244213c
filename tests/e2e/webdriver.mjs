// A small W3C WebDriver client for driving the real application through WebKitWebDriver.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

export class WebDriverError extends Error {}

export class Driver {
  /**
   * Starts WebKitWebDriver on a free loopback port. `env` is passed on to the application;
   * `onStderr`, when given, receives the standard error of the driver and the application.
   */
  static async start(env = {}, { onStderr } = {}) {
    const port = await freePort();
    const child = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
      env: { ...process.env, ...env },
      stdio: ['ignore', 'inherit', onStderr ? 'pipe' : 'inherit'],
    });
    if (onStderr) child.stderr.setEncoding('utf8').on('data', onStderr);
    const driver = new Driver(`http://127.0.0.1:${port}`, child);
    for (let i = 0; i < 100; i++) {
      try {
        await driver.request('GET', '/status');
        return driver;
      } catch {
        await sleep(100);
      }
    }
    child.kill();
    throw new WebDriverError('WebKitWebDriver did not start');
  }

  constructor(base, child) {
    this.base = base;
    this.child = child;
  }

  async request(method, path, body) {
    const response = await fetch(this.base + path, {
      method,
      headers: body ? { 'Content-Type': 'application/json' } : {},
      body: body ? JSON.stringify(body) : undefined,
    });
    const json = await response.json();
    if (!response.ok) {
      const v = json.value ?? {};
      throw new WebDriverError(`${v.error}: ${v.message}`);
    }
    return json.value;
  }

  async stop() {
    this.child.kill();
    await new Promise((r) => (this.child.exitCode !== null ? r() : this.child.once('exit', r)));
  }
}

export class Session {
  /**
   * Launches the application at `binary` with `args` (before the automation flag) and opens a
   * session on its window.
   */
  static async open(driver, binary, args = []) {
    const value = await driver.request('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          browserName: 'Vantor',
          'webkitgtk:browserOptions': { binary, args: [...args, '--automation'] },
        },
      },
    });
    return new Session(driver, value.sessionId);
  }

  constructor(driver, id) {
    this.driver = driver;
    this.id = id;
  }

  cmd(method, path, body) {
    return this.driver.request(method, `/session/${this.id}${path}`, body);
  }

  execute(script, ...args) {
    return this.cmd('POST', '/execute/sync', { script, args });
  }

  /** Runs an async function body; its resolved value (or thrown text) comes back. */
  async run(body, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1))
        .then((value) => done({ ok: true, value }), (e) => done({ ok: false, error: String(e && e.message !== undefined ? e.message : e) }));`;
    return this.cmd('POST', '/execute/async', { script, args });
  }

  /** Calls a host command through the page's own bridge: {ok, value} or {ok: false, error}. */
  invoke(name, args) {
    return this.run('return await window.__vantorTest.invoke(args[0], args[1]);', name, args);
  }

  async waitFor(expression, timeoutMs = 15000) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const value = await this.execute(`return (${expression});`);
      if (value) return value;
      if (Date.now() > end) throw new WebDriverError(`timed out waiting for ${expression}`);
      await sleep(100);
    }
  }

  async screenshot() {
    return Buffer.from(await this.cmd('GET', '/screenshot'), 'base64');
  }

  async close() {
    try {
      await this.cmd('DELETE', '');
    } catch {
      // the application may already have gone
    }
  }
}
