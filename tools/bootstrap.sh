#!/usr/bin/env bash
# Installs what building and testing need and is not there yet: Debian packages
# (only when one is missing) and the npm packages (when node_modules is missing or
# older than the lock file). `make run` and `make test` both start here.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # the shell
  build-essential cmake pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libdbusmenu-glib-dev libbrotli-dev nlohmann-json3-dev
  # its tests: unit tests, the browser suite, the desktop suite under Xvfb
  googletest libgtest-dev
  chromium
  xvfb xauth openbox tint2 xdotool x11-utils wmctrl imagemagick dbus libglib2.0-bin
  # the fuzz targets: clang with libFuzzer and the sanitizers' runtime
  clang libclang-rt-dev
  # the package: dpkg-deb behind CPack, and a check of the desktop entry
  dpkg-dev desktop-file-utils
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "bootstrap: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Vite 8 needs Node 20.19 or newer; Debian 12's own nodejs is older, so it comes with the machine.
if ! command -v node >/dev/null || ! node -e 'const [a,b]=process.versions.node.split(".").map(Number);process.exit(a>20||(a===20&&b>=19)?0:1)'; then
  echo "bootstrap: Node.js 20.19 or newer is needed (found: $(node --version 2>/dev/null || echo none))" >&2
  exit 1
fi

if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  echo "bootstrap: npm ci"
  npm ci --no-audit --no-fund --loglevel=error
  touch node_modules/.package-lock.json
fi
