#!/usr/bin/env bash
# Installs the Debian packages that building, testing and benchmarking need.
# Idempotent: packages already present are skipped; apt-get runs only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git libicu-dev libharfbuzz-dev
  zlib1g-dev libbrotli-dev python3-brotli
  libgtest-dev googletest
  clang-14 libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  qt6-translations-l10n dpkg-dev file lintian
  xvfb xauth imagemagick xdotool desktop-file-utils
  fonts-dejavu-core fonts-liberation2
  fonts-noto-core fonts-freefont-ttf python3-fonttools python3-icu
  fonts-crosextra-carlito fonts-stix python3-pandas
  fonts-allerta fonts-liberation
  chromium libharfbuzz-bin
)
# A TrueType collection for the csv and jsonl tests, where the archive has it.
if apt-cache show fonts-wqy-zenhei >/dev/null 2>&1; then
  packages+=(fonts-wqy-zenhei)
fi
if [ "${1:-}" = "--bench" ]; then
  packages+=(fonts-noto-core fonts-liberation2 fonts-freefont-ttf python3-fonttools lcdf-typetools fontconfig python3-fusepy)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
# Several installs may run at once (parallel builds, a benchmark): each waits for the lock.
$SUDO apt-get -o DPkg::Lock::Timeout=900 update -q
$SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}"
