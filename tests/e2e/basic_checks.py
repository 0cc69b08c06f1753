"""What the generated BASIC checks (basic_kind_place.py, basic_boundary.py)
share: their common options, compiling a program to find what korvex
refuses in it, and the list of refusals each check keeps beside it. The
caller puts fuzz/ on sys.path first (for differential.run)."""

import argparse
import os
import re

from differential import run

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def parse_options(doc, add_own):
    """The options every check takes and those `add_own(parser)` adds; sets
    up wine's environment (WINEPREFIX defaults to the build tree's prefix)."""
    ap = argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--korvex", default=os.path.join(ROOT, "build", "korvex"))
    ap.add_argument("--work", default=None)
    ap.add_argument("--levels", default="0,2")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--update", action="store_true", help="write the list of refusals anew")
    add_own(ap)
    args = ap.parse_args()
    os.environ.setdefault("WINEPREFIX", os.path.join(ROOT, "build", "wineprefix"))
    os.environ["WINEDEBUG"] = "-all"
    args.korvex = os.path.abspath(args.korvex)
    args.levels = args.levels.split(",")
    return args

ERROR_LINE = re.compile(r"^[^:\n]*\.bas:(\d+):(\d+): error: (.*)$", re.M)


def compile_refusals(korvex, work, name, text):
    """Writes the BASIC program `text` as work/name.bas and compiles it to an
    object. Returns (problem, refusals): (None, []) when it builds, (None,
    [(line, message)]) when korvex refuses lines of it, (a text, []) when
    the compile ended any other way."""
    src = os.path.join(work, name + ".bas")
    with open(src, "w") as f:
        f.write(text)
    code, _, err = run([korvex, "-c", src, "-o", os.path.join(work, name + ".obj")], work, timeout=300)
    if code == 0:
        return None, []
    found = [(int(line), msg.strip()) for line, _, msg in ERROR_LINE.findall(err)]
    if code != 1 or not found:
        return "compile of %s ended with %d: %s" % (name, code, err.strip()[:2000]), []
    return None, found


def check_refusal_list(path, refusals, update, keep=lambda line: True):
    """With `update`, writes the refusals as the list at `path` and returns
    no problem; otherwise the problems of comparing them with the lines of
    the list that `keep` accepts (those of the cells that were checked)."""
    if update:
        with open(path, "w") as f:
            f.write("".join(r + "\n" for r in refusals))
        return []
    want = set()
    if os.path.exists(path):
        with open(path) as f:
            want = {line for line in f.read().split("\n") if line.strip() and keep(line)}
    return (["refused, not in the list: " + r for r in sorted(set(refusals) - want)]
            + ["in the list, not refused: " + r for r in sorted(want - set(refusals))])
