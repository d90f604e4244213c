/**
 * The index, among `container`'s direct children, of the child that is `element` or contains it;
 * -1 when `element` is the container itself or lies outside it.
 */
export function childIndexOf(container: Element, element: Element | null): number {
  let node: Element | null = element;
  while (node && node.parentElement !== container) {
    if (node === container) return -1;
    node = node.parentElement;
  }
  return node ? Array.prototype.indexOf.call(container.children, node) : -1;
}
