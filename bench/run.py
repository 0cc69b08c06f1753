#!/usr/bin/env python3
"""Compile-speed benchmark: generates inputs with gen.py, compiles each to an
object at -O0 and -O2, and prints processor time, lines per second and peak
memory.

  run.py [--korvex PATH] [--lines N] [--branchy N] [--only c,b64,basic]
         [--work DIR] [--rounds K] [--scale S] [--refs tcc,gcc|none]
         [--pin CPU] [--wall] [--no-count]
         [--shapes dead,multiply,routine,branchy,macro|none] [--shape-size F]
         [--series chain,sum,sum-vars,labels-c,labels-basic|none]

First the two C files against tcc: `gen.py c LINES` (plain functions) and
`gen.py c --small LINES` (small functions). Each is compiled by tcc, korvex
-O0 and korvex -O2 in turn, round after round, and the figures are the
medians of the rounds; the ratios korvex -O0 / tcc and -O2 / -O0 are given
by processor time and by the instructions each compile executes under
valgrind's callgrind (which load cannot move).

How a time is taken, so that anyone gets the same ratio:
- every command runs pinned to one CPU (--pin, default the last one this
  process may use);
- the commands to compare alternate round by round, in an order that
  rotates, after one warm-up run of each;
- the time is the child's own user + system time, read from its resource
  usage when it is reaped (os.wait4), not through a timing program (the
  peak memory alone comes from the warm-up run, under /usr/bin/time -f %M);
- the figure is the median of --rounds rounds (default 9).

Then, per language, the plain file, the same at --scale times the size and
one function of --branchy ifs, at -O0 and -O2; then the single-function
shapes that once grew faster than their size, each at its base size and
four times it (linear growth gives about 4): a chain of dead updates, a
block of multiplications, a long BASIC routine, a function of ifs, and a
nested macro whose expansion is refused (its time and memory until the
refusal).

Last, the scaling series: inputs at a row of sizes, each timed at -O0 and
-O2 as above, with its instruction count and peak memory beside; each size
is compared with a quarter of it, and a ratio above 4.4 is marked. `chain`
is a chain of 250, 1,000 and 4,000 C macros each calling the one before
(one token in the end), `sum` a B64 expression of 62,500 to 500,000
literal terms, `sum-vars` the same of a variable's terms, `labels-c` and
`labels-basic` one routine of 25,000 and 100,000 labels, each before a
statement and a conditional jump forward or back to the first label.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
EXT = {"c": ".c", "b64": ".b64", "basic": ".bas"}

# Set from the command line in main().
PIN_CPU = None
WALL_CLOCK = False


def pin_to_cpu():
    if PIN_CPU is not None:
        os.sched_setaffinity(0, {PIN_CPU})


def run_once(cmd):
    """Runs cmd pinned; returns (seconds, exit code, stderr tail). The
    seconds are the child's user + system time (or the wall clock with
    --wall), read from the resource usage wait4 hands back."""
    with tempfile.TemporaryFile() as err:
        start = time.perf_counter()
        proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=err, preexec_fn=pin_to_cpu)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        err.seek(0)
        text = err.read().decode("utf-8", "replace")
    secs = wall if WALL_CLOCK else usage.ru_utime + usage.ru_stime
    return secs, proc.returncode, text[-800:]


def peak_memory(cmd):
    """The command's peak resident memory in KiB. A child forked from this
    interpreter starts out with the interpreter's pages counted in its
    peak, so the figure comes from a run under /usr/bin/time, whose own
    pages are few; it times nothing. Without it, 0."""
    if not os.path.exists("/usr/bin/time"):
        return 0
    with tempfile.NamedTemporaryFile(mode="r") as out:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out.name] + cmd, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, preexec_fn=pin_to_cpu)
        text = out.read().strip().splitlines()
    return int(text[-1]) if text and text[-1].isdigit() else 0


def alternate(cmds, rounds):
    """Runs every command of cmds once per round, rotating the order, after
    one warm-up run each (which also takes its peak memory). Returns, per
    command, (median seconds, peak KiB, exit code, stderr tail, all times)."""
    peaks = [peak_memory(cmd) for cmd in cmds]
    times = [[] for _ in cmds]
    last = [None] * len(cmds)
    for r in range(rounds):
        for k in range(len(cmds)):
            i = (r + k) % len(cmds)
            last[i] = run_once(cmds[i])
            times[i].append(last[i][0])
    return [(statistics.median(times[i]), peaks[i], last[i][1], last[i][2], times[i]) for i in range(len(cmds))]


def instructions(cmd):
    """Instructions the command executes, counted by callgrind, or None."""
    if not shutil.which("valgrind"):
        return None
    full = ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + cmd
    proc = subprocess.run(full, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                          preexec_fn=pin_to_cpu)
    found = re.findall(r"Collected : (\d+)", proc.stderr)
    return int(found[-1]) if found and proc.returncode == 0 else None


def count_lines(path):
    with open(path, "rb") as f:
        return sum(1 for _ in f)


def generate(args, path):
    subprocess.run([sys.executable, os.path.join(HERE, "gen.py")] + args + [path], check=True)


def fmt_instr(n):
    return f"{n / 1e6:10,.1f}M instr" if n else " " * 17


def ratio_text(a, b):
    return f"{a / b:5.2f}x" if a and b else "  -  "


def row(label, lines, size, result, ref=None, instr=None):
    secs, peak_kib, rc, err = result[:4]
    if rc != 0:
        print(f"{label:<22} FAILED (exit {rc})\n{err}")
        return
    lps = lines / secs if secs > 0 else 0
    mem_ratio = peak_kib * 1024 / size if size else 0
    extra = f"  x{secs / ref:6.2f} of ref" if ref else ""
    count = f" {fmt_instr(instr)}" if instr is not None else ""
    print(f"{label:<22} {secs:8.4f} s{count} {lps:12,.0f} lines/s {peak_kib / 1024:8.1f} MiB"
          f"  mem/src {mem_ratio:6.1f}{extra}")


def against_tcc(korvex, work, lines, rounds, count):
    """The headline: both C files, tcc against korvex -O0 and -O2."""
    tcc = shutil.which("tcc")
    print(f"== C against tcc: medians of {rounds} alternating rounds, pinned to CPU {PIN_CPU}; "
          f"instructions by callgrind")
    if not tcc:
        print("   tcc is not on PATH (apt-get install tcc): korvex -O2 / -O0 only")
    files = [("plain functions", ["c", str(lines)], f"plain_{lines}.c"),
             ("small functions", ["c", "--small", str(lines)], f"small_{lines}.c")]
    summary = []
    for title, gen_args, name in files:
        path = os.path.join(work, name)
        generate(gen_args, path)
        n_lines = count_lines(path)
        size = os.path.getsize(path)
        obj = path + ".obj"
        cmds = [("korvex -O0", [korvex, "-O0", "-c", path, "-o", obj]),
                ("korvex -O2", [korvex, "-O2", "-c", path, "-o", obj])]
        if tcc:
            cmds.insert(0, ("tcc", [tcc, "-c", path, "-o", path + ".tcc.o"]))
        results = alternate([c for _, c in cmds], rounds)
        counts = [instructions(c) if count else None for _, c in cmds]
        print(f"-- {title} (gen.py {' '.join(gen_args)}): {n_lines} lines, {size / 1024:.0f} KiB")
        by_name = {}
        for (label, _), result, instr in zip(cmds, results, counts):
            row(f"   {label}", n_lines, size, result, None, instr)
            by_name[label] = (result[0] if result[2] == 0 else None, instr)
        o0, o2, ref = by_name["korvex -O0"], by_name["korvex -O2"], by_name.get("tcc", (None, None))
        if tcc:
            line = f"   korvex -O0 / tcc: {ratio_text(o0[0], ref[0])} time, {ratio_text(o0[1], ref[1])} instructions"
            print(line)
            summary.append(f"{title}: korvex -O0 / tcc {ratio_text(o0[0], ref[0])} time,"
                           f" {ratio_text(o0[1], ref[1])} instructions")
        print(f"   korvex -O2 / -O0: {ratio_text(o2[0], o0[0])} time, {ratio_text(o2[1], o0[1])} instructions")
        summary.append(f"{title}: korvex -O2 / -O0 {ratio_text(o2[0], o0[0])} time,"
                       f" {ratio_text(o2[1], o0[1])} instructions")
    print()
    return summary


# name: (language, gen.py option, base size, compile is expected to fail)
SHAPES = {
    "dead": ("c", "--dead", 10000, False),
    "multiply": ("c", "--multiply", 10000, False),
    "routine": ("basic", "--routine", 20000, False),
    "branchy": ("c", "--branchy", 15000, False),
    "macro": ("c", "--macro", 9, True),
}


def level_commands(korvex, work, stem, lang, option, sizes):
    """Writes the shape `option` of gen.py at each size and gives the
    commands that compile each at -O0 and -O2, with their (size, level)."""
    cmds, keys = [], []
    for n in sizes:
        path = os.path.join(work, f"{stem}_{n}{EXT[lang]}")
        generate([lang, option, str(n)], path)
        for level in ("-O0", "-O2"):
            cmds.append([korvex, level, "-c", path, "-o", path + level + ".obj"])
            keys.append((n, level))
    return cmds, keys


def run_shapes(korvex, work, names, size_factor, rounds):
    print("== single-function shapes (x4: the time at four times the size over the time at the base size;"
          " KiB/unit: peak memory per line or if; per added unit: the growth of the peak over the growth of"
          " the input)")
    for name in names:
        lang, option, base, refused = SHAPES[name]
        if not refused:  # the macro's nesting stays: a shallower one is not refused
            base = max(1, int(base * size_factor))
        cmds, keys = level_commands(korvex, work, f"shape_{name}", lang, option, (base, 4 * base))
        results = dict(zip(keys, alternate(cmds, rounds)))
        for level in ("-O0", "-O2"):
            cells = []
            for n in (base, 4 * base):
                secs, peak, rc, err, _ = results[(n, level)]
                if refused:
                    state = "refused" if rc != 0 and "C macro expansion too large" in err else f"NOT REFUSED ({rc})"
                    per_unit = ""
                else:
                    state = "" if rc == 0 else f"FAILED {rc}"
                    per_unit = f" {peak / n:6.2f} KiB/unit"
                cells.append(f"n={n:>6} {secs:7.3f} s {peak / 1024:7.1f} MiB{per_unit} {state}")
            t1 = max(results[(base, level)][0], 1e-3)
            ratio = results[(4 * base, level)][0] / t1
            m1, m4 = results[(base, level)][1], results[(4 * base, level)][1]
            growth = f" memory x{m4 / m1:5.2f}" if m1 else ""
            if m1 and not refused:
                growth += f", {(m4 - m1) / (3 * base):.2f} KiB per added unit"
            print(f"{name:<9} {level}  " + " | ".join(cells) + f" | time x{ratio:5.2f}{growth}")
    print()


# name: (language, gen.py option, sizes). Every size is compared with the
# size a quarter of it when the list holds that one.
SERIES = {
    "chain": ("c", "--chain", (250, 1000, 4000)),
    "sum": ("b64", "--sum", (62500, 125000, 250000, 500000)),
    "sum-vars": ("b64", "--sum-vars", (62500, 125000, 250000, 500000)),
    "labels-c": ("c", "--labels", (25000, 100000)),
    "labels-basic": ("basic", "--labels", (25000, 100000)),
}

# Four times the input may take at most this many times the work.
SERIES_RATIO_LIMIT = 4.4


def run_series(korvex, work, names, rounds, count):
    print(f"== scaling series (each size against a quarter of it: processor time, instructions and peak memory"
          f" may grow at most x{SERIES_RATIO_LIMIT})")
    width = max(len(name) for name in names)
    for name in names:
        lang, option, sizes = SERIES[name]
        cmds, keys = level_commands(korvex, work, f"series_{name}", lang, option, sizes)
        results = dict(zip(keys, alternate(cmds, rounds)))
        counts = dict(zip(keys, [instructions(cmd) if count else None for cmd in cmds]))
        for level in ("-O0", "-O2"):
            for n in sizes:
                secs, peak, rc, err, _ = results[(n, level)]
                line = f"{name:<{width}} {level} n={n:>7} {secs:8.4f} s {fmt_instr(counts[(n, level)])}"
                line += f" {peak / 1024:7.1f} MiB"
                if rc != 0:
                    print(f"{line}  FAILED (exit {rc})\n{err}")
                    continue
                if n % 4 == 0 and n // 4 in sizes:
                    base = n // 4
                    ratios = [results[(n, level)][0] / max(results[(base, level)][0], 1e-3),
                              results[(n, level)][1] / max(results[(base, level)][1], 1)]
                    text = f"time x{ratios[0]:5.2f}, memory x{ratios[1]:5.2f}"
                    c1, c4 = counts[(base, level)], counts[(n, level)]
                    if c1 and c4:
                        ratios.append(c4 / c1)
                        text += f", instructions x{ratios[2]:5.2f}"
                    verdict = "ok" if max(ratios) <= SERIES_RATIO_LIMIT else "SUPERLINEAR"
                    line += f" | against n={base}: {text}  {verdict}"
                print(line)
    print()


def languages(args, korvex, work, refs):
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
            generate([lang] + ([str(n)] if n is not None else ["--branchy", str(args.branchy)]), path)
            lines = count_lines(path)
            size = os.path.getsize(path)
            obj = path + ".obj"
            print(f"-- {kind}: {lines} lines, {size / 1024:.0f} KiB")
            cmds = [[korvex, "-O0", "-c", path, "-o", obj], [korvex, "-O2", "-c", path, "-o", obj]]
            labels = ["korvex -O0", "korvex -O2"]
            if lang == "c":
                for name, exe in refs:
                    cmds.append([exe, "-O0", "-c", path, "-o", path + "." + exe + ".o"])
                    labels.append(f"{name} -O0")
            results = alternate(cmds, args.rounds)
            ref_time = None
            for label, r in zip(labels[2:], results[2:]):
                row(f"   {label}", lines, size, r)
                if ref_time is None and r[2] == 0:
                    ref_time = r[0]
            o0, o2 = results[0], results[1]
            row("   korvex -O0", lines, size, o0, ref_time)
            row("   korvex -O2", lines, size, o2, ref_time)
            if o0[2] == 0 and o2[2] == 0 and o0[0] > 0:
                print(f"   -O2 / -O0 time: {o2[0] / o0[0]:.2f}")
            if kind == "plain":
                base_o0 = o0
            elif n is not None and base_o0 and base_o0[2] == 0 and o0[2] == 0:
                print(f"   time vs {args.lines} lines at -O0: x{o0[0] / base_o0[0]:.2f}"
                      f" for x{args.scale} input")
        print()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--korvex", default=os.path.join(HERE, "..", "build", "korvex"))
    ap.add_argument("--lines", type=int, default=60000)
    ap.add_argument("--branchy", type=int, default=30000)
    ap.add_argument("--only", default="c,b64,basic", help="languages to time, or none")
    ap.add_argument("--work", default=None)
    ap.add_argument("--rounds", type=int, default=9, help="alternating rounds; each figure is their median")
    ap.add_argument("--scale", type=int, default=4, help="also time LINES*SCALE (0: skip)")
    ap.add_argument("--refs", default="tcc,gcc", help="reference compilers to time: tcc, gcc, or none")
    ap.add_argument("--pin", type=int, default=None, help="the CPU every command runs on")
    ap.add_argument("--wall", action="store_true", help="time by the wall clock instead of processor time")
    ap.add_argument("--no-count", action="store_true", help="skip the instruction counts under callgrind")
    ap.add_argument("--shapes", default=",".join(SHAPES), help="single-function shapes to time, or none")
    ap.add_argument("--shape-size", type=float, default=1.0, help="multiply the shapes' base sizes")
    ap.add_argument("--series", default="chain,sum,labels-c,labels-basic",
                    help=f"scaling series to time ({', '.join(SERIES)}), or none")
    args = ap.parse_args()
    global PIN_CPU, WALL_CLOCK
    PIN_CPU = args.pin if args.pin is not None else max(os.sched_getaffinity(0))
    WALL_CLOCK = args.wall

    korvex = os.path.abspath(args.korvex)
    work = os.path.abspath(args.work or tempfile.mkdtemp(prefix="korvex-bench-"))
    os.makedirs(work, exist_ok=True)
    wanted = args.refs.split(",")
    refs = [(name, exe) for key, name, exe in (("tcc", "tcc", "tcc"), ("gcc", "mingw gcc", "x86_64-w64-mingw32-gcc"))
            if key in wanted and shutil.which(exe)]

    print(f"korvex: {korvex}\nwork folder: {work}\ntimes: {'wall clock' if args.wall else 'processor (user + system)'}"
          f", medians of {args.rounds} rounds on CPU {PIN_CPU}; load average {os.getloadavg()[0]:.2f} at the start\n")
    summary = []
    if "c" in args.only.split(","):
        summary = against_tcc(korvex, work, args.lines, args.rounds, not args.no_count)
    languages(args, korvex, work, refs)
    if args.shapes != "none":
        run_shapes(korvex, work, args.shapes.split(","), args.shape_size, args.rounds)
    if args.series != "none":
        run_series(korvex, work, args.series.split(","), args.rounds, not args.no_count)
    if summary:
        print("== summary\n" + "\n".join(summary))
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
