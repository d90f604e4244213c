// The pages stacked in the frame: the editor stays put; a device page or the deployment page comes
// to the front by losing `z-0` and goes back behind the editor by getting it.

export function placePage(page: Element, front: boolean): void {
  page.classList.toggle('z-0', !front);
}
