#!/usr/bin/env python3
"""Compile-speed benchmark: generates inputs with gen.py, compiles each to an
object at -O0 and -O2, and prints time, lines per second and peak memory.

  run.py [--korvex PATH] [--lines N] [--branchy N] [--only c,b64,basic]
         [--work DIR] [--repeat K] [--scale S] [--refs tcc,gcc|none] [--cpu]
         [--shapes dead,multiply,routine,branchy,macro|none] [--shape-size F]

Defaults: build/korvex, 60000 lines, a 30000-if function, all languages,
a temporary work folder, best of 1 run. Each compile runs on its own under
/usr/bin/time -v when present (else getrusage of the child). When tcc or
x86_64-w64-mingw32-gcc is on PATH it also compiles the C inputs to an object
with each and prints the ratio of korvex's time to theirs.

Then the single-function shapes that once grew faster than their size, each
at its base size and four times it, at -O0 and -O2, with the time ratio
(linear growth gives about 4): a chain of dead updates, a block of
multiplications, a long BASIC routine, a function of ifs, and a nested
macro whose expansion is refused (its time and memory until the refusal).
"""

import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
EXT = {"c": ".c", "b64": ".b64", "basic": ".bas"}


# Set by --cpu: time compiles by their processor time (user + system)
# instead of the wall clock, which other work on a shared machine stretches.
USE_CPU_TIME = False


