#!/usr/bin/env bash
# Creates the private wine prefix that every test run shares.
set -eu
prefix=$1
export WINEPREFIX=$prefix WINEDEBUG=-all
wine=$(command -v wine64 || true)
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; } || wine=$(command -v wine)
if [ ! -f "$prefix/system.reg" ]; then
  rm -rf "$prefix"
  "$wine" wineboot -i >/dev/null 2>&1 || true
fi
[ -f "$prefix/system.reg" ] || { echo "wine prefix was not created at $prefix" >&2; exit 1; }
echo "wine prefix ready: $prefix"
