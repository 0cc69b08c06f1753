#!/usr/bin/env python3
"""Growth check: compiles inputs of kinds that once took time or memory
growing faster than their size, each at a base size and at four times it,
and prints the time and peak-memory ratios (linear growth gives about 4).

  scaling.py [--korvex PATH] [--only KIND,...] [--factor F] [--work DIR]

A kind passes when four times the input costs at most five times the time
and the memory. Each compile runs under /usr/bin/time -v. Exit status 1
when a kind fails, 2 when a compile ends in a way its kind does not expect.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def basic_continuation(n):
    # One statement continued over n physical lines.
    body = "".join(f"    + {i % 10} _\n" for i in range(n))
    return ".bas", ("FUNCTION PBMAIN() AS LONG\n  LOCAL x AS LONG\n  x = 1 _\n" + body +
                    "    + 0\n  FUNCTION = x\nEND FUNCTION\n"), ["-O0"], 0


def basic_concat(n):
    terms = " + ".join(['"a"'] * n)
    return ".bas", (f"FUNCTION PBMAIN() AS LONG\n  LOCAL s AS STRING\n  s = {terms}\n"
                    "  FUNCTION = LEN(s)\nEND FUNCTION\n"), ["-O0"], 0


def basic_select_nested(n):
    lines = ["FUNCTION PBMAIN() AS LONG", "  LOCAL x AS LONG, r AS LONG", "  x = 3"]
    for i in range(n):
        lines += [f"  SELECT CASE x + {i}", f"  CASE {i}", f"    r = r + {i}", "  CASE ELSE"]
    lines.append("    r = r + 1")
    lines += ["  END SELECT"] * n
    lines += ["  FUNCTION = r", "END FUNCTION", ""]
    return ".bas", "\n".join(lines), ["-O2"], 0


def c_switch_fallthrough(n):
    cases = "".join(f"    case {i}: r += {i % 7};\n" for i in range(n))
    return ".c", (f"int pick(int x) {{\n  int r = 0;\n  switch (x) {{\n{cases}  }}\n  return r;\n}}\n"
                  "int main(void) { return pick(3); }\n"), ["-O2"], 0


def c_macro_span(n):
    args = "".join(f"  + {i % 10}\n" for i in range(n))
    return ".c", (f"#define ID(x) (x)\nint main(void) {{\n  return ID(0\n{args}  ) & 1;\n}}\n"), ["-O0"], 0


def c_macro_unterminated(n):
    lines = "".join(f"int v{i} = {i};\n" for i in range(n))
    return ".c", f"#define ID(x) (x)\nint a = ID(1\n{lines}", ["-O0"], 1


def b64_statements(n):
    body = "".join(f"  s = s + {i % 13};\n" for i in range(n))
    return ".b64", f"fn main(): i64 {{\n  let s: i64 = 0;\n{body}  return s % 7;\n}}\n", ["-O0"], 0


def b64_statements_o2(n):
    suffix, text, _, code = b64_statements(n)
    return suffix, text, ["-O2"], code


def b64_functions(n):
    funcs = "".join(f"fn f{i}(x: i64): i64 {{\n  return x + {i % 97};\n}}\n" for i in range(n))
    calls = "".join(f"  s = s + f{i}(s);\n" for i in range(0, n, max(1, n // 100)))
    return ".b64", f"{funcs}fn main(): i64 {{\n  let s: i64 = 0;\n{calls}  return s % 7;\n}}\n", ["-O2"], 0


def b64_branches_o2(n):
    # Many blocks in one function: dominator queries and register bindings.
    body = "".join(f"  if x > {i} {{ s = s + {i % 13}; }} else {{ s = s - 1; }}\n" for i in range(n))
    return ".b64", f"fn pick(x: i64): i64 {{\n  let s: i64 = 0;\n{body}  return s;\n}}\nfn main(): i64 {{\n  return pick(3) % 7;\n}}\n", ["-O2"], 0


def pilot_variables(n):
    lines = "".join(f"C:#v{i} = {i % 10}\n" for i in range(n))
    return ".pil", lines + "T:\"done\"\nE:\n", ["-O0"], 0


def link_symbols(n):
    # Linked, not only compiled: the linker's symbol lookup.
    suffix, text, _, code = b64_functions(n)
    return suffix, text, ["-O0", "LINK"], code


KINDS = {
    "basic-continuation": (basic_continuation, 20000),
    "basic-concat": (basic_concat, 5000),
    "basic-select-nested": (basic_select_nested, 250),
    "c-switch-fallthrough": (c_switch_fallthrough, 1000),
    "c-macro-span": (c_macro_span, 5000),
    "c-macro-unterminated": (c_macro_unterminated, 2000),
    "b64-statements": (b64_statements, 25000),
    "b64-statements-O2": (b64_statements_o2, 10000),
    "b64-functions": (b64_functions, 5000),
    "b64-branches-O2": (b64_branches_o2, 2000),
    "pilot-variables": (pilot_variables, 10000),
    "link-symbols": (link_symbols, 5000),
}


def measure(cmd):
    """Runs cmd under /usr/bin/time -v: (seconds, peak KiB, exit code, stderr tail)."""
    start = time.perf_counter()
    proc = subprocess.run(["/usr/bin/time", "-v"] + cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          text=True, errors="replace")
    elapsed = time.perf_counter() - start
    peak = 0
    for line in proc.stderr.splitlines():
        if "Maximum resident set size" in line:
            peak = int(line.split(":")[1])
    return elapsed, peak, proc.returncode, proc.stderr[-600:]


def run_kind(korvex, work, name, make, base, factor):
    results = []
    for n in (base, base * factor):
        suffix, text, flags, expected_code = make(n)
        source = os.path.join(work, f"{name}-{n}{suffix}")
        with open(source, "w") as f:
            f.write(text)
        link = "LINK" in flags
        flags = [f for f in flags if f != "LINK"]
        output = os.path.join(work, f"{name}-{n}" + (".exe" if link else ".obj"))
        cmd = [korvex] + flags + ([] if link else ["-c"]) + [source, "-o", output]
        secs, peak, code, err = measure(cmd)
        if (code != 0) != (expected_code != 0):
            print(f"{name:<22} n={n}: exit {code}, expected {'failure' if expected_code else 'success'}\n{err}")
            return None
        results.append((n, len(text), secs, peak))
    (n1, size1, t1, m1), (n2, size2, t2, m2) = results
    mem_ratio = m2 / m1 if m1 > 0 else 0.0
    # Fixed costs (start-up, the run-time objects) hide growth in small
    # inputs; a run under a tenth of a second counts as that tenth.
    time_ratio = max(t2, 0.1) / max(t1, 0.1)
    verdict = "ok" if time_ratio <= 5.0 and mem_ratio <= 5.0 else "SUPERLINEAR"
    print(f"{name:<22} n={n1:>7} {t1:7.2f} s {m1 / 1024:7.1f} MiB | n={n2:>7} {t2:7.2f} s {m2 / 1024:7.1f} MiB"
          f" | time x{time_ratio:5.2f} mem x{mem_ratio:5.2f}  {verdict}")
    return verdict == "ok"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--korvex", default=os.path.join(HERE, "..", "build", "korvex"))
    ap.add_argument("--only", default=",".join(KINDS))
    ap.add_argument("--factor", type=int, default=4)
    ap.add_argument("--scale", type=float, default=1.0, help="multiply every base size")
    ap.add_argument("--work", default=None)
    args = ap.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="korvex-scaling-")
    os.makedirs(work, exist_ok=True)
    status = 0
    for name in args.only.split(","):
        if name not in KINDS:
            print(f"unknown kind {name}; kinds: {', '.join(KINDS)}")
            return 2
        make, base = KINDS[name]
        ok = run_kind(args.korvex, work, name, make, max(1, int(base * args.scale)), args.factor)
        if ok is None:
            status = 2
        elif not ok and status == 0:
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
