#!/usr/bin/env bash
# Installs what is needed and not there yet: Debian packages (only when one is missing), Node.js
# where the distribution's own is new enough, and the npm packages (when node_modules is missing
# or older than the lock file).
#   tools/bootstrap.sh          what building and running the app need (`make run`, `make build`)
#   tools/bootstrap.sh package  that, and what making the Debian package needs (`make package`)
#   tools/bootstrap.sh test     that, and what the suites, benches and fuzz targets need (`make test`)
set -euo pipefail
cd "$(dirname "$0")/.."

set_name=${1:-run}
case "$set_name" in
  run | package | test) ;;
  *) echo "usage: tools/bootstrap.sh [run|package|test]" >&2 && exit 2 ;;
esac

packages=(
  # the shell
  build-essential cmake pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libdbusmenu-glib-dev libbrotli-dev nlohmann-json3-dev
  libgtk-layer-shell-dev libwayland-dev
  # the desktop's settings (GNOME's high-contrast switch) as a running desktop keeps them
  gsettings-desktop-schemas dconf-gsettings-backend
)
test_packages=(
  # unit tests, the browser suite, the desktop suite under Xvfb
  googletest libgtest-dev
  chromium
  xvfb xauth openbox tint2 xdotool x11-utils wmctrl imagemagick dbus libglib2.0-bin
  # what a screen reader meets: the accessibility bus, and a client that reads it over AT-SPI
  at-spi2-core python3-gi gir1.2-atspi-2.0
  # the panels that host the tray icon in the desktop suite: XEmbed, both kinds, notifier items
  # only, and a headless sway with swaybar (Wayland; screenshots with grim)
  trayer xfce4-panel xfconf lxqt-panel sway xwayland grim
  # the desktops most people run, headless: GNOME Shell with and without the AppIndicator
  # extension (its notification helper is gjs, its XSETTINGS the settings daemon's), KDE
  # Plasma on X11 and on Wayland, and mate-panel
  gnome-shell gnome-shell-extension-appindicator gjs gnome-settings-daemon
  plasma-workspace plasma-desktop kwin-x11 kwin-wayland kded5 kactivitymanagerd breeze qtwayland5
  mate-panel
  # the fuzz targets: clang with libFuzzer and the sanitizers' runtime
  clang libclang-rt-dev
)
package_packages=(
  # dpkg-deb behind CPack, and a check of the desktop entry
  dpkg-dev desktop-file-utils
)
[ "$set_name" = run ] || packages+=("${package_packages[@]}")
[ "$set_name" != test ] || packages+=("${test_packages[@]}")

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# Installed, or installed with its triggers still to run (another install in progress, or one
# cut short): either way the package's files are there.
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null |
    grep -qE '^(install|hold) ok (installed|triggers-pending|triggers-awaited)$' || missing+=("$package")
done

# apt-get as root, waiting up to ten minutes while another package manager holds its locks:
# apt's own timeout covers dpkg's lock, not the package lists' one that `update` takes, so a
# run that failed on a lock is tried again.
apt_get() {
  local errors deadline=$((SECONDS + 600)) told=""
  errors=$(mktemp)
  while ! $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@" 2>"$errors"; do
    if ! grep -qE 'Could not get lock|Unable to (lock|acquire)' "$errors" || ((SECONDS >= deadline)); then
      cat "$errors" >&2
      rm -f "$errors"
      return 1
    fi
    [ -n "$told" ] || echo "bootstrap: waiting for another package manager to finish" >&2
    told=1
    sleep 5
  done
  cat "$errors" >&2
  rm -f "$errors"
}

updated=""
if ((${#missing[@]})); then
  echo "bootstrap: installing ${missing[*]}"
  apt_get update -qq
  updated=1
  apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Vite 8 needs Node 20.19 or newer. The distribution's own serves where it is new enough
# (Debian 13 has 20.19); where it is older (Debian 12 has 18), Node's own build is the way.
node_ok() {
  command -v node >/dev/null &&
    node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 20 || (a === 20 && b >= 19) ? 0 : 1)'
}
offered=none
if ! node_ok; then
  [ -n "$updated" ] || apt_get update -qq
  candidate=$(apt-cache policy nodejs 2>/dev/null | sed -n 's/^ *Candidate: *//p')
  if [ -n "$candidate" ] && [ "$candidate" != "(none)" ]; then
    # the upstream part of the package's version: no epoch, nothing from the first - + or ~
    offered=$(sed -E 's/^[0-9]+://; s/[-+~].*$//' <<<"$candidate")
    if dpkg --compare-versions "$offered" ge 20.19; then
      # some builds of nodejs carry npm, and then conflict with Debian's npm package
      echo "bootstrap: installing nodejs $candidate"
      apt_get install -y -qq --no-install-recommends nodejs >/dev/null || true
      command -v npm >/dev/null || apt_get install -y -qq --no-install-recommends npm >/dev/null || true
    fi
  fi
fi
if ! node_ok; then
  arch=$(dpkg --print-architecture)
  case "$arch" in
    amd64) arch=x64 ;;
  esac
  cat >&2 <<EOF
bootstrap: Node.js 20.19 or newer is needed (found: $(node --version 2>/dev/null || echo none)), and this
distribution offers $offered. Put Node's own build under /usr/local, then run make again:
  curl -fsSL https://nodejs.org/dist/v20.19.5/node-v20.19.5-linux-$arch.tar.xz |
    ${sudo:+sudo }tar -xJ -C /usr/local --strip-components=1 --exclude=CHANGELOG.md --exclude=LICENSE --exclude=README.md
EOF
  exit 1
fi

if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  echo "bootstrap: npm ci"
  npm ci --no-audit --no-fund --loglevel=error
  touch node_modules/.package-lock.json
fi
