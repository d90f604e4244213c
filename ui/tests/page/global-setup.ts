// Builds the page twice (as shipped, and with the test harness) into a temporary folder and serves
// both from 127.0.0.1: the shipped page under /app/, the harness under /harness/.

import { build } from 'esbuild';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import type { TestProject } from 'vitest/node';

const ui = resolve(import.meta.dirname, '../..');

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.ttf': 'font/ttf',
};

async function buildPages(root: string): Promise<void> {
  execFileSync(process.execPath, [join(ui, 'build.mjs'), join(root, 'app')], { stdio: 'inherit' });
  cpSync(join(root, 'app'), join(root, 'harness'), { recursive: true });
  await build({
    entryPoints: { app: join(ui, 'tests/page/harness.ts') },
    bundle: true,
    format: 'iife',
    target: ['es2022'],
    outdir: join(root, 'harness'),
    define: { __VANTOR_TEST_HOOKS__: 'false' },
    logLevel: 'warning',
  });
}

function serve(root: string): Promise<Server> {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname));
    const file = join(root, path.endsWith('/') ? join(path, 'index.html') : path);
    if (!file.startsWith(root) || !statSync(file, { throwIfNoEntry: false })?.isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  return new Promise((ready) => server.listen(0, '127.0.0.1', () => ready(server)));
}

export default async function setup(project: TestProject): Promise<() => Promise<void>> {
  const root = mkdtempSync(join(tmpdir(), 'vantor-page-'));
  await buildPages(root);
  const server = await serve(root);
  const { port } = server.address() as AddressInfo;
  project.provide('baseUrl', `http://127.0.0.1:${port}`);
  return async () => {
    await new Promise((done) => server.close(done));
    rmSync(root, { recursive: true, force: true });
  };
}

declare module 'vitest' {
  export interface ProvidedContext {
    baseUrl: string;
  }
}
