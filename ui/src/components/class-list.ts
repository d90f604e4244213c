/** Puts `className` in front of the element's other classes (once). */
export function prependClass(element: Element, className: string): void {
  const others = [...element.classList].filter((c) => c !== className);
  element.className = [className, ...others].join(' ');
}

/** Splits an attribute holding several class names separated by spaces. */
export function classNames(value: string | null, fallback: string): string[] {
  return (value ?? fallback).split(/\s+/).filter(Boolean);
}
