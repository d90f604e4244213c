// The beacon page: asks the locators to scan by broadcasting every 5 s while it is in front (held
// back for 5 s after each operation step), keeps one row per beacon from their reports, matches
// the beacons' answers to the operation steps waiting for them, and opens the beacon menu on the
// selected rows.

import { placePage } from '../shell/frame/pages';
import { AT_SCAN_ALL, textBytes } from './at-text';
import { fillBeaconMenu, type BeaconContext } from './beacon-actions';
import { passesScanChannel, reportCells } from './beacon-cells';
import { decodeBeaconReport } from './beacon-report';
import { BeaconRuns } from './beacon-runs';
import { BeaconTable, type BeaconRow } from './beacon-table';
import { LastOperation } from './last-operation';
import type { Datagram, DeviceLink } from './device-link';
import { CMD_BEACON_REPORT, DeviceFrame } from './frame';
import { POLL_INTERVAL_MS } from './locator-page';

/** How long scan broadcasts are held back after an operation step. */
export const PAUSE_MS = 5000;

export interface BeaconPageOptions {
  link: DeviceLink;
  isMac: boolean;
  /** True while the device type is "beacons". */
  isActive: () => boolean;
  /** The title bar's scan-channel choice: 0 for all channels, else 1 to 5. */
  scanChannelIndex: () => number;
  /** Tells the frame that a device page is in front. */
  onFront: () => void;
}

export class BeaconPage implements BeaconContext {
  readonly table: BeaconTable;
  readonly runs: BeaconRuns;
  readonly last = new LastOperation<BeaconRow>();
  private poll: ReturnType<typeof setInterval> | undefined;
  /** The time of the latest operation step, while scan broadcasts are held back. */
  private pauseMark: number | undefined;
  private front = false;
  private readonly unlisten: () => void;

  constructor(private readonly options: BeaconPageOptions) {
    const { transport } = options.link;
    this.table = new BeaconTable(options.isMac);
    this.runs = new BeaconRuns({
      broadcast: (data) => transport.broadcast(data),
      markStep: () => (this.pauseMark = Date.now()),
      setStatus: (mac, status) => this.table.setStatus(mac, status),
    });
    this.unlisten = transport.listen(this.onDatagram);
    this.table.onRowMenu((menu, selection) => fillBeaconMenu(menu, this, selection));
  }

  dispose(): void {
    this.stopPolling();
    this.unlisten();
    this.table.element.remove();
  }

  /** Brings the page to front and starts polling, or sends it back and stops. */
  select(front: boolean): void {
    this.front = front;
    placePage(this.table.element, front);
    if (front) {
      this.options.onFront();
      this.startPolling();
    } else {
      this.stopPolling();
    }
  }

  /** Runs the last operation again on its beacons that failed or timed out; answers how many. */
  retryFailed(): number {
    return this.last.retry((mac) => this.table.row(mac), (row) => row.status === 'Failed' || row.status === 'Timeout');
  }

  /** Empties the table and scans again. */
  refresh(): void {
    if (!this.options.isActive()) return;
    this.table.clear();
    this.startPolling();
  }

  /** A new scan-channel choice: the rows of other channels go, and scanning starts over. */
  scanChannelChanged(): void {
    this.table.clear();
    if (this.front) this.startPolling();
  }

  startPolling(): void {
    this.stopPolling();
    const broadcast = (): void => {
      this.options.link.transport.broadcast(textBytes(AT_SCAN_ALL)).catch((e: unknown) => console.error(e));
    };
    broadcast();
    this.poll = setInterval(() => {
      if (this.pauseMark !== undefined) {
        if (Date.now() - this.pauseMark < PAUSE_MS) return;
        this.pauseMark = undefined;
        console.log('resume broadcast');
      }
      broadcast();
    }, POLL_INTERVAL_MS);
  }

  stopPolling(): void {
    clearInterval(this.poll);
    this.poll = undefined;
  }

  // Answers are matched whatever device type is shown, so that a run behind the locator page
  // still ends in its rows; only new rows wait for this page.
  private readonly onDatagram = ({ data }: Datagram): void => {
    const payload = DeviceFrame.dataOf(data, CMD_BEACON_REPORT);
    if (!payload) return;
    // Other report types carry no MAC this page can read: they make no row.
    const report = decodeBeaconReport(payload);
    if (!report) return;
    const cells = reportCells(report);
    if (cells.answer) this.runs.handleAnswer(cells.mac, cells.answer);
    if ('kind' in report && report.kind === 'answer') console.log('unknown cmd');
    if (!passesScanChannel(this.options.scanChannelIndex(), cells.values.channel)) return;
    if (this.options.isActive() || this.table.row(cells.mac)) this.table.upsert(cells);
  };
}
