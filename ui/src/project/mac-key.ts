// MACs as the plan and the hardware are compared: typed by hand in the plan ("C8-47-80-…",
// "c847.8000…") and reported by the locators ("c8:47:80:…"), they name the same locator when their
// hex digits agree, whatever the case.

/** A MAC as the join compares it: hex digits only, lower case; "" for none. */
export function macKey(mac: string | undefined): string {
  return (mac ?? '').replace(/[^0-9a-f]/gi, '').toLowerCase();
}
