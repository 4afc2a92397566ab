#!/bin/sh
# Installs what Orvanel needs, builds it and starts ov (extra arguments are
# passed to ov). Run as root on Debian 12.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target ov
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" ./build/release/bin/ov "$@"
fi
exec ./build/release/bin/ov "$@"
