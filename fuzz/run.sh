#!/usr/bin/env bash
# Runs the libFuzzer targets of fuzz/.
#
#   fuzz/run.sh [-t SECONDS] [-j JOBS] [-p TARGETS] [-b BUILD_DIR] [TARGET...]
#
# TARGET is one of: c basic b64 pilot asm object archive link (default: all,
# TARGETS of them at a time, default 1). Each target runs for SECONDS
# (default 60) with JOBS parallel workers (default 1), starting from its corpus in
# BUILD_DIR/corpus/TARGET (kept between runs) and seeds made from the
# project's test programs. The build (default build-fuzz, configured with
# clang++ and -DKORVEX_FUZZ=ON) is made when missing and brought up to date.
# Inputs are at most FUZZ_MAX_LEN bytes (default 8192); FUZZ_SEED fixes the
# random seed (CI does, so a run can be repeated); the build runs at most
# FUZZ_BUILD_JOBS (default 3) compiles at once. One input may take
# FUZZ_UNIT_TIMEOUT seconds (default 120). Crashing, hanging and
# memory-hungry inputs land in BUILD_DIR/artifacts/TARGET/, each named in
# the output; the script exits non-zero when any target found one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=60
jobs=1
at_once=1
build="$root/build-fuzz"
while getopts "t:j:p:b:" option; do
  case "$option" in
    t) seconds="$OPTARG" ;;
    j) jobs="$OPTARG" ;;
    p) at_once="$OPTARG" ;;
    b) build="$(realpath -m "$OPTARG")" ;;
    *) sed -n '2,17p' "$0"; exit 2 ;;
  esac
done
# Workers of one target write their logs (fuzz-N.log) to the build folder,
# so targets side by side run one worker each.
if [ "$at_once" -gt 1 ] && [ "$jobs" -gt 1 ]; then
  echo "-p and -j cannot both be above 1" >&2
  exit 2
fi
shift $((OPTIND - 1))
all=(c basic b64 pilot asm object archive link)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
for target in "${targets[@]}"; do
  [[ " ${all[*]} " == *" $target "* ]] || { echo "unknown target '$target' (one of: ${all[*]})" >&2; exit 2; }
done

if [ ! -f "$build/build.ninja" ]; then
  CXX="${CXX:-clang++}" cmake -S "$root" -B "$build" -G Ninja -DKORVEX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# Several runs may share one build folder: one builds at a time.
flock "$build/.build-lock" ninja -C "$build" -j "${FUZZ_BUILD_JOBS:-3}" $(printf 'fuzz_%s ' "${targets[@]}") korvex

