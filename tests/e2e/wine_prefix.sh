#!/usr/bin/env bash
# The private wine prefix that every test run shares.
#   wine_prefix.sh PREFIX         creates the prefix when needed and starts
#                                 its wine server (the tests' set-up)
#   wine_prefix.sh --stop PREFIX  stops that server and waits until it is gone
#                                 (the tests' clean-up)
set -eu
stop=0
if [ "${1:-}" = --stop ]; then
  stop=1
  shift
fi
prefix=$1
export WINEPREFIX=$prefix WINEDEBUG=-all
wine=$(command -v wine64 || true)
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; } || wine=$(command -v wine)
server=$(command -v wineserver || true)
[ -n "$server" ] || server=/usr/lib/wine/wineserver64
if [ "$stop" = 1 ]; then
  # The server was started to stay; without this it would outlive the run.
  if [ -d "$prefix" ]; then
    "$server" -k >/dev/null 2>&1 || true
    "$server" -w >/dev/null 2>&1 || true
  fi
  echo "wine server stopped: $prefix"
  exit 0
fi
if [ ! -f "$prefix/.korvex-ready" ]; then
  rm -rf "$prefix"
  "$wine" wineboot -i >/dev/null 2>&1 || true
  "$server" -w || true   # wait until the registry is flushed
  [ -d "$prefix/drive_c/windows" ] || { echo "wine prefix was not created at $prefix" >&2; exit 1; }
  touch "$prefix/.korvex-ready"
fi
# Keep one wineserver alive for the whole run and start its services now:
# every later program then starts in a fraction of a second instead of seconds.
# The clean-up (--stop) ends it when the run is over.
"$server" -p >/dev/null 2>&1 || true
"$wine" cmd /c exit 0 >/dev/null 2>&1 || true
echo "wine prefix ready: $prefix"
