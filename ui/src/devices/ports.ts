// The ports a site's firewall must let through, as the Devices page shows them: where the
// devices' replies arrive (UDP) and where locators fetch firmware (the file server).

import { getHttpInfo } from '../host/file-server';
import { getUdpInfo } from '../host/udp';
import { label } from '../shell/dom';

async function portText(read: () => Promise<{ port: number }>): Promise<Node> {
  try {
    return document.createTextNode(String((await read()).port));
  } catch (e) {
    console.error('port unknown:', e);
    return label('not available', 'status-danger');
  }
}

/** Writes both ports into `element`, each after its name. */
export async function showPorts(element: HTMLElement): Promise<void> {
  const [udp, http] = await Promise.all([portText(getUdpInfo), portText(getHttpInfo)]);
  element.replaceChildren(label('UDP reply port'), ' ', udp, ' · ', label('File server port'), ' ', http);
}
