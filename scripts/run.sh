#!/bin/sh
# Installs what Orvanel needs, builds it and starts ov (extra arguments are
# passed to ov). Run as root on Debian 12.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target ov
# The desktop entry and the .ove file type in the user's XDG folders, so a
# double-click on an event opens it in this build of ov.
data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
mkdir -p "$data_home/applications" "$data_home/mime/packages"
sed "s|^Exec=ov |Exec=\"$(pwd)/build/release/bin/ov\" |" desktop/orvanel.desktop > "$data_home/applications/orvanel.desktop"
cp desktop/orvanel-mime.xml "$data_home/mime/packages/orvanel.xml"
if command -v update-mime-database >/dev/null 2>&1; then update-mime-database "$data_home/mime" >/dev/null 2>&1 || true; fi
if command -v update-desktop-database >/dev/null 2>&1; then update-desktop-database "$data_home/applications" >/dev/null 2>&1 || true; fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" ./build/release/bin/ov "$@"
fi
exec ./build/release/bin/ov "$@"
