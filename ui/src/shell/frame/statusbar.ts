// The status bar: the Devices page's plan binding and dropped datagrams, the coverage figures of
// the heatmap shown or the accuracy view's figures and legend, and the pointer's floor position.

import type { App } from '../app';
import { h, label, suppressContextMenu } from '../dom';
import type { AccuracyShares, CoverageShares, ErrorsAtPoint } from '../event-bus';

/** A coordinate to three decimals at most, trailing zeros dropped. */
export function formatCoordinate(value: number): string {
  return String(Number(value.toFixed(3)));
}

/** A share as a percentage with one decimal. */
export function formatShare(share: number): string {
  return `${(100 * share).toFixed(1)} %`;
}

/** "Coverage ≥1 … ≥2 … ≥3 …", hidden while no figures are given. */
function buildCoverageFigures(app: App): HTMLElement {
  const values = [1, 2, 3].map((n) => h('span', { className: 'statusbar-value', id: `statusbar-coverage-${n}` }));
  const figures = h(
    'span',
    { className: 'statusbar-coverage' },
    label('Coverage', 'statusbar-label'),
    ...values.flatMap((value, i) => [h('span', { className: 'statusbar-label' }, `≥${i + 1}`), value]),
  );
  const show = (shares: CoverageShares | undefined): void => {
    figures.hidden = shares === undefined;
    if (!shares) return;
    [shares.atLeast1, shares.atLeast2, shares.atLeast3].forEach((share, i) => (values[i]!.textContent = formatShare(share)));
  };
  show(undefined);
  app.bus.on('HEATMAP_FIGURES', show);
  return figures;
}

/** An error in metres to two decimals, or a dash where there is no value. */
export function formatError(error: number | null): string {
  return error === null ? '—' : `${error.toFixed(2)} m`;
}

/**
 * The accuracy view's figures: the share of the floor within the target (and with one locator
 * failed, in that view), the errors under the pointer and the legend of the bands; hidden while no
 * accuracy view is shown.
 */
function buildAccuracyFigures(app: App): HTMLElement {
  const value = (id: string) => h('span', { className: 'statusbar-value', id });
  const target = h('span', { className: 'statusbar-label statusbar-accuracy-target' });
  const share = value('statusbar-accuracy-share');
  const singleTarget = h('span', { className: 'statusbar-label statusbar-accuracy-target' });
  const singleShare = value('statusbar-accuracy-single-share');
  const single = h('span', { className: 'statusbar-accuracy-single' }, label('One locator failed', 'statusbar-label'), singleTarget, singleShare);
  const error = value('statusbar-error');
  const errorSingle = value('statusbar-error-single');
  const legend = h('span', { className: 'statusbar-legend', id: 'statusbar-accuracy-legend' });
  const figures = h(
    'span',
    { className: 'statusbar-accuracy' },
    label('Accuracy', 'statusbar-label'),
    target,
    share,
    single,
    h('span', { className: 'statusbar-label' }, 'e'),
    error,
    h('span', { className: 'statusbar-label' }, 'e₁'),
    errorSingle,
    legend,
  );
  let legendOf: AccuracyShares['bands'] | undefined;
  const show = (shares: AccuracyShares | undefined): void => {
    figures.hidden = shares === undefined;
    if (!shares) return;
    const within = `≤ ${formatCoordinate(shares.target)} m`;
    target.textContent = within;
    singleTarget.textContent = within;
    share.textContent = formatShare(shares.withinTarget);
    singleShare.textContent = formatShare(shares.withinTargetSingleFailure);
    single.hidden = shares.view !== 'single-failure';
    if (legendOf !== shares.bands) {
      legendOf = shares.bands;
      legend.replaceChildren(
        ...shares.bands.map((band, i) => {
          const swatch = h('span', { className: 'statusbar-swatch' });
          swatch.style.background = band.colour;
          const upTo = band.upTo ?? shares.bands[i - 1]?.upTo;
          return h('span', { className: 'statusbar-band' }, swatch, `${band.upTo === undefined ? '>' : '≤'}${upTo ?? ''}`);
        }),
        h('span', { className: 'statusbar-label' }, 'm'),
      );
    }
  };
  const showErrors = (errors: ErrorsAtPoint | undefined): void => {
    error.textContent = formatError(errors?.error ?? null);
    errorSingle.textContent = formatError(errors?.singleFailure ?? null);
  };
  show(undefined);
  showErrors(undefined);
  app.bus.on('ACCURACY_FIGURES', show);
  app.bus.on('ACCURACY_AT_POINTER', showErrors);
  return figures;
}

