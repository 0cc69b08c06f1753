#!/usr/bin/env bash
# Compiles and links a fixed sample of the whole-program tests of every
# language under valgrind's memcheck, through the build step of
# run_case.sh, and fails on any report: a read of memory the compiler never
# wrote depends on what happened to be there before, so it may pass a
# hundred runs and fail the next. The sample is every STRIDE-th program of
# each language folder in name order (at least three of a small folder),
# alternating -O0 and -O2, so the same programs are checked on every run.
#   memcheck_sample.sh KORVEX WORK_ROOT [STRIDE] [JOBS]
set -u
korvex=$(realpath "$1") work_root=$(realpath -m "$2") stride=${3:-40} jobs=${4:-2}
here=$(cd "$(dirname "$0")" && pwd)
command -v valgrind >/dev/null || { echo "memcheck_sample: valgrind is not installed" >&2; exit 1; }
rm -rf "$work_root" && mkdir -p "$work_root"

# The compiler as run_case.sh calls it, under memcheck: exit 99 on any
# report, whatever the compile itself returns.
wrapper=$work_root/korvex-memcheck
cat > "$wrapper" <<WRAP
#!/usr/bin/env bash
exec valgrind -q --error-exitcode=99 --num-callers=30 "$korvex" "\$@"
WRAP
chmod +x "$wrapper"

# One line per build: the program and its level. A small folder gives at
# least three programs (or all it has).
sample() {
  local language program programs step n
  shopt -s nocaseglob
  for language in c basic b64 pilot asm; do
    programs=()
    for program in "$here/$language"/*.b64 "$here/$language"/*.pil "$here/$language"/*.bas \
                   "$here/$language"/*.c "$here/$language"/*.asm "$here/$language"/*.s; do
      [ -f "$program" ] && programs+=("$program")
    done
    step=$(( ${#programs[@]} / 3 ))
    [ "$step" -gt "$stride" ] && step=$stride
    [ "$step" -lt 1 ] && step=1
    for (( n = 0; n < ${#programs[@]}; n += step )); do
      [ $(( n / step % 2 )) = 0 ] && echo "${programs[n]} -O0" || echo "${programs[n]} -O2"
    done
  done
}

count=$(sample | wc -l)
started=$(date +%s)
sample | xargs -P "$jobs" -L 1 bash -c \
  'log=$("$0" --build-only "$1" "$3" "$2" - "$4" 2>&1) || { printf "%s: %s %s\n%s\n" "memcheck_sample" "$3" "$4" "$log" >&2; exit 1; }' \
  "$here/run_case.sh" "$wrapper" "$work_root"
status=$?
echo "memcheck_sample: $count builds in $(( $(date +%s) - started )) s"
[ $status = 0 ] || { echo "memcheck_sample: a build failed or memcheck reported (above)" >&2; exit 1; }
