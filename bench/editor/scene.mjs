// The benchmark's page side, run in either engine as the body of an async function: builds a
// floor with 2,000 locators, 200 dimensions and 5 pictures of 4000 × 3000 pixels, and times
// showing it, wheel zoom steps, drag steps of one locator and the undo of 2,000 locator moves.
// Answers the figures in milliseconds.
export const SCENE_BODY = String.raw`
  const test = window.__vantorTest;
  const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
  const id = (n) => n.toString(16).padStart(24, '0');
  const pictures = [];
  for (let i = 0; i < 5; i++) {
    const canvas = document.createElement('canvas');
    canvas.width = 4000; canvas.height = 3000;
    const c = canvas.getContext('2d');
    c.fillStyle = '#223'; c.fillRect(0, 0, 4000, 3000);
    c.strokeStyle = '#889'; c.lineWidth = 6;
    for (let x = 0; x < 4000; x += 200) { c.beginPath(); c.moveTo(x, 0); c.lineTo(x + 100 * i, 3000); c.stroke(); }
    pictures.push({ id: id(900000 + i), name: 'plan ' + i, dataUrl: canvas.toDataURL('image/jpeg', 0.8), locked: false,
      x: -40 + i * 2, y: -30 + i * 2, scaleX: 0.02, scaleY: 0.02 });
  }
  const locators = [];
  for (let i = 0; i < 2000; i++) {
    locators.push({ id: id(100000 + i), name: 'L' + i, model: i % 10 === 0 ? 'KR140-XL-S' : 'KR120-S', mac: '', locked: false,
      position: { x: -39 + (i % 50) * 1.6, y: -29 + Math.floor(i / 50) * 1.5, z: 3 }, angles: { yaw: (i * 7) % 360, pitch: 0, roll: 0 } });
  }
  const dimensions = [];
  for (let i = 0; i < 200; i++) {
    dimensions.push({ id: id(500000 + i), name: '', locked: false, points: [-39 + (i % 20) * 4, -29 + Math.floor(i / 20) * 6, -36 + (i % 20) * 4, -27 + Math.floor(i / 20) * 6] });
  }
  const floor = { id: id(3), name: 'bench', width: 100, height: 80, origin: { x: 50, y: 40 }, default_locator_height: 3,
    default_locator_angles: { yaw: 0, pitch: 0, roll: 0 }, locators, images: pictures, dimensions };
  const project = test.project();
  const history = test.history();
  // Showing the floor the first time: drawing layers built, pictures decoded, one full draw. The
  // 50 ms pause of a floor switch is not counted.
  let t = performance.now();
  project.vtData.floors.splice(1, 0, floor);
  await project.floorAdded(floor);
  project.stage.draw();
  const firstShow = performance.now() - t - 50;

  // Wheel zoom steps: the scale change with its screen-constant sizes, then a full redraw (scene and hit graph).
  const zooms = [];
  for (let i = 0; i < 24; i++) {
    t = performance.now();
    if (i % 2) project.zoomOut(); else project.zoomIn();
    project.layer.draw();
    zooms.push(performance.now() - t);
  }

  // Dragging one locator: the body rides on the drag layer; each step moves it and redraws that layer.
  const body = project.locatorLayer.getChildren()[1000];
  body.fire('dragstart');
  const layerDraws = { n: 0 };
  project.layer.on('draw.bench', () => layerDraws.n++);
  const drags = [];
  for (let i = 0; i < 60; i++) {
    t = performance.now();
    body.position({ x: body.x() + 0.05, y: body.y() + 0.03 });
    project.dragLayer.draw();
    drags.push(performance.now() - t);
  }
  project.layer.off('draw.bench');
  body.fire('dragend');

  // Undo of one history entry holding 2,000 locator moves, with the redraw that follows.
  const items = floor.locators.map((l, index) => {
    const prev = { floorId: floor.id, index, x: l.position.x, y: l.position.y };
    l.position.x += 0.5;
    project.redrawLocator(floor, l);
    return { type: 'locator', id: l.id, data: { prev, curr: { floorId: floor.id, index, x: l.position.x, y: l.position.y } } };
  });
  history.push(items);
  history.storePending();
  t = performance.now();
  await history.undo();
  project.layer.draw();
  const undo = performance.now() - t;
  if (floor.locators[0].position.x !== items[0].data.prev.x) throw new Error('the undo did not apply');
  return { firstShow, zoom: median(zooms), drag: median(drags), dragLayerRedrawsOfFloor: layerDraws.n, undo, undoThrough: 'the history' };
`;

