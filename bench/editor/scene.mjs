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
  const doc = { id: id(1), name: 'bench', floors: [
    { id: id(2), name: 'small', width: 10, height: 10, origin: { x: 5, y: 5 }, default_locator_height: 3,
      default_locator_angles: { yaw: 0, pitch: 0, roll: 0 }, locators: [], images: [], dimensions: [] },
    { id: id(3), name: 'bench', width: 100, height: 80, origin: { x: 50, y: 40 }, default_locator_height: 3,
      default_locator_angles: { yaw: 0, pitch: 0, roll: 0 }, locators, images: pictures, dimensions },
  ] };
  await test.openDocument(JSON.stringify(doc));
  const project = test.project();
  const floor = project.vtData.floors[1];
  // Showing the floor the first time: drawing layers built, pictures decoded, one full draw.
  let t = performance.now();
  await project.openFloor(floor);
  project.stage.draw();
  const firstShow = performance.now() - t;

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

  // Undo of one entry holding 2,000 locator moves, applied the way the history applies them.
  const history = test.history ? test.history() : undefined;
  for (const l of floor.locators) l.position.x += 0.5;
  for (const l of floor.locators) project.redrawLocator(floor, l);
  t = performance.now();
  if (history && history.applyBackward) {
    await history.applyBackward(floor.locators.map((l) => ({ type: 'locator', id: l.id, data: { prev: { floorId: floor.id, x: l.position.x - 0.5 }, curr: { floorId: floor.id, x: l.position.x } } })));
  } else {
    for (const l of floor.locators) { l.position.x -= 0.5; project.redrawLocator(floor, l); }
  }
  project.layer.draw();
  const undo = performance.now() - t;
  return { firstShow, zoom: median(zooms), drag: median(drags), dragLayerRedrawsOfFloor: layerDraws.n, undo,
    undoThrough: history && history.applyBackward ? 'history' : 'stage operations' };
`;
