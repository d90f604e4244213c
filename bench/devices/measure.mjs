// Page-side measurements shared by the application and Chromium runs: each function is the body
// of a script evaluated in the page, resolving to plain figures.

/** Resolves with the milliseconds until the locator table holds `count` rows. */
export const waitForRows = `
  const [count, limitMs] = args;
  const rows = () => document.querySelector('kw-table.device-management-table').fixedLeftValues().length;
  const start = performance.now();
  document.querySelector('#sidebar-item-devices').click();
  return await new Promise((resolve) => {
    const check = () => {
      const n = rows();
      if (n >= count || performance.now() - start > limitMs) resolve({ ms: Math.round(performance.now() - start), rows: n });
      else setTimeout(check, 10);
    };
    check();
  });`;

/**
 * Scrolls the table by one row a frame, down and back up, for \`seconds\` while 100 rows a second
 * get a new Status and Datetime; resolves with the frame-time percentiles.
 */
export const scrollAndUpdate = `
  const [seconds] = args;
  const table = document.querySelector('kw-table.device-management-table');
  const rows = table.fixedRightValues().length;
  const frames = [];
  let last = performance.now();
  let direction = 1;
  let updated = 0;
  const end = last + seconds * 1000;
  const timer = setInterval(() => {
    for (let k = 0; k < 1; k++) {
      const i = (updated * 37) % rows;
      updated++;
      table.setFixedRightValues(i, ['<kw-i18n class="status-success" key="Configured successfully"></kw-i18n>', new Date().toISOString()]);
    }
  }, 10);
  await new Promise((resolve) => {
    const frame = (now) => {
      frames.push(now - last);
      last = now;
      const before = table.querySelector('.kw-table-block.middle .kw-table-rows').style.transform;
      table.onScroll({ deltaX: 0, deltaY: 24 * direction });
      if (table.querySelector('.kw-table-block.middle .kw-table-rows').style.transform === before) direction = -direction;
      if (now < end) requestAnimationFrame(frame);
      else resolve();
    };
    requestAnimationFrame(frame);
  });
  clearInterval(timer);
  frames.shift();
  frames.sort((a, b) => a - b);
  const at = (p) => frames[Math.min(frames.length - 1, Math.floor(p * frames.length))].toFixed(1);
  return { frames: frames.length, updates: updated, p50: at(0.5), p95: at(0.95), p99: at(0.99), max: frames.at(-1).toFixed(1),
           over16: frames.filter((f) => f > 17).length };`;