// Which picture formats the engine decodes: small samples made in the page (PNG and JPEG by the
// canvas, BMP, GIF, ICO, TIFF and SVG written byte by byte) plus small WebP and AVIF files,
// each decoded as a picture would be. HEIC needs an encoder this machine does not have.
export const FORMATS_BODY = String.raw`
  const canvas = document.createElement('canvas');
  canvas.width = 2; canvas.height = 2;
  canvas.getContext('2d').fillRect(0, 0, 2, 2);
  const b64 = (bytes) => btoa(String.fromCharCode(...bytes));
  const fromB64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  const png = fromB64(canvas.toDataURL('image/png').split(',')[1]);
  const le = (n, size) => Array.from({ length: size }, (_, i) => (n >> (8 * i)) & 255);
  const bmp = [66, 77, ...le(70, 4), 0, 0, 0, 0, ...le(54, 4), ...le(40, 4), ...le(2, 4), ...le(2, 4), 1, 0, 24, 0, ...le(0, 4), ...le(16, 4), ...le(2835, 4), ...le(2835, 4), ...le(0, 4), ...le(0, 4),
    ...Array(6).fill(200), 0, 0, ...Array(6).fill(90), 0, 0];
  const ico = [0, 0, 1, 0, 1, 0, 2, 2, 0, 0, 1, 0, 32, 0, ...le(png.length, 4), ...le(22, 4), ...png];
  const tiffEntries = [[256, 3, 1, 1], [257, 3, 1, 1], [258, 3, 1, 8], [259, 3, 1, 1], [262, 3, 1, 1], [273, 4, 1, 110], [278, 3, 1, 1], [279, 4, 1, 1]];
  const tiff = [73, 73, 42, 0, ...le(8, 4), ...le(tiffEntries.length, 2),
    ...tiffEntries.flatMap(([tag, type, count, value]) => [...le(tag, 2), ...le(type, 2), ...le(count, 4), ...le(value, 4)]), ...le(0, 4)];
  tiff.push(128); // the one grey pixel, right after the directory (8 + 2 + 8 × 12 + 4 = 110)
  const samples = {
    png: 'data:image/png;base64,' + b64(png),
    jpeg: canvas.toDataURL('image/jpeg'),
    webp: 'data:image/webp;base64,UklGRhoAAABXRUJQVlA4TA0AAAAvAAAAEAcQERGIiP4HAA==',
    gif: 'data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7',
    bmp: 'data:image/bmp;base64,' + b64(bmp),
    ico: 'data:image/x-icon;base64,' + b64(ico),
    tiff: 'data:image/tiff;base64,' + b64(tiff),
    svg: 'data:image/svg+xml;base64,' + btoa('<svg xmlns="http://www.w3.org/2000/svg" width="2" height="2"><rect width="2" height="2"/></svg>'),
    avif: 'data:image/avif;base64,AAAAIGZ0eXBhdmlmAAAAAGF2aWZtaWYxbWlhZk1BMUIAAADybWV0YQAAAAAAAAAoaGRscgAAAAAAAAAAcGljdAAAAAAAAAAAAAAAAGxpYmF2aWYAAAAADnBpdG0AAAAAAAEAAAAeaWxvYwAAAABEAAABAAEAAAABAAABGgAAAB0AAAAoaWluZgAAAAAAAQAAABppbmZlAgAAAAABAABhdjAxQ29sb3IAAAAAamlwcnAAAABLaXBjbwAAABRpc3BlAAAAAAAAAAIAAAACAAAAEHBpeGkAAAAAAwgICAAAAAxhdjFDgQ0MAAAAABNjb2xybmNseAACAAIAAYAAAAAXaXBtYQAAAAAAAAABAAEEAQKDBAAAACVtZGF0EgAKCBgANogQEAwgMg8f8D///8WfhwB8+ErK42A=',
  };
  const decodes = (url) => new Promise((resolve) => {
    const image = new Image();
    image.onload = () => resolve(image.naturalWidth > 0);
    image.onerror = () => resolve(false);
    image.src = url;
  });
  const out = {};
  for (const [name, url] of Object.entries(samples)) out[name] = await decodes(url);
  out.jpegMadeByCanvas = samples.jpeg.startsWith('data:image/jpeg');
  return out;
`;
