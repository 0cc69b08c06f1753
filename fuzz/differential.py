"""What the differential fuzzers (c_differential.py, basic_differential.py)
share: running a command, and running a batch of seeds in parallel, keeping
each program that fails with its outputs and printing the counts."""

import argparse
import os
import subprocess
import time
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def parse_arguments(description, levels, keep, printable=False):
    """The options every differential script takes, its own defaults for
    the levels and the folder under build/ that keeps failures, and --print
    where a script can write a program. Wine runs in the build tree's prefix
    unless WINEPREFIX names another, and prints none of its own messages."""
    ap = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--count", type=int, default=200)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--levels", default=levels)
    ap.add_argument("--keep", default=os.path.join(ROOT, "build", keep))
    ap.add_argument("--korvex", default=os.path.join(ROOT, "build", "korvex"))
    if printable:
        ap.add_argument("--print", action="store_true", help="write the program of --seed to standard output")
    args = ap.parse_args()
    args.korvex = os.path.abspath(args.korvex)
    args.levels = args.levels.split(",")
    os.environ.setdefault("WINEPREFIX", os.path.join(ROOT, "build", "wineprefix"))
    os.environ["WINEDEBUG"] = "-all"
    return args


def run(cmd, cwd, timeout=60):
    """The exit code, standard output and standard error of a command."""
    try:
        p = subprocess.run(cmd, cwd=cwd, capture_output=True, timeout=timeout)
        return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")
    except subprocess.TimeoutExpired:
        return -1, "", "timeout"


def run_wine(exe, cwd, timeout=300):
    """Runs a Windows program under wine: its exit code, standard output and
    standard error. On a loaded machine wine now and then fails to start a
    program; a run that ends in failure without a word of output is tried
    once more, a second later."""
    code, out, err = run(["wine", exe], cwd, timeout=timeout)
    if code != 0 and not out.strip():
        time.sleep(1)
        code, out, err = run(["wine", exe], cwd, timeout=timeout)
    return code, out, err


def output_agrees_with_gcc(gcc, korvex, levels, work, stem):
    """Builds `stem`.c of `work` with mingw gcc and with korvex at every
    level of `levels`, runs each under wine, and gives the problems: a build
    that fails, and every line or exit that differs from gcc's program's."""
    code, _, err = run([gcc, "-std=gnu17", "-O1", "-w", stem + ".c", "-o", stem + "_gcc.exe"], work, timeout=300)
    if code != 0:
        return ["gcc cannot build %s.c: %s" % (stem, err[-2000:])]
    code, want, err = run_wine(stem + "_gcc.exe", work)
    if code != 0:
        return ["gcc's %s.exe ended with %d: %s" % (stem, code, err[-500:])]
    want = want.replace("\r", "").splitlines()
    problems = []
    for level in levels:
        exe = "%s_O%s.exe" % (stem, level)
        code, _, err = run([korvex, "-O" + level, stem + ".c", "-o", exe], work, timeout=300)
        if code != 0:
            problems.append("korvex -O%s cannot build %s.c: %s" % (level, stem, err[-2000:]))
            continue
        code, got, err = run_wine(exe, work)
        got = got.replace("\r", "").splitlines()
        problems += ["-O%s prints %r, gcc %r" % (level, g, w) for g, w in zip(got, want) if g != w]
        if code != 0 or len(got) != len(want):
            problems.append("-O%s: exit %d, %d lines against gcc's %d" % (level, code, len(got), len(want)))
    return problems


def run_batch(check, seeds, jobs, keep, program, suffix):
    """Calls check(seed) -> (seed, fault or None, detail) for every seed,
    `jobs` at a time. A failing seed's program (program(seed)) is kept under
    `keep` as p<seed><suffix>, with its fault and detail in p<seed>.txt; a
    passing one's detail, when it has one, is printed. The last line gives
    the counts; the result is the exit code."""
    passed = failed = 0
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for seed, fault, detail in pool.map(check, seeds):
            if fault is None:
                passed += 1
                if detail:
                    print("seed %d: %s" % (seed, detail), flush=True)
                continue
            failed += 1
            os.makedirs(keep, exist_ok=True)
            with open(os.path.join(keep, "p%d%s" % (seed, suffix)), "w") as f:
                f.write(program(seed))
            with open(os.path.join(keep, "p%d.txt" % seed), "w") as f:
                f.write(fault + "\n" + detail)
            print("seed %d: %s" % (seed, fault), flush=True)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0
