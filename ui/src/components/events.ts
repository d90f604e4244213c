// The events the kw- elements fire. Each is a `CustomEvent` of a class of its own, so that a
// listener on an ancestor, which also hears the native `change` of inputs, tells them apart with
// `instanceof` (or `isKwChange`) instead of guessing from the target; and each element declares
// its events with their details (an event map and `addEventListener` overloads beside its
// class), so that `element.addEventListener('change', (e) => e.detail)` is typed.

/** `change` of `kw-checkbox`, `kw-toggle` (the new state, bubbling) and `kw-editable` (the committed value). */
export class KwChangeEvent<T> extends CustomEvent<T> {
  constructor(detail: T, options: { bubbles: boolean }) {
    super('change', { detail, bubbles: options.bubbles });
  }
}

/** `select` of `kw-dropdown`: the index of the chosen entry in its panel. */
export class KwSelectEvent extends CustomEvent<number> {
  constructor(index: number) {
    super('select', { detail: index });
  }
}

/** True for a kw- element's `change`, false for a native input's. */
export function isKwChange(event: Event): event is KwChangeEvent<unknown> {
  return event instanceof KwChangeEvent;
}
