#!/usr/bin/env bash
# Builds one end-to-end program, runs it under wine64 and compares its
# standard output and exit code with the expected ones beside it. The fifth
# argument is the optimisation level (default -O0); every program runs at
# -O0 and -O2. Every compile checks the IR with the verifier after the front
# end and after each optimizer pass, and the machine IR after register
# allocation, the scheduler, the sharing of spill slots and the peephole
# passes (--verify-after-each-pass), so a
# pass that leaves broken code fails the program even when its output comes
# out right. With --build-only first, the program is compiled and linked by
# korvex and not run (no wine prefix is needed; a host program is not
# built).
#   run_case.sh [--build-only] KORVEX PROGRAM WORK_ROOT PREFIX [LEVEL]
set -u
build_only=0
if [ "${1:-}" = --build-only ]; then
  build_only=1
  shift
fi
korvex=$1 program=$2 work_root=$3 prefix=$4 level=${5:--O0}
export WINEPREFIX=$prefix WINEDEBUG=-all
wine=$(command -v wine64 || true)
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; } || wine=$(command -v wine)

dir=$(dirname "$program")
language=$(basename "$dir")
file=$(basename "$program")
name=${file%.*}
work=$work_root/$language/$name$level
rm -rf "$work" && mkdir -p "$work"
exe=$work/$name.exe

flags=(--verify-after-each-pass)
if [ -f "$dir/$name.flags" ]; then
  read -r -a own_flags < "$dir/$name.flags"
  flags+=("${own_flags[@]}")
