// Pointer and keyboard input through the X server, as a user's would. The page fills the
// undecorated window, so page coordinates are window coordinates.
import { execFileSync } from 'node:child_process';

/** Runs xdotool with `args` and answers what it printed. */
export const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8' }).trim();

/** The application's window, once it shows. */
export const windowId = () => xdotool('search', '--sync', '--onlyvisible', '--classname', 'com.vantor.app').split('\n')[0];

/** Moves the pointer to the window point [x, y]. */
export const moveTo = ([x, y]) => xdotool('mousemove', '--window', windowId(), String(Math.round(x)), String(Math.round(y)));

/** Types each of `combos` ("ctrl+s", "Delete", …) into the application's window. */
export function keys(...combos) {
  xdotool('windowactivate', '--sync', windowId());
  for (const combo of combos) xdotool('key', combo);
}

/** Moves the pointer to the middle of the element `selector` of `session`'s page, once it shows and nothing moves. */
export async function pointAt(session, selector, timeoutMs = undefined) {
  await session.waitFor(
    `(() => { const e = document.querySelector(${JSON.stringify(selector)}); return !!e && e.getClientRects().length > 0
      && document.getAnimations().every((a) => a.playState !== 'running'); })()`,
    timeoutMs,
  );
  moveTo(
    await session.execute(
      `const r = document.querySelector(arguments[0]).getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];`,
      selector,
    ),
  );
}

/** Clicks the middle of the element `selector` with `button` (1 left, 3 right). */
export async function click(session, selector, button = '1', timeoutMs = undefined) {
  await pointAt(session, selector, timeoutMs);
  xdotool('click', button);
}

/** The window point of the floor point (x, y) on the floor `session`'s stage shows. */
export function floorPoint(session, x, y) {
  return session.execute(
    `const s = window.__vantorTest.stage(); const r = s.container().getBoundingClientRect();
     return [r.x + s.x() + arguments[0] * s.scaleX(), r.y + s.y() + arguments[1] * s.scaleY()];`,
    x,
    y,
  );
}
