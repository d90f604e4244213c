// Builds the page's five assets into one folder: index.html, app.js, app.css and the two fonts.
// Usage: node build.mjs [outdir]   (default: dist)
import { build } from 'esbuild';
import { copyFileSync, mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const outdir = resolve(process.argv[2] ?? join(here, 'dist'));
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
