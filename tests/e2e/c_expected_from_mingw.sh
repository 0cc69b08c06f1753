#!/usr/bin/env bash
# Writes the expectations of C programs under tests/e2e/c from the same
# program built by x86_64-w64-mingw32-gcc and run under wine: <name>.expected
# holds its standard output byte for byte, <name>.exitcode its exit code when
# that is not 0. The -D and -U options of <name>.flags are given to gcc too;
# <name>.input, when there is one, is the program's standard input.
# Usage: tests/e2e/c_expected_from_mingw.sh tests/e2e/c/<name>.c ...
# WINEPREFIX defaults to the build tree's prefix (build/wineprefix).
set -u
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/../../build/wineprefix} WINEDEBUG=-all
status=0
for program in "$@"; do
  dir=$(dirname "$program")
  file=$(basename "$program")
  name=${file%.*}
  work=$(mktemp -d)
  defines=()
  if [ -f "$dir/$name.flags" ]; then
    read -r -a flags < "$dir/$name.flags"
    for f in "${flags[@]}"; do case $f in -D*|-U*) defines+=("$f") ;; esac; done
  fi
  # -x c: gcc reads a file named MAIN.C as C++ otherwise.
  if ! x86_64-w64-mingw32-gcc -std=gnu17 -O1 "${defines[@]}" -o "$work/$name.exe" -x c "$program"; then
    echo "gcc failed: $program" >&2
    status=1
    continue
  fi
  input=/dev/null
  if [ -f "$dir/$name.input" ]; then input=$(cd "$dir" && pwd)/$name.input; fi
  (cd "$work" && timeout 60 wine "$work/$name.exe" < "$input" > "$work/stdout")
  code=$?
  cp "$work/stdout" "$dir/$name.expected"
  if [ "$code" != 0 ]; then echo "$code" > "$dir/$name.exitcode"; else rm -f "$dir/$name.exitcode"; fi
  echo "$name: exit $code"
  rm -rf "$work"
done
exit $status
