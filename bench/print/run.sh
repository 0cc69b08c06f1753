#!/usr/bin/env bash
# Times PRINT # of 1,000,000 DOUBLEs to a file (doubles.bas) against the
# same loop printing 1,000,000 QUADs (integers.bas), both built by
# `korvex -O2` and run under wine, and prints the processor times and
# their ratio, with and without wine's start-up time.
#
#   bench/print/run.sh [path/to/korvex]
#
# Each program runs RUNS times (default 7) and the median counts. Times are
# processor time (user + system). WINEPREFIX is honoured.
set -u
here=$(cd "$(dirname "$0")" && pwd)
korvex=${1:-$here/../../build/korvex}
runs=${RUNS:-7}
[ -x "$korvex" ] || { echo "korvex not found at $korvex (give its path as the first argument)" >&2; exit 2; }
korvex=$(cd "$(dirname "$korvex")" && pwd)/$(basename "$korvex")
export WINEDEBUG=-all
wine=$(command -v wine64 || command -v wine) || { echo "wine is not installed" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$here/../wine_time.sh"

printf 'FUNCTION PBMAIN() AS LONG\nEND FUNCTION\n' > "$work/empty.bas"
for name in empty doubles integers; do
  [ "$name" = empty ] || cp "$here/$name.bas" "$work/"
  (cd "$work" && "$korvex" -O2 "$name.bas" -o "$name.exe") || { echo "$name: korvex build failed" >&2; exit 1; }
done
startup=$(median_time "$work/empty.exe") || exit 1
dt=$(median_time "$work/doubles.exe") || exit 1
it=$(median_time "$work/integers.exe") || exit 1
echo "wine start-up: $startup s (median of $runs runs)"
echo "doubles:  $dt s ($(wc -c < "$work/doubles.txt") bytes written)"
echo "integers: $it s ($(wc -c < "$work/integers.txt") bytes written)"
printf 'ratio %.2f, net of start-up %.2f\n' "$(echo "$dt / $it" | bc -l)" "$(echo "($dt - $startup) / ($it - $startup)" | bc -l)"
