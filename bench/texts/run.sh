#!/usr/bin/env bash
# Times the BASIC text workloads of this directory (a 1 MiB walk with ASC
# and MID$, a SPLIT of 1,000,000 fields, 1,000,000 appends, STR$ of
# 1,000,000 doubles), each built by `korvex -O2`, against the same loops in
# C built by `x86_64-w64-mingw32-gcc -O1`, both run under wine; checks that
# their outputs match and prints the times and their ratio.
#
#   bench/texts/run.sh [path/to/korvex] [workload ...]
#
# Each program runs RUNS times (default 7) and the median counts. Times are
# processor time (user + system), which other work on a busy machine
# stretches less than the wall clock. The median time wine needs to run an
# empty program is taken off both times for the "net" ratio.
# WINEPREFIX is honoured.
set -u
here=$(cd "$(dirname "$0")" && pwd)
korvex=${1:-$here/../../build/korvex}
shift || true
workloads=("$@")
[ ${#workloads[@]} -gt 0 ] || workloads=(walk split append numbers)
runs=${RUNS:-7}
[ -x "$korvex" ] || { echo "korvex not found at $korvex (give its path as the first argument)" >&2; exit 2; }
korvex=$(cd "$(dirname "$korvex")" && pwd)/$(basename "$korvex")
export WINEDEBUG=-all
wine=$(command -v wine64 || command -v wine) || { echo "wine is not installed" >&2; exit 2; }
gcc=$(command -v x86_64-w64-mingw32-gcc) || { echo "x86_64-w64-mingw32-gcc is not installed" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$here/../wine_time.sh"

printf 'int main(void) { return 0; }\n' > "$work/empty.c"
"$gcc" -O1 -o "$work/empty.exe" "$work/empty.c" || exit 2
startup=$(median_time "$work/empty.exe" /dev/null) || exit 2
echo "wine start-up: $startup s (median of $runs runs)"
printf '%-8s %10s %10s %8s %8s\n' workload korvex-O2 gcc-O1 ratio net
status=0
for name in "${workloads[@]}"; do
  cp "$here/$name.bas" "$here/$name.c" "$work/"
  (cd "$work" && "$korvex" -O2 "$name.bas" -o "$name.korvex.exe") || { echo "$name: korvex build failed" >&2; status=1; continue; }
  "$gcc" -O1 -o "$work/$name.gcc.exe" "$work/$name.c" || { echo "$name: gcc build failed" >&2; status=1; continue; }
  kt=$(median_time "$work/$name.korvex.exe" "$work/$name.korvex.out") || { status=1; continue; }
  gt=$(median_time "$work/$name.gcc.exe" "$work/$name.gcc.out") || { status=1; continue; }
  if ! cmp -s <(tr -d '\r' < "$work/$name.korvex.out") <(tr -d '\r' < "$work/$name.gcc.out"); then
    echo "$name: outputs differ: korvex '$(tr -d '\r' < "$work/$name.korvex.out")' gcc '$(tr -d '\r' < "$work/$name.gcc.out")'" >&2
    status=1
  fi
  net=$(echo "($kt - $startup) / ($gt - $startup)" | bc -l)
  printf '%-8s %10s %10s %8.2f %8.2f\n' "$name" "$kt" "$gt" "$(echo "$kt / $gt" | bc -l)" "$net"
done
exit $status
