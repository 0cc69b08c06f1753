"""The cross-link run that the generated C tables share: a header, a side
source of functions and a main source are written to a folder; gcc builds
the side, korvex links it with its own main at each level; korvex builds
the side, gcc links it with its main; each program must end on a line
`... differ=0`."""

import os
import tempfile

from differential import run

GCC = "x86_64-w64-mingw32-gcc"


def cross_link(args, work, files):
    """Writes `files` (name: text) into `work` and runs the four builds;
    gives the list of problems found."""
    for name, content in files.items():
        with open(os.path.join(work, name), "w") as f:
            f.write(content)
    problems = []

    def step(what, cmd):
        code, out, err = run(cmd, work, timeout=600)
        if code != 0:
            problems.append("%s failed (exit %d): %s%s" % (what, code, out[-2000:], err[-2000:]))
        return code == 0

    def execute(what, exe):
        code, out, err = run(["wine", exe], work, timeout=600)
        lines = out.replace("\r", "").splitlines()
        for line in lines:
            print("%s: %s" % (what, line), flush=True)
        if code != 0 or not lines or not lines[-1].endswith("differ=0"):
            problems.append("%s: exit %d%s" % (what, code, " " + err[-500:] if err.strip() else ""))

    if not step("gcc side", [GCC, "-O1", "-w", "-c", "side.c", "-o", "gside.o"]):
        return problems
    for level in args.levels:
        exe = "korvex_O%s.exe" % level
        if step("korvex -O%s" % level, [args.korvex, "-O" + level, "-DKORVEX_SIDE", "main.c", "side.c", "gside.o",
                                         "-o", exe]):
            execute("korvex main, -O%s" % level, exe)
    if step("korvex object", [args.korvex, "-O2", "-DKORVEX_SIDE", "-c", "side.c", "-o", "kside.obj"]) and \
            step("gcc main", [GCC, "-O1", "-w", "main.c", "side.c", "kside.obj", "-o", "gcc_main.exe"]):
        execute("gcc main", "gcc_main.exe")
    return problems


def run_table(args, files_of, what):
    """Runs the cross-link of `files_of(args)` in args.work (or a temporary
    folder) and prints the verdict on `what`; gives the exit code."""
    if args.work:
        os.makedirs(args.work, exist_ok=True)
        problems = cross_link(args, args.work, files_of(args))
    else:
        with tempfile.TemporaryDirectory() as work:
            problems = cross_link(args, work, files_of(args))
    for p in problems:
        print(p)
    print("%s: %d problems" % (what, len(problems)) if problems else "%s agrees" % what)
    return 1 if problems else 0
