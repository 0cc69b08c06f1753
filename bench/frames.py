#!/usr/bin/env python3
"""Frame sizes: the stack one call of a large function takes, from korvex
and from mingw gcc, at -O0 and -O2.

  frames.py [--korvex PATH] [--before PATH] [--gcc PATH] [--cases N]
            [--shapes scopes,values,calls] [--work DIR]

Each shape is a function named `execute` written by gen.py:
- scopes (`gen.py c --scopes N`): a loop over a switch of N cases, each a
  block with its own char buf[24] and values kept across calls, the shape
  of a bytecode interpreter's execute. Objects whose scopes do not overlap
  may share frame space, so a frame in proportion to what is live at once
  holds one buffer, not N.
- values (`gen.py c --values N`): the same loop, each case passing 16-byte
  structs by value (the address of a copy the caller makes) and getting
  them back by value (through a result slot the caller gives), as a VM's
  tagged values travel.
- calls (`gen.py c --calls N`): a recursive function of N calls, each
  passing a 16-byte struct by value. The copies of calls that do not
  overlap may share one place.
The figure of each compile is the prolog's stack adjustment (every `sub
rsp` before the body, and gcc's ___chkstk_ms amount) and the registers it
pushes, read from the assembly text. `--before` names a second korvex
whose figures are printed beside (a build before a change).
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen  # noqa: E402  (the benchmark's writers of shapes)

FUNCTION = "execute"


def korvex_frame(text):
    """(bytes, pushes) of FUNCTION's prolog in korvex's Intel-syntax -S text."""
    lines = text.splitlines()
    start = lines.index(f"{FUNCTION}:") + 1
    size = pushes = 0
    for line in lines[start:]:
        ins = line.split(";")[0].strip()
        m = re.fullmatch(r"sub rsp, (\d+)", ins)
        if m:
            size += int(m.group(1))
        elif ins.startswith("push "):
            pushes += 1
        elif ins in ("mov rbp, rsp", "mov rax, [rsp]") or ins.endswith(":") or ins == "":
            continue
        else:
            break
    return size, pushes


def gcc_frame(text):
    """(bytes, pushes) of FUNCTION's prolog in gcc's AT&T -S text."""
    lines = [line.strip() for line in text.splitlines()]
    start = lines.index(f"{FUNCTION}:") + 1
    size = pushes = 0
    chkstk = 0
    for ins in lines[start:]:
        if ins.startswith(".seh") or ins.startswith(".cfi") or not ins:
            continue
        m = re.fullmatch(r"subq\s+\$(\d+), %rsp", ins)
        if m:
            size += int(m.group(1))
            continue
        m = re.fullmatch(r"movl\s+\$(\d+), %eax", ins)
        if m:
            chkstk = int(m.group(1))
            continue
        if ins.startswith("call") and "chkstk" in ins:
            continue
        if re.fullmatch(r"subq\s+%rax, %rsp", ins):
            size += chkstk
            continue
        if ins.startswith("pushq"):
            pushes += 1
            continue
        if re.fullmatch(r"movq\s+%rsp, %rbp", ins) or ins.startswith("leaq") and "%rbp" in ins.split(",")[-1]:
            continue
        break
    return size, pushes


def run(command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


WRITERS = {"scopes": gen.c_scopes, "values": gen.c_values, "calls": gen.c_calls}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--korvex", default=os.path.join(HERE, "..", "build", "korvex"))
    parser.add_argument("--before", default=None)
    parser.add_argument("--gcc", default="x86_64-w64-mingw32-gcc")
    parser.add_argument("--cases", type=int, default=200)
    parser.add_argument("--shapes", default=",".join(WRITERS))
    parser.add_argument("--work", default=None)
    args = parser.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="korvex-frames-")
    compilers = [("korvex", args.korvex)]
    if args.before:
        compilers.insert(0, ("before", args.before))
    for shape in args.shapes.split(","):
        source = os.path.join(work, f"{shape}.c")
        with open(source, "w") as f:
            f.write(WRITERS[shape](args.cases))
        print(f"{FUNCTION}() of gen.py c --{shape} {args.cases}: the prolog's stack adjustment and pushes")
        for name, path in compilers:
            for level in ("-O0", "-O2"):
                out = os.path.join(work, f"{shape}-{name}{level}.asm")
                run([path, level, "-S", source, "-o", out])
                with open(out) as f:
                    size, pushes = korvex_frame(f.read())
                print(f"  {name:6s} {level}: sub rsp {size:6d} bytes, {pushes} pushes")
        for level in ("-O0", "-O2"):
            text = run([args.gcc, level, "-S", "-o", "-", source])
            size, pushes = gcc_frame(text)
            print(f"  gcc    {level}: sub rsp {size:6d} bytes, {pushes} pushes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