# Seeds: the test programs of each language, and objects and an archive
# made from the assembly tests by the fuzz build's own korvex.
make_seeds() {
  local target="$1" dir="$build/seeds/$1"
  rm -rf "$dir"
  mkdir -p "$dir"
  case "$target" in
    c)
      cp "$root"/tests/e2e/c/*.c "$dir"/
      # Too slow a start for a fuzzer: 40,000 statements after expansion,
      # and a 300 MiB array.
      rm -f "$dir"/many_relocations.c "$dir"/zero_filled.c
      ;;
    basic) cp "$root"/tests/e2e/basic/*.bas "$dir"/ ;;
    b64) cp "$root"/tests/e2e/b64/*.b64 "$root"/examples/*.b64 "$dir"/ ;;
    pilot) cp "$root"/tests/e2e/pilot/*.pil "$dir"/ ;;
    asm) cp "$root"/tests/e2e/asm/*.asm "$dir"/ ;;
    object | archive | link)
      local objects="$build/seeds/objects"
      if [ ! -d "$objects" ]; then
        mkdir -p "$objects"
        for source in "$root"/tests/e2e/asm/*.asm "$root"/tests/e2e/b64/*.b64; do
          name="$(basename "${source%.*}")"
          ASAN_OPTIONS=detect_leaks=0 "$build/korvex" -c "$source" -o "$objects/$name.obj" >/dev/null 2>&1 || true
        done
      fi
      if [ "$target" = archive ]; then
        if command -v llvm-ar >/dev/null; then
          (cd "$objects" && llvm-ar rcs "$dir/all.lib" ./*.obj && llvm-ar rc "$dir/two.lib" "$(ls | head -1)" "$(ls | tail -1)")
        fi
      else
        cp "$objects"/*.obj "$dir"/
      fi
      ;;
  esac
  # Inputs once found by fuzzing, kept as seeds so the fuzzer starts past them.
  if [ -d "$root/fuzz/seeds/$target" ]; then cp "$root/fuzz/seeds/$target"/* "$dir"/ 2>/dev/null || true; fi
}

# The targets' working files go to one folder of this run, removed when it
# ends: a unit that libFuzzer stops for a timeout cannot remove its own.
shm=/dev/shm
[ -d "$shm" ] || shm="${TMPDIR:-/tmp}"
work="$(mktemp -d "$shm/korvex-fuzz-run.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export KORVEX_FUZZ_WORK="$work"

# Runs one target; what it prints goes to $build/fuzz_$target.summary and its
# exit code says whether it found a failing input.
fuzz_target() {
  local target=$1 failed=0
  local corpus="$build/corpus/$target" artifacts="$build/artifacts/$target"
  mkdir -p "$corpus" "$artifacts" "$work/$target"
  local dictionary=()
  [ -f "$root/fuzz/dict/$target.dict" ] && dictionary=(-dict="$root/fuzz/dict/$target.dict")
  echo "== fuzz_$target for ${seconds}s (${jobs} job(s))"
  local parallel=()
  [ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")
  # An input that runs past the unit timeout is a failure like a crash, a
  # leak or a memory blow-up. The timeout is wall clock, so it leaves room
  # for a busy machine: the slowest seed (deep_nesting.c) takes about 6 s of
  # processor time under the sanitizers. Inputs slower than a sixth of it
  # are only noted (slow-unit-*), as a loaded machine makes them.
  local unit_timeout=${FUZZ_UNIT_TIMEOUT:-120}
  failures() { ls "$1" | grep -vE '^slow-unit-' || true; }
  local before
  before=$(failures "$artifacts")
  # Run inside the build folder: parallel jobs write their logs to the
  # current folder, and the C headers are found beside the fuzz targets.
  (cd "$build" && KORVEX_FUZZ_WORK="$work/$target" ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$build/fuzz/fuzz_$target" "$corpus" "$build/seeds/$target" "${dictionary[@]}" "${parallel[@]}" \
    -max_total_time="$seconds" -timeout="$unit_timeout" -report_slow_units=$((unit_timeout / 6)) -rss_limit_mb=3072 \
    -max_len="${FUZZ_MAX_LEN:-8192}" -seed="${FUZZ_SEED:-0}" -close_fd_mask=3 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" > "$build/fuzz_$target.log" 2>&1) || failed=1
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb|ERROR|SUMMARY" "$build/fuzz_$target.log" | tail -6 || true
  rm -rf "${work:?}/$target"
  local found
  found=$(comm -13 <(printf '%s\n' "$before" | sort) <(failures "$artifacts" | sort) | grep -v '^$' || true)
  if [ -n "$found" ]; then
    echo "fuzz_$target: found failing inputs in $artifacts:"
    printf '  %s\n' $found
    failed=1
  fi
  return "$failed"
}

# The seeds are made first, one target after another (object, archive and
# link share the objects they are made from); then the targets run, at most
# $at_once side by side, and each one's lines are printed in order.
for target in "${targets[@]}"; do make_seeds "$target"; done
# Each target's exit code goes to a file beside its summary: a target already
# waited for by the throttle cannot be waited for again.
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$at_once" ]; do wait -n || true; done
  rm -f "$build/fuzz_$target.status"
  { rc=0; fuzz_target "$target" > "$build/fuzz_$target.summary" 2>&1 || rc=$?
    echo "$rc" > "$build/fuzz_$target.status"; } &
done
wait
failed=0
for target in "${targets[@]}"; do
  cat "$build/fuzz_$target.summary"
  [ "$(cat "$build/fuzz_$target.status" 2>/dev/null || echo 1)" = 0 ] || failed=1
done
exit "$failed"
