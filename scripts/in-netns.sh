#!/usr/bin/env bash
# Runs a command inside a new network namespace with only loopback up, so nothing it sends can
# reach this machine's real interfaces.
set -euo pipefail
exec unshare --net -- bash -c 'ip link set lo up && exec "$@"' in-netns "$@"
