#!/usr/bin/env bash
# Builds every kernel in this directory with `korvex -O2` (or the level in
# LEVEL, say LEVEL=-O3) and, when it is
# installed, with `x86_64-w64-mingw32-gcc -O1` (or the level in GCC_LEVEL),
# runs both under wine, checks that their outputs match and prints the
# times and their ratio. BEFORE=path/to/korvex builds each kernel with that
# korvex too (a build before a change): its runs take turns with the other
# two and its time is printed first.
#
#   bench/kernels/run.sh [path/to/korvex] [kernel.c ...]
#
# Each program runs RUNS times (default 5), the builds taking turns so that a change in the machine's load falls on both; the median run
# counts. The time wine needs to run an empty program is measured the same
# way and taken off both times for the "net" ratio.
# WINEPREFIX is honoured.
set -u
here=$(cd "$(dirname "$0")" && pwd)
korvex=${1:-$here/../../build/korvex}
shift || true
kernels=("$@")
[ ${#kernels[@]} -gt 0 ] || kernels=("$here"/*.c)
runs=${RUNS:-5}
level=${LEVEL:--O2}
gcc_level=${GCC_LEVEL:--O1}
before=${BEFORE:-}
if [ -n "$before" ]; then
  [ -x "$before" ] || { echo "BEFORE korvex not found at $before" >&2; exit 2; }
  before=$(cd "$(dirname "$before")" && pwd)/$(basename "$before")
fi
[ -x "$korvex" ] || { echo "korvex not found at $korvex (give its path as the first argument)" >&2; exit 2; }
korvex=$(cd "$(dirname "$korvex")" && pwd)/$(basename "$korvex")
export WINEDEBUG=-all
wine=$(command -v wine64 || command -v wine) || { echo "wine is not installed" >&2; exit 2; }
gcc=$(command -v x86_64-w64-mingw32-gcc || true)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Processor time (user + system) of one run of an executable, in seconds,
# appended to the file $3; its standard output goes to $2. Processor time
# rather than wall time keeps a busy machine from skewing the comparison.
one_run() {
  local exe=$1 out=$2 times=$3 tries=0
  # A run that fails is tried twice more: wine on a busy machine sometimes
  # fails to start a program.
  until /usr/bin/time -f '%U %S' -o "$work/time" "$wine" "$exe" > "$out" 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -lt 3 ] || { echo "run failed: $exe" >&2; return 1; }
  done
  awk '{ print $1 + $2 }' "$work/time" >> "$times"
}

# The median of the times in file $1.
median() { sort -g "$1" | awk '{ v[NR] = $1 } END { printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Median processor time of $runs runs of one executable.
best_time() {
  : > "$work/solo.times"
  for ((r = 0; r < runs; r++)); do one_run "$1" "$2" "$work/solo.times" || return 1; done
  median "$work/solo.times"
}

startup=0
if [ -n "$gcc" ]; then
  printf 'int main(void) { return 0; }\n' > "$work/empty.c"
  "$gcc" -O1 -o "$work/empty.exe" "$work/empty.c" && startup=$(best_time "$work/empty.exe" /dev/null) || startup=0
  echo "wine start-up: $startup s"
fi
printf '%-12s %10s %10s %10s %8s %8s\n' kernel "${before:+before$level}" "korvex$level" "gcc$gcc_level" ratio net
status=0
for source in "${kernels[@]}"; do
  name=$(basename "$source" .c)
  cp "$source" "$work/$name.c"
  if ! (cd "$work" && "$korvex" "$level" "$name.c" -o "$name.korvex.exe"); then
    echo "$name: korvex build failed" >&2
    status=1
    continue
  fi
  if [ -n "$before" ] && ! (cd "$work" && "$before" "$level" "$name.c" -o "$name.before.exe"); then
    echo "$name: BEFORE korvex build failed" >&2
    status=1
    continue
  fi
  if [ -z "$gcc" ]; then
    kt=$(best_time "$work/$name.korvex.exe" "$work/$name.korvex.out") || { status=1; continue; }
    printf '%-12s %10s %10s %10s %8s %8s\n' "$name" "" "$kt" - - -
    continue
  fi
  "$gcc" "$gcc_level" -w -o "$work/$name.gcc.exe" "$work/$name.c" || { echo "$name: gcc build failed" >&2; status=1; continue; }
  : > "$work/korvex.times"
  : > "$work/gcc.times"
  : > "$work/before.times"
  failed=0
  for ((r = 0; r < runs; r++)); do
    if [ -n "$before" ]; then one_run "$work/$name.before.exe" "$work/$name.before.out" "$work/before.times" || { failed=1; break; }; fi
    one_run "$work/$name.korvex.exe" "$work/$name.korvex.out" "$work/korvex.times" || { failed=1; break; }
    one_run "$work/$name.gcc.exe" "$work/$name.gcc.out" "$work/gcc.times" || { failed=1; break; }
  done
  [ $failed = 0 ] || { status=1; continue; }
  kt=$(median "$work/korvex.times")
  gt=$(median "$work/gcc.times")
  bt=
  if [ -n "$before" ]; then
    bt=$(median "$work/before.times")
    if ! cmp -s <(tr -d '\r' < "$work/$name.before.out") <(tr -d '\r' < "$work/$name.gcc.out"); then
      echo "$name: outputs differ: BEFORE korvex '$(tr -d '\r' < "$work/$name.before.out")'" >&2
      status=1
    fi
  fi
  if ! cmp -s <(tr -d '\r' < "$work/$name.korvex.out") <(tr -d '\r' < "$work/$name.gcc.out"); then
    echo "$name: outputs differ: korvex '$(tr -d '\r' < "$work/$name.korvex.out")' gcc '$(tr -d '\r' < "$work/$name.gcc.out")'" >&2
    status=1
  fi
  net=$(echo "($kt - $startup) / ($gt - $startup)" | bc -l)
  printf '%-12s %10s %10s %10s %8.2f %8.2f\n' "$name" "$bt" "$kt" "$gt" "$(echo "$kt / $gt" | bc -l)" "$net"
done
exit $status
