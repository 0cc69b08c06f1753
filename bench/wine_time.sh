# Sourced by the benchmark scripts that time programs under wine. Needs
# $wine, $runs and $work set.
#
# median_time EXE [OUT]: the median processor time (user + system) of $runs
# runs of EXE started in $work, in seconds; its standard output goes to OUT
# (default $work/out). A run that fails is tried twice more: wine on a busy
# machine sometimes fails to start a program.
median_time() {
  local exe=$1 out=${2:-$work/out} times=() r tries
  for ((r = 0; r < runs; r++)); do
    tries=0
    until (cd "$work" && /usr/bin/time -f '%U %S' -o "$work/time" "$wine" "$exe" > "$out" 2>/dev/null); do
      tries=$((tries + 1))
      [ $tries -lt 3 ] || { echo "run failed: $exe" >&2; return 1; }
    done
    times+=("$(awk '{ print $1 + $2 }' "$work/time")")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { printf "%.3f", t[int((NR + 1) / 2)] }'
}
