// The pages stacked in the frame: the editor stays put; a device page or the deployment page comes
// to the front by losing `z-0` and goes back behind the editor by getting it.

export function bringPageToFront(page: Element): void {
  page.classList.remove('z-0');
}

export function sendPageToBack(page: Element): void {
  page.classList.add('z-0');
}
