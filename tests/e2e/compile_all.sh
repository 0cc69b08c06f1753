#!/usr/bin/env bash
# Compiles and links every whole-program test with the korvex given, at the
# levels the tests build it (-O0 and -O2, or those its <name>.levels names),
# through the build step of run_case.sh, without running the programs. Run
# with a korvex built with the address and undefined-behaviour sanitizers,
# it shows a memory fault of the compiler on a real program. Programs under
# harness/ are built by other tools and are passed over.
#   compile_all.sh KORVEX WORK_ROOT [JOBS]
# Each failed build's output is printed; the exit code is 1 when any build
# failed.
set -u
korvex=$(realpath "$1") work_root=$(realpath -m "$2") jobs=${3:-$(nproc)}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work_root"

# One line per build: the program and its level.
builds() {
  local program language levels
  # Suffixes in any case, as the compiler reads them (PROG.BAS, MAIN.C).
  shopt -s nocaseglob
  for program in "$here"/*/*.b64 "$here"/*/*.pil "$here"/*/*.bas "$here"/*/*.c "$here"/*/*.asm "$here"/*/*.s; do
    [ -f "$program" ] || continue
    language=$(basename "$(dirname "$program")")
    [ "$language" = harness ] && continue
    levels="O0 O2"
    [ -f "${program%.*}.levels" ] && levels=$(head -n 1 "${program%.*}.levels")
    for level in $levels; do echo "$program -$level"; done
  done
}

count=$(builds | wc -l)
started=$(date +%s)
# Each line's program and level go to run_case.sh, `jobs` at a time; what a
# build writes (the compiler's warnings too) is shown only when it fails.
builds | xargs -P "$jobs" -L 1 bash -c \
  'log=$("$0" --build-only "$1" "$3" "$2" - "$4" 2>&1) || { printf "%s\n" "$log" >&2; exit 1; }' \
  "$here/run_case.sh" "$korvex" "$work_root"
status=$?
echo "compile_all: $count builds in $(( $(date +%s) - started )) s"
[ $status = 0 ] || { echo "compile_all: some builds failed (above)" >&2; exit 1; }