/** The Devices page's plan binding: rows bound, rows not in the plan, planned MACs not seen. */
function buildBindingCounts(app: App): HTMLElement {
  const keys = ['Bound to plan', 'Not in plan', 'Planned, not seen'] as const;
  const values = keys.map((_, i) => h('span', { className: 'statusbar-value', id: `statusbar-binding-${i + 1}` }));
  const counts = h(
    'span',
    { className: 'statusbar-binding' },
    ...keys.flatMap((key, i) => [label(key, 'statusbar-label'), values[i]!]),
  );
  counts.hidden = true;
  app.bus.on('DEVICES_PLAN_COUNTS', (figures) => {
    counts.hidden = figures === undefined;
    if (!figures) return;
    [figures.bound, figures.notInPlan, figures.unseen].forEach((n, i) => (values[i]!.textContent = String(n)));
  });
  return counts;
}

/** On the Devices page, once the host has dropped datagrams: how many since it started. */
function buildDroppedCount(app: App): HTMLElement {
  const value = h('span', { className: 'statusbar-value', id: 'statusbar-dropped' });
  const figure = h('span', { className: 'statusbar-dropped' }, label('Datagrams dropped', 'statusbar-label'), value);
  let devices = false;
  let count = 0;
  const show = (): void => {
    figure.hidden = !devices || count === 0;
    value.textContent = String(count);
  };
  show();
  app.bus.on('SIDEBAR_SELECT', (id) => {
    devices = id === 'sidebar-item-devices';
    show();
  });
  app.bus.on('DEVICES_DROPPED', (total) => {
    count = total;
    show();
  });
  return figure;
}

/** How long a notice stays in the status bar. */
export const NOTICE_MS = 20000;

/** The latest notice, shown for `NOTICE_MS` or until the next one. */
function buildNotice(app: App): HTMLElement {
  const notice = h('span', { id: 'statusbar-notice', className: 'statusbar-notice' });
  let timer: ReturnType<typeof setTimeout> | undefined;
  app.bus.on('STATUS_NOTICE', (key) => {
    clearTimeout(timer);
    notice.replaceChildren(...(key ? [label(key)] : []));
    if (key) timer = setTimeout(() => notice.replaceChildren(), NOTICE_MS);
  });
  app.own(() => clearTimeout(timer));
  return notice;
}

export function buildStatusBar(app: App): HTMLElement {
  const x = h('span', { id: 'statusbar-x-value', className: 'statusbar-value' }, '0');
  const y = h('span', { id: 'statusbar-y-value', className: 'statusbar-value' }, '0');
  const bar = h(
    'footer',
    { className: 'statusbar no-select' },
    buildNotice(app),
    h('div', { className: 'statusbar-gap' }),
    buildDroppedCount(app),
    buildBindingCounts(app),
    buildCoverageFigures(app),
    buildAccuracyFigures(app),
    h('span', { className: 'statusbar-label' }, 'X:'),
    x,
    h('span', { className: 'statusbar-label' }, 'Y:'),
    y,
  );
  suppressContextMenu(bar);
  app.bus.on('STAGE_CHANGE_MOUSE_POSITION', (position) => {
    x.textContent = formatCoordinate(position.x);
    y.textContent = formatCoordinate(position.y);
  });
  app.root.append(bar);
  app.own(() => bar.remove());
  return bar;
}
