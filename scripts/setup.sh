#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test Zelkora. Idempotent: when
# everything is present it only checks and returns.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev clang-format clang-tidy git
  qt6-base-dev qt6-base-dev-tools libgl-dev
  librsvg2-dev libcairo2-dev libpango1.0-dev libfontconfig-dev libharfbuzz-dev
  libmd4c-dev libmd4c-html0-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev libcli11-dev
  scdoc librsvg2-bin file dpkg-dev man-db lintian appstream desktop-file-utils
  nodejs npm poppler-utils xvfb xauth
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

have_node=no
# node and npm may come from elsewhere than Debian's packages; accept them where they work.
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then have_node=yes; fi
missing=()
for p in "${PACKAGES[@]}"; do
  if [ "$have_node" = yes ] && { [ "$p" = nodejs ] || [ "$p" = npm ]; }; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Fonts and icons come from npm packages pinned in assets/package-lock.json.
if [ -f assets/package-lock.json ]; then
  stamp=assets/node_modules/.zelkora-lock
  if [ ! -f "$stamp" ] || ! cmp -s assets/package-lock.json "$stamp"; then
    echo "setup: installing the npm assets"
    (cd assets && npm ci --no-audit --no-fund --loglevel=error)
    cp assets/package-lock.json "$stamp"
  fi
fi
