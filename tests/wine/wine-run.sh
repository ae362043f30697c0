#!/bin/sh
# Runs a Windows program under wine, in the prefix of the current test run
# (made by new-prefix.sh under $ZUNDATE_WINE_ROOT).
: "${ZUNDATE_WINE_ROOT:?no wine root for this test run}"
export WINEPREFIX="$ZUNDATE_WINE_ROOT/prefix"
export WINEDEBUG=-all
export TMPDIR="$ZUNDATE_WINE_ROOT/tmp"
[ -f "$WINEPREFIX/system.reg" ] || {
  echo "wine-run.sh: no prefix at $WINEPREFIX" >&2
  exit 2
}
exec wine "$@"
