// The text fields of a form dialog, each checked as it is typed: the message its check returns (a
// dictionary key, empty when accepted) stands under it; OK goes through when every field is accepted.

export interface CheckedField {
  input: HTMLInputElement;
  /** Holds the field's message; its `data-key` is the key shown, or empty. */
  error: HTMLElement;
}

export class CheckedFields<F extends string> {
  private readonly fields = new Map<F, CheckedField>();

  constructor(private readonly checkField: (field: F, value: string) => string) {}

  /** Makes the input (named after the field) and its message box, holding `value`. */
  add(field: F, value: string): CheckedField {
    const input = document.createElement('input');
    input.name = field;
    input.value = value;
    const error = document.createElement('div');
    error.className = 'form-error';
    const entry = { input, error };
    this.fields.set(field, entry);
    entry.input.addEventListener('input', () => this.check(field));
    return entry;
  }

  value(field: F): string {
    return this.fields.get(field)!.input.value;
  }

  /** Checks one field and shows its message; true when it is accepted. */
  check(field: F): boolean {
    const entry = this.fields.get(field)!;
    const key = this.checkField(field, entry.input.value);
    if (key) {
      const message = document.createElement('kw-i18n');
      message.setAttribute('key', key);
      entry.error.replaceChildren(message);
    } else {
      entry.error.replaceChildren();
    }
    entry.error.dataset['key'] = key;
    return key === '';
  }

  /** Checks every field, showing each one's message. */
  checkAll(): boolean {
    return [...this.fields.keys()].map((field) => this.check(field)).every(Boolean);
  }
}
