import { connectHost, invoke } from './host/bridge';

connectHost();

const heading = document.createElement('h1');
heading.textContent = 'Vantor';
document.body.append(heading);

const status = document.createElement('p');
status.id = 'bridge-status';
document.body.append(status);

// Proves the bridge at start-up: a call the host must answer.
invoke<Array<{ x: number; y: number; z: number }>>('generate_coverage_points', {
  locatorPoint: { x: 0, y: 0, z: 1 },
  rotate: { yaw: 0, pitch: 0, roll: 0 },
  availableAngle: 0.5,
})
  .then((points) => {
    status.textContent = `host bridge ready (${points.length} points)`;
  })
  .catch((e: unknown) => {
    status.textContent = `host bridge failed: ${String(e)}`;
  });
