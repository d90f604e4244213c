// Builds the page's assets into one folder: index.html, app.js, app.css, the two fonts, the
// coverage planner's worker (planner-worker.js) and the drawing import's worker (import-worker.js).
// Usage: node build.mjs [outdir] [--test-hooks] [--version=X.Y.Z]   (default outdir: dist)
// --test-hooks exposes the bridge to end-to-end tests as window.__vantorTest; release builds
// compile that code away. --version is the project's (CMake passes it); app.js opens with it.
import { build } from 'esbuild';
import { copyFileSync, mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const testHooks = args.includes('--test-hooks');
const version = args.find((a) => a.startsWith('--version='))?.slice('--version='.length) ?? 'dev';
const outdir = resolve(args.find((a) => !a.startsWith('--')) ?? join(here, 'dist'));
mkdirSync(join(outdir, 'fonts'), { recursive: true });

await build({
  entryPoints: { app: join(here, 'src/main.ts') },
  bundle: true,
  format: 'iife',
  target: ['es2022', 'safari16'],
  minify: true,
  sourcemap: false,
  legalComments: 'none',
  outdir,
  define: { __VANTOR_TEST_HOOKS__: testHooks ? 'true' : 'false' },
  banner: { js: `/* Vantor ${version} */` },
  logLevel: 'warning',
});
await build({
  entryPoints: { 'planner-worker': join(here, 'src/editor/planner/planner-worker.ts') },
  bundle: true,
  format: 'iife',
  target: ['es2022', 'safari16'],
  minify: true,
  legalComments: 'none',
  outdir,
  logLevel: 'warning',
});
await build({
  entryPoints: { 'import-worker': join(here, 'src/editor/import/import-worker.ts') },
  bundle: true,
  format: 'iife',
  target: ['es2022', 'safari16'],
  minify: true,
  // The PDF renderer's licence notice stays with it.
  legalComments: 'eof',
  outdir,
  logLevel: 'warning',
});
await build({
  entryPoints: { app: join(here, 'assets/app.css') },
  bundle: true,
  minify: true,
  outdir,
  external: ['fonts/*'],
  logLevel: 'warning',
});
copyFileSync(join(here, 'assets/index.html'), join(outdir, 'index.html'));
for (const font of ['square.ttf', 'number.ttf']) {
  copyFileSync(join(here, 'assets/fonts', font), join(outdir, 'fonts', font));
}