fi
# Further inputs of the same compile: every file of <name>.inputs/ is
# copied beside the program and named on the command line after it; a
# folder there (files the program reads itself, such as included text) is
# copied whole and not named. A C source named <x>.gcc.c is built by mingw
# gcc instead (-O2 -c), and its object <x>.gcc.o is named in its place: the
# program meets code of another compiler; <x>.clang.c likewise by clang for
# the same target (whose code leaves the bytes above a _Bool as they were).
inputs=()
if [ -d "$dir/$name.inputs" ]; then
  for input in "$dir/$name.inputs"/*; do
    if [ -d "$input" ]; then
      cp -r "$input" "$work/"
    elif [[ $input == *.gcc.c ]]; then
      object=$(basename "${input%.c}").o
      x86_64-w64-mingw32-gcc -O2 -c "$input" -o "$work/$object" || { echo "gcc build failed: $input" >&2; exit 1; }
      inputs+=("$object")
    elif [[ $input == *.clang.c ]]; then
      object=$(basename "${input%.c}").o
      clang --target=x86_64-w64-windows-gnu -O2 -c "$input" -o "$work/$object" ||
        { echo "clang build failed: $input" >&2; exit 1; }
      inputs+=("$object")
    else
      cp "$input" "$work/" && inputs+=("$(basename "$input")")
    fi
  done
fi

if [ "$language" = harness ]; then
  llvm-mc -filetype=obj -triple=x86_64-pc-windows-msvc "$program" -o "$work/$name.obj" || exit 1
  lld-link /nologo /entry:main /subsystem:console "/out:$exe" "$work/$name.obj" \
    /usr/x86_64-w64-mingw32/lib/libkernel32.a || exit 1
elif [ -f "$dir/$name.host" ]; then
  # A DLL and the program that uses it: the program under test is built as
  # <name>.dll, the host program <name>.host (C) by mingw gcc as the
  # executable that runs.
  cp "$program" "$work/$file"
  (cd "$work" && "$korvex" "$level" "${flags[@]}" "$file" "${inputs[@]}" -o "$name.dll") ||
    { echo "compile failed: $program ($level)" >&2; exit 1; }
  [ $build_only = 1 ] ||
    x86_64-w64-mingw32-gcc -x c "$dir/$name.host" -o "$exe" || { echo "host build failed: $dir/$name.host" >&2; exit 1; }
elif [ -f "$dir/$name.separate" ]; then
  # Compiled one source at a time with -c, then linked from the objects
  # alone, as a build with separate compile and link steps does.
  cp "$program" "$work/$file"
  objects=()
  for source in "$file" "${inputs[@]}"; do
    [[ $source == *.gcc.o ]] && { objects+=("$source"); continue; }
    (cd "$work" && "$korvex" "$level" "${flags[@]}" -c "$source" -o "${source%.*}.obj") ||
      { echo "compile failed: $source of $program ($level)" >&2; exit 1; }
    objects+=("${source%.*}.obj")
  done
  (cd "$work" && "$korvex" "${objects[@]}" -o "$name.exe") || { echo "link failed: $program ($level)" >&2; exit 1; }
else
  cp "$program" "$work/$file"
  (cd "$work" && "$korvex" "$level" "${flags[@]}" "$file" "${inputs[@]}" -o "$name.exe") ||
    { echo "compile failed: $program ($level)" >&2; exit 1; }
fi

if [ $build_only = 1 ]; then
  echo "built: $program ($level)"
  exit 0
fi

# C DLLs the program calls (through DECLARE ... LIB): each X.c of
# <name>.cdll/ is built by mingw gcc into X.dll beside the executable.
if [ -d "$dir/$name.cdll" ]; then
  for source in "$dir/$name.cdll"/*.c; do
    dll=$(basename "$source" .c).dll
    x86_64-w64-mingw32-gcc -shared "$source" -o "$work/$dll" || { echo "C DLL build failed: $source" >&2; exit 1; }
  done
fi
# BASIC DLLs the program calls: each X.bas of <name>.bdll/ is built by
# korvex, at the program's level, into X.dll beside the executable.
if [ -d "$dir/$name.bdll" ]; then
  for source in "$dir/$name.bdll"/*.bas; do
    dll=$(basename "$source" .bas).dll
    cp "$source" "$work/" || exit 1
    (cd "$work" && "$korvex" "$level" "${flags[@]}" "$(basename "$source")" -o "$dll") ||
      { echo "BASIC DLL build failed: $source ($level)" >&2; exit 1; }
  done
fi

expected_exit=0
[ -f "$dir/$name.exitcode" ] && expected_exit=$(tr -d ' \r\n' < "$dir/$name.exitcode")
input=/dev/null
[ -f "$dir/$name.input" ] && input=$dir/$name.input
# A program that tests running out of memory runs with its address space
# limited (<name>.vmlimit: KiB, as ulimit -v takes it), so it reaches the
# end of memory without using much of the machine's.
vmlimit=
[ -f "$dir/$name.vmlimit" ] && vmlimit=$(tr -d ' \r\n' < "$dir/$name.vmlimit")
# A run is limited by the processor time it uses, which a loaded machine
# does not use up faster than an idle one, and by a wall clock far above
# that, for a program that waits without working. ctest's timeout for the
# case (tests/e2e/CMakeLists.txt) lies above the compile and this run.
# E2E_CPU_SECONDS and E2E_WALL_SECONDS set other limits.
cpu_seconds=${E2E_CPU_SECONDS:-60}
wall_seconds=${E2E_WALL_SECONDS:-300}
run_program() {
  (cd "$work" && { [ -z "$vmlimit" ] || ulimit -v "$vmlimit"; } && ulimit -t "$cpu_seconds" &&
    timeout "$wall_seconds" "$wine" "$exe" < "$input" > "$work/stdout" 2> "$work/stderr")
}
# Exit codes of a run stopped at a limit: timeout's own, SIGKILL at the
# processor-time limit, SIGXCPU before it.
stopped_at_limit() { [ "$1" = 124 ] || [ "$1" = 137 ] || [ "$1" = 152 ]; }
run_program
actual_exit=$?
# On a heavily loaded machine wine now and then fails to start a program: it
# ends at once with nothing written. Such a run is tried once more; a program
# that really fails fails again. One stopped at a limit is not run again.
if stopped_at_limit "$actual_exit" && [ "$actual_exit" != "$expected_exit" ]; then
  echo "stopped at a limit: $program ($level) ran past $cpu_seconds s of processor time or $wall_seconds s" \
    "of wall clock" >&2
elif [ "$actual_exit" != "$expected_exit" ] && [ ! -s "$work/stdout" ]; then
  echo "note: $program ($level) ended with $actual_exit and no output; running it again" >&2
  sleep 1
  run_program
  actual_exit=$?
fi

status=0
if [ "$actual_exit" != "$expected_exit" ]; then
  echo "exit code: expected $expected_exit, got $actual_exit" >&2
  status=1
fi
if [ -f "$dir/$name.expected" ] && ! cmp -s "$dir/$name.expected" "$work/stdout"; then
  echo "standard output differs from $dir/$name.expected:" >&2
  diff <(od -c "$dir/$name.expected") <(od -c "$work/stdout") | head -40 >&2
  status=1
fi
[ $status = 0 ] && echo "ok: $program ($level)"
exit $status
