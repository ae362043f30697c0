#!/bin/sh
# Makes a fresh wine prefix for one test run, so that no earlier run's
# registry and no first-start messages reach the tests.
set -eu
root=$1
command -v wine >/dev/null || { echo "wine is not installed" >&2; exit 1; }
export WINEPREFIX="$root/prefix" WINEDEBUG=-all TMPDIR="$root/tmp"
# The wine server of the run before may still be writing its prefix.
if [ -d "$WINEPREFIX" ]; then
  wineserver -k 2>/dev/null || true
  wineserver -w
fi
rm -rf "$root"
mkdir -p "$root/tmp"
wineboot -i >"$root/wineboot.log" 2>&1
wineserver -w
[ -f "$WINEPREFIX/system.reg" ] || { cat "$root/wineboot.log" >&2; exit 1; }
