#!/usr/bin/env bash
# Creates the private wine prefix that every test run shares.
set -eu
prefix=$1
export WINEPREFIX=$prefix WINEDEBUG=-all
wine=$(command -v wine64 || true)
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; } || wine=$(command -v wine)
server=$(command -v wineserver || true)
[ -n "$server" ] || server=/usr/lib/wine/wineserver64
if [ ! -f "$prefix/.korvex-ready" ]; then
  rm -rf "$prefix"
  "$wine" wineboot -i >/dev/null 2>&1 || true
  "$server" -w || true   # wait until the registry is flushed
  [ -d "$prefix/drive_c/windows" ] || { echo "wine prefix was not created at $prefix" >&2; exit 1; }
  touch "$prefix/.korvex-ready"
fi
# Keep one wineserver alive for the whole run and start its services now:
# every later program then starts in a fraction of a second instead of seconds.
"$server" -p >/dev/null 2>&1 || true
"$wine" cmd /c exit 0 >/dev/null 2>&1 || true
echo "wine prefix ready: $prefix"
