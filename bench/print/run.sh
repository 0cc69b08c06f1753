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

# Median processor time of $runs runs of an executable started in $work,
# in seconds.
median_time() {
  local exe=$1 times=() r tries
  for ((r = 0; r < runs; r++)); do
    # wine on a busy machine sometimes fails to start a program: try twice more
    tries=0
    until (cd "$work" && /usr/bin/time -f '%U %S' -o "$work/time" "$wine" "$exe" > "$work/out" 2>/dev/null); do
      tries=$((tries + 1))
      [ $tries -lt 3 ] || { echo "run failed: $exe" >&2; return 1; }
    done
    times+=("$(awk '{ print $1 + $2 }' "$work/time")")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { printf "%.3f", t[int((NR + 1) / 2)] }'
}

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
