#!/usr/bin/env bash
# Installs what building, running and testing Vantor needs on Debian 12, as root. Skips the
# package manager when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # build
  cmake g++ make pkg-config ccache clang libclang-rt-14-dev clang-format
  libgtk-3-dev libwebkit2gtk-4.1-dev libpango1.0-dev libcairo2-dev libboost-dev nlohmann-json3-dev libsodium-dev libzstd-dev
  libbrotli-dev libgtest-dev libgmock-dev
  # running without a display, in a network namespace
  xvfb xauth openbox xdotool x11-utils imagemagick iproute2 util-linux procps
  fonts-noto-cjk fonts-dejavu-core
  # tests
  webkit2gtk-driver chromium curl zstd python3 python3-cryptography poppler-utils
  # the Debian package and its checks
  dpkg-dev file desktop-file-utils appstream xdg-utils shared-mime-info
)
command -v node >/dev/null && command -v npm >/dev/null || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The page's toolchain, exactly as locked.
if [ ! -d ui/node_modules ] || [ ui/package-lock.json -nt ui/node_modules/.package-lock.json ]; then
  (cd ui && npm ci --no-audit --no-fund --loglevel=error)
fi
