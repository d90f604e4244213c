// "Retry failed": the last operation a device page started, kept as the rows it went to and the
// way to send it again, so that it can be run once more on the rows that failed or timed out.
// Plain module: no DOM.

export class LastOperation<R extends { mac: string }> {
  private macs: readonly string[] = [];
  private send: ((rows: R[]) => void) | undefined;

  /** Remembers an operation as it starts: its rows and how to send it to some of them. */
  start(rows: readonly R[], send: (rows: R[]) => void): void {
    this.macs = rows.map((r) => r.mac);
    this.send = send;
    send([...rows]);
  }

  /** The rows of the last operation still in the table that `failed` says did not take it. */
  failedRows(rowOf: (mac: string) => R | undefined, failed: (row: R) => boolean): R[] {
    return this.macs.flatMap((mac) => {
      const row = rowOf(mac);
      return row && failed(row) ? [row] : [];
    });
  }

  /** Sends the last operation again to the rows that failed; answers how many it went to. */
  retry(rowOf: (mac: string) => R | undefined, failed: (row: R) => boolean): number {
    const rows = this.failedRows(rowOf, failed);
    if (rows.length > 0) this.send?.(rows);
    return rows.length;
  }
}