def measure(cmd):
    """Runs cmd; returns (seconds, peak KiB, exit code, stderr tail)."""
    timer = shutil.which("time") and os.path.exists("/usr/bin/time")
    if timer:
        full = ["/usr/bin/time", "-v"] + cmd
    else:
        full = cmd
    start = time.perf_counter()
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    proc = subprocess.run(full, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if USE_CPU_TIME:
        elapsed = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
    peak = 0
    if timer:
        for line in proc.stderr.splitlines():
            if "Maximum resident set size" in line:
                peak = int(line.split(":")[1])
    else:
        peak = max(after.ru_maxrss, before.ru_maxrss)
    own = proc.stderr.split("\tCommand being timed:")[0] if timer else proc.stderr
    return elapsed, peak, proc.returncode, own[-800:]


def best(cmd, repeat):
    runs = [measure(cmd) for _ in range(repeat)]
    return min(runs, key=lambda r: r[0])


def count_lines(path):
    with open(path, "rb") as f:
        return sum(1 for _ in f)


def row(label, lines, size, result, ref=None):
    secs, peak_kib, rc, err = result
    if rc != 0:
        print(f"{label:<34} FAILED (exit {rc})\n{err}")
        return
    lps = lines / secs if secs > 0 else 0
    mem_ratio = peak_kib * 1024 / size if size else 0
    extra = f"  x{secs / ref:6.2f} of ref" if ref else ""
    print(f"{label:<34} {secs:8.3f} s {lps:12,.0f} lines/s {peak_kib / 1024:8.1f} MiB"
          f"  mem/src {mem_ratio:6.1f}{extra}")


# name: (language, gen.py option, base size, compile is expected to fail)
SHAPES = {
    "dead": ("c", "--dead", 10000, False),
    "multiply": ("c", "--multiply", 10000, False),
    "routine": ("basic", "--routine", 20000, False),
    "branchy": ("c", "--branchy", 15000, False),
    "macro": ("c", "--macro", 9, True),
}


def run_shapes(korvex, work, names, size_factor, repeat):
    print("== single-function shapes (x4: the time at four times the size over the time at the base size)")
    for name in names:
        lang, option, base, refused = SHAPES[name]
        if not refused:  # the macro's nesting stays: a shallower one is not refused
            base = max(1, int(base * size_factor))
        results = {}
        for n in (base, 4 * base):
            path = os.path.join(work, f"shape_{name}_{n}{EXT[lang]}")
            subprocess.run([sys.executable, os.path.join(HERE, "gen.py"), lang, option, str(n), path], check=True)
            for level in ("-O0", "-O2"):
                results[(n, level)] = best([korvex, level, "-c", path, "-o", path + ".obj"], repeat)
        for level in ("-O0", "-O2"):
            cells = []
            for n in (base, 4 * base):
                secs, peak, rc, err = results[(n, level)]
                if refused:
                    state = "refused" if rc != 0 and "C macro expansion too large" in err else f"NOT REFUSED ({rc})"
                else:
                    state = "" if rc == 0 else f"FAILED {rc}"
                cells.append(f"n={n:>6} {secs:7.3f} s {peak / 1024:7.1f} MiB {state}")
            t1 = max(results[(base, level)][0], 1e-3)
            ratio = results[(4 * base, level)][0] / t1
            print(f"{name:<9} {level}  " + " | ".join(cells) + f" | time x{ratio:5.2f}")
    print()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--korvex", default=os.path.join(HERE, "..", "build", "korvex"))
    ap.add_argument("--lines", type=int, default=60000)
    ap.add_argument("--branchy", type=int, default=30000)
    ap.add_argument("--only", default="c,b64,basic", help="languages to time, or none")
    ap.add_argument("--work", default=None)
    ap.add_argument("--repeat", type=int, default=1)
    ap.add_argument("--scale", type=int, default=4, help="also time LINES*SCALE (0: skip)")
    ap.add_argument("--refs", default="tcc,gcc", help="reference compilers to time: tcc, gcc, or none")
    ap.add_argument("--cpu", action="store_true", help="time by processor time instead of the wall clock")
    ap.add_argument("--shapes", default=",".join(SHAPES), help="single-function shapes to time, or none")
    ap.add_argument("--shape-size", type=float, default=1.0, help="multiply the shapes' base sizes")
    args = ap.parse_args()
    global USE_CPU_TIME
    USE_CPU_TIME = args.cpu

    korvex = os.path.abspath(args.korvex)
    work = args.work or tempfile.mkdtemp(prefix="korvex-bench-")
    os.makedirs(work, exist_ok=True)
    wanted = args.refs.split(",")
    refs = [(name, exe) for key, name, exe in (("tcc", "tcc", "tcc"), ("gcc", "mingw gcc", "x86_64-w64-mingw32-gcc"))
            if key in wanted and shutil.which(exe)]

    print(f"korvex: {korvex}\nwork folder: {work}\ntimes: {'processor (user + system)' if args.cpu else 'wall clock'}"
          f"; load average {os.getloadavg()[0]:.2f} at the start\n")
    for lang in [] if args.only == "none" else args.only.split(","):
        inputs = [("plain", args.lines, os.path.join(work, f"plain_{args.lines}{EXT[lang]}"))]
        if args.scale:
            n = args.lines * args.scale
            inputs.append((f"plain x{args.scale}", n, os.path.join(work, f"plain_{n}{EXT[lang]}")))
        if args.branchy:
            inputs.append((f"{args.branchy} ifs", None,
                           os.path.join(work, f"branchy_{args.branchy}{EXT[lang]}")))
        print(f"== {lang}")
        base_o0 = None
        for kind, n, path in inputs:
            gen = [sys.executable, os.path.join(HERE, "gen.py"), lang]
            gen += [str(n), path] if n is not None else ["--branchy", str(args.branchy), path]
            subprocess.run(gen, check=True)
            lines = count_lines(path)
            size = os.path.getsize(path)
            obj = path + ".obj"
            print(f"-- {kind}: {lines} lines, {size / 1024:.0f} KiB")
            ref_time = None
            if lang == "c":
                for name, exe in refs:
                    r = best([exe, "-O0", "-c", path, "-o", path + "." + exe + ".o"], args.repeat)
                    row(f"   {name} -O0", lines, size, r)
                    if name == "tcc" and r[2] == 0:
                        ref_time = r[0]
                    if ref_time is None and r[2] == 0:
                        ref_time = r[0]
            o0 = best([korvex, "-O0", "-c", path, "-o", obj], args.repeat)
            row("   korvex -O0", lines, size, o0, ref_time)
            o2 = best([korvex, "-O2", "-c", path, "-o", obj], args.repeat)
            row("   korvex -O2", lines, size, o2, ref_time)
            if o0[2] == 0 and o2[2] == 0 and o0[0] > 0:
                print(f"   -O2 / -O0 time: {o2[0] / o0[0]:.2f}")
            if kind == "plain":
                base_o0 = o0
            elif n is not None and base_o0 and base_o0[2] == 0 and o0[2] == 0:
                print(f"   time vs {args.lines} lines at -O0: x{o0[0] / base_o0[0]:.2f}"
                      f" for x{args.scale} input")
        print()
    if args.shapes != "none":
        run_shapes(korvex, work, args.shapes.split(","), args.shape_size, args.repeat)
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
