#!/usr/bin/env python3
"""Growth check: compiles inputs of kinds that once took time or memory
growing faster than their size, each at a base size and at four times it,
and prints the time and peak-memory ratios (linear growth gives about 4).

  scaling.py [--korvex PATH] [--only KIND,...] [--factor F] [--work DIR]
  scaling.py --instructions [--jobs J] [--korvex PATH] [--only KIND,...]

A kind passes when four times the input costs at most five times the time
and the memory. Each compile runs under /usr/bin/time -v. Exit status 1
when a kind fails, 2 when a compile ends in a way its kind does not expect.

With --instructions each kind is compiled at -O0 and at -O2 under
valgrind's callgrind, which counts the instructions executed (a count that
the load of the machine cannot move), and passes when four times the input
executes at most 4.4 times the instructions.
"""

import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen  # noqa: E402  (the benchmark's writers of shapes)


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


def c_macro_chain(n):
    return ".c", gen.c_chain(n), ["-O0"], 0


def b64_sum(n):
    return ".b64", gen.b64_sum(n), ["-O0"], 0


def b64_sum_vars(n):
    return ".b64", gen.b64_sum_vars(n), ["-O0"], 0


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


def c_locals_after_loop(n):
    # Each local's stack slot goes to the entry block while a later block is
    # being filled (the shape of generated test programs).
    decls = "".join(f"  int v{i} = s + {i};\n" for i in range(n))
    uses = " + ".join(f"v{i}" for i in range(0, n, max(1, n // 50)))
    return ".c", (f"int main(void) {{\n  int s = 0;\n  for (int i = 0; i < 10; i++) s += i;\n{decls}"
                  f"  return ({uses}) & 1;\n}}\n"), ["-O0"], 0


def c_scopes(n):
    # One interpreter loop over n cases, each a block with an array of its
    # own and values spilled across a call: the lifetimes of the frame's
    # slots and the places they share.
    return ".c", gen.c_scopes(n), ["-O0"], 0


def c_scopes_o2(n):
    suffix, text, _, code = c_scopes(n)
    return suffix, text, ["-O2"], code


def basic_for_nested(n):
    # Loops nested n deep, each with a counter of its own.
    lines = ["FUNCTION PBMAIN() AS LONG", "  LOCAL r AS LONG"]
    lines += [f"  FOR i{i} = 1 TO 1" for i in range(n)]
    lines.append("    r = r + 1")
    lines += [f"  NEXT i{i}" for i in reversed(range(n))]
    lines += ["  FUNCTION = r", "END FUNCTION", ""]
    return ".bas", "\n".join(lines), ["-O0"], 0


def pilot_subroutine_calls(n):
    # Each call returns to its own place: one more return point per line.
    return ".pil", "U:*s\n" * n + "E:\n*s\nC:#v = 1\nE:\n", ["-O0"], 0


def c_labels(n):
    return ".c", gen.c_labels(n), ["-O2"], 0


def basic_labels(n):
    return ".bas", gen.basic_labels(n), ["-O2"], 0


def basic_tangled_labels(n):
    # Labels joined by GOTOs both ways: every loop is entered in its middle,
    # so the loops are no nest and each holds most labels before its head.
    lines = ["FUNCTION PBMAIN() AS LONG", "  LOCAL r AS LONG, x AS LONG", "  x = 5"]
    for i in range(n):
        lines += [f"L{i}:", f"  r = r + {i % 7}", f"  IF r > x + {i % 97} THEN GOTO L{max(i - 3, 0)}",
                  f"  IF r < x - {i % 89} THEN GOTO L{min(i + 2, n - 1)}"]
    lines += ["  FUNCTION = r", "END FUNCTION", ""]
    return ".bas", "\n".join(lines), ["-O0"], 0


def c_struct_tags(n):
    # Each use of a tag looks it up among all declared before it.
    tags = "".join(f"struct T{i} {{ int a; int b; }};\n" for i in range(n))
    uses = "".join(f"  {{ struct T{i} v; v.a = {i}; s += v.a; }}\n" for i in range(n))
    return ".c", tags + "int main(void) {\n  int s = 0;\n" + uses + "  return s & 1;\n}\n", ["-O0"], 0


def c_struct_members(n):
    # One struct of n members, each stored by name and named by a designator.
    members = "".join(f"  int m{i};\n" for i in range(n))
    stores = "".join(f"  s.m{i} = {i};\n" for i in range(n))
    designators = "".join(f" .m{n - 1 - i} = 1," for i in range(n))
    return ".c", (f"struct S {{\n{members}}};\nstruct S s;\nstruct S d = {{{designators} }};\n"
                  f"int main(void) {{\n{stores}  return s.m1 + d.m0;\n}}\n"), ["-O0"], 0


def c_switch_nest(n):
    # Switches nested n deep, each with statements of its own before the
    # next: each switch looks through its body for its labels.
    body = "".join(f"  x += {i % 5};\n" for i in range(20))
    opens = "".join(f"switch (x + {i}) {{\ncase {i}:\n{body}default:\n" for i in range(n))
    return ".c", f"int main(void) {{\n  int x = 1;\n{opens}  x++;\n" + "}\n" * n + "  return x;\n}\n", ["-O0"], 0


def c_switch_nest_too_deep(n):
    # A nest of switches far deeper than the statement limit, refused.
    return ".c", "int main(void) {\n  int x = 1;\n" + "switch (x) {\n" * n + "x++;\n" + "}\n" * n + "  return x;\n}\n", \
        ["-O0"], 1

def basic_types_used(n):
    # n TYPEs, each the type of a LOCAL: every use finds its TYPE by name.
    lines = []
    for i in range(n):
        lines += [f"TYPE T{i}", "  a AS LONG", "  b AS DOUBLE", "END TYPE"]
    lines += ["FUNCTION PBMAIN() AS LONG"] + [f"  LOCAL v{i} AS T{i}" for i in range(n)]
    lines += ["  FUNCTION = 0", "END FUNCTION", ""]
    return ".bas", "\n".join(lines), ["-O0"], 0


def basic_type_fields(n):
    # One TYPE of n fields, each stored into once: every store finds its field.
    lines = ["TYPE Big"] + [f"  f{i} AS LONG" for i in range(n)] + ["END TYPE"]
    lines += ["FUNCTION PBMAIN() AS LONG", "  LOCAL r AS Big"] + [f"  r.f{i} = {i % 100}" for i in range(n)]
    lines += ["  FUNCTION = r.f1", "END FUNCTION", ""]
    return ".bas", "\n".join(lines), ["-O0"], 0


def basic_macros(n):
    # n MACROs, each expanded once: every statement asks whether its first
    # word names one.
    lines = []
    for i in range(n):
        lines += [f"MACRO M{i}(x)", f"  x = x + {i % 10}", "END MACRO"]
    lines += ["FUNCTION PBMAIN() AS LONG", "  LOCAL r AS LONG"] + [f"  M{i}(r)" for i in range(n)]
    lines += ["  FUNCTION = r", "END FUNCTION", ""]
    return ".bas", "\n".join(lines), ["-O0"], 0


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
    "c-macro-chain": (c_macro_chain, 1000),
    "b64-sum": (b64_sum, 125000),
    "b64-sum-vars": (b64_sum_vars, 25000),
    "b64-statements": (b64_statements, 25000),
    "b64-statements-O2": (b64_statements_o2, 10000),
    "b64-functions": (b64_functions, 5000),
    "b64-branches-O2": (b64_branches_o2, 2000),
    "pilot-variables": (pilot_variables, 10000),
    "link-symbols": (link_symbols, 5000),
    "c-locals-after-loop": (c_locals_after_loop, 1000),
    "c-scopes": (c_scopes, 250),
    "c-scopes-O2": (c_scopes_o2, 250),
    "basic-for-nested": (basic_for_nested, 1000),
    "pilot-subroutine-calls": (pilot_subroutine_calls, 2500),
    "c-labels": (c_labels, 5000),
    "c-struct-tags": (c_struct_tags, 8000),
    "c-struct-members": (c_struct_members, 8000),
    "c-switch-nest": (c_switch_nest, 200),
    "c-switch-nest-too-deep": (c_switch_nest_too_deep, 100000),
    "basic-labels": (basic_labels, 5000),
    "basic-tangled-labels": (basic_tangled_labels, 4000),
    "basic-types-used": (basic_types_used, 8000),
    "basic-type-fields": (basic_type_fields, 8000),
    "basic-macros": (basic_macros, 8000),
}

# Four times the input may execute at most this many times the instructions.
INSTRUCTION_RATIO_LIMIT = 4.4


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


def write_input(work, name, n, make):
    """Writes kind `name` at size n: (source, flags without LINK, whether it links, expected exit code)."""
    suffix, text, flags, expected_code = make(n)
    source = os.path.join(work, f"{name}-{n}{suffix}")
    with open(source, "w") as f:
        f.write(text)
    return source, len(text), [f for f in flags if f != "LINK"], "LINK" in flags, expected_code


def run_kind(korvex, work, name, make, base, factor):
    results = []
    for n in (base, base * factor):
        source, size, flags, link, expected_code = write_input(work, name, n, make)
        output = os.path.join(work, f"{name}-{n}" + (".exe" if link else ".obj"))
        cmd = [korvex] + flags + ([] if link else ["-c"]) + [source, "-o", output]
        secs, peak, code, err = measure(cmd)
        if (code != 0) != (expected_code != 0):
            print(f"{name:<22} n={n}: exit {code}, expected {'failure' if expected_code else 'success'}\n{err}")
            return None
        results.append((n, size, secs, peak))
    (n1, size1, t1, m1), (n2, size2, t2, m2) = results
    mem_ratio = m2 / m1 if m1 > 0 else 0.0
    # Fixed costs (start-up, the run-time objects) hide growth in small
    # inputs; a run under a tenth of a second counts as that tenth.
    time_ratio = max(t2, 0.1) / max(t1, 0.1)
    verdict = "ok" if time_ratio <= 5.0 and mem_ratio <= 5.0 else "SUPERLINEAR"
    print(f"{name:<22} n={n1:>7} {t1:7.2f} s {m1 / 1024:7.1f} MiB | n={n2:>7} {t2:7.2f} s {m2 / 1024:7.1f} MiB"
          f" | time x{time_ratio:5.2f} mem x{mem_ratio:5.2f}  {verdict}")
    return verdict == "ok"


def count_instructions(job):
    """Compiles one input under callgrind: (instructions, exit code, stderr tail)."""
    korvex, source, output, flags, link = job
    cmd = ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", korvex] + flags
    cmd += ([] if link else ["-c"]) + [source, "-o", output]
    proc = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, errors="replace")
    found = re.search(r"I\s+refs:\s+([\d,]+)", proc.stderr)
    # valgrind's own line is the last; the compiler's messages come before it.
    lines = [line for line in proc.stderr.splitlines() if not line.startswith("==")]
    return (int(found.group(1).replace(",", "")) if found else None), proc.returncode, "\n".join(lines)[-600:]


def run_instructions(korvex, work, names, factor, scale, jobs):
    """Every kind at -O0 and -O2, at its base size and `factor` times it."""
    runs = []  # (name, level, n, expected code, job)
    for name in names:
        make, base = KINDS[name]
        base = max(1, int(base * scale))
        for level in ("-O0", "-O2"):
            for n in (base, base * factor):
                source, _, flags, link, expected_code = write_input(work, name, n, make)
                flags = [f for f in flags if not f.startswith("-O")] + [level]
                output = os.path.join(work, f"{name}{level}-{n}" + (".exe" if link else ".obj"))
                runs.append((name, level, n, expected_code, (korvex, source, output, flags, link)))
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        counts = list(pool.map(count_instructions, [run[4] for run in runs]))
    status = 0
    for k in range(0, len(runs), 2):
        name, level, n1, expected_code, _ = runs[k]
        n2 = runs[k + 1][2]
        (c1, code1, err1), (c2, code2, err2) = counts[k], counts[k + 1]
        unexpected = False
        for n, count, code, err in ((n1, c1, code1, err1), (n2, c2, code2, err2)):
            if count is None or (code != 0) != (expected_code != 0):
                print(f"{name:<24} {level} n={n}: exit {code}, expected "
                      f"{'failure' if expected_code else 'success'}\n{err}")
                unexpected = True
        if unexpected:
            status = 2
            continue
        ratio = c2 / c1
        verdict = "ok" if ratio <= INSTRUCTION_RATIO_LIMIT else "SUPERLINEAR"
        print(f"{name:<24} {level} n={n1:>7} {c1 / 1e6:9.1f}M | n={n2:>7} {c2 / 1e6:9.1f}M instructions"
              f" | x{ratio:5.2f}  {verdict}", flush=True)
        if verdict != "ok" and status == 0:
            status = 1
    return status


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--korvex", default=os.path.join(HERE, "..", "build", "korvex"))
    ap.add_argument("--only", default=",".join(KINDS))
    ap.add_argument("--factor", type=int, default=4)
    ap.add_argument("--scale", type=float, default=1.0, help="multiply every base size")
    ap.add_argument("--work", default=None)
    ap.add_argument("--instructions", action="store_true",
                    help="count instructions under callgrind, at -O0 and -O2, instead of timing")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1, help="callgrind runs at a time")
    args = ap.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="korvex-scaling-")
    os.makedirs(work, exist_ok=True)
    names = args.only.split(",")
    for name in names:
        if name not in KINDS:
            print(f"unknown kind {name}; kinds: {', '.join(KINDS)}")
            return 2
    if args.instructions:
        return run_instructions(args.korvex, work, names, args.factor, args.scale, args.jobs)
    status = 0
    for name in names:
        make, base = KINDS[name]
        ok = run_kind(args.korvex, work, name, make, max(1, int(base * args.scale)), args.factor)
        if ok is None:
            status = 2
        elif not ok and status == 0:
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
