#!/usr/bin/env python3
"""A type suffix at a use is a type.

  basic_suffixes.py [--korvex K] [--work DIR] [--jobs J]

Every type suffix of the front end's suffix table (kSuffixRules in
pb_types.cpp) is written at a use of a name of every type of the kind table
(the type words of pb_type_kind.h), the name declared by LOCAL, DIM,
GLOBAL, a parameter or its first assignment, as a scalar and as an array
(the kinds an array holds: the table's integer, CUR, float and text
classes, and VARIANT). The use is a store of the name into itself
("n# = n#", "a#(1) = a#(1)"). A suffix fits the name when it names the
name's own kind, or a kind holding the same values in the same place (the
table's signed 8-byte integers: INTEGER, LONG and QUAD); a use whose suffix
fits must build, any other must be refused at the use's line, naming the
name as written and saying what type its suffix gives it.

Every suffix spelling meets every type declared by LOCAL (a scalar), and
every kind a suffix names every type declared by DIM (an array); GLOBAL,
parameters and first assignments, as scalars and as arrays, meet each type
with one suffix that fits it (where one does) and one that does not. The forms that build are compiled together, one program
per declaration; each refused form is compiled alone (a compile stops at
its first refusal). Compile-only: no program runs. The last line gives the
counts.
"""

import os
import re
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "fuzz"))
from basic_checks import compile_refusals, parse_options  # noqa: E402

FRONT_END = os.path.join(ROOT, "frontend", "basic")


def source(name):
    with open(os.path.join(FRONT_END, name)) as f:
        return f.read()


def table_text(name, start):
    text = source(name)
    at = text.index(start)
    return text[at:text.index("};", at)]


class Kind:
    """A row of the kind table: its name, first type word and the columns
    that say which values it holds."""

    def __init__(self, name, words, slot, size, type_class, ubits):
        self.name, self.word = name, words.split()[0] if words else ""
        self.slot, self.size, self.type_class, self.ubits = slot, int(size), type_class, int(ubits)

    def whole_i64(self):
        return self.type_class == "INTEGER" and self.size == 8 and self.ubits == 0


def kinds():
    """The kind table of pb_type_kind.h, by kind name."""
    rows = re.findall(r'X\((\w+),\s*"([^"]*)",\s*(\w+),\s*(\w+),\s*(\d+),\s*\d+,\s*\d+,\s*(\w+),\s*(\d+)\)',
                      source("pb_type_kind.h"))
    return {name: Kind(name, words, slot, size, cls, ubits) for name, words, _, slot, size, cls, ubits in rows}


def suffixes():
    """The suffix table of pb_types.cpp: (spelling, kind name), in its order."""
    rules = re.findall(r"\{('.'|0),\s*'(.)',\s*PB_TYPE_(\w+)\}", table_text("pb_types.cpp", "kSuffixRules[]"))
    return [((prev.strip("'") if prev != "0" else "") + last, kind) for prev, last, kind in rules]


def declared_types(table):
    """(type text, kind name) of every type a declaration names by a word:
    each kind's first word, the fixed texts with a length; GUID is left out
    (a GUID takes a text, not a GUID)."""
    types = []
    for name, kind in table.items():
        if not kind.word or name == "GUID":
            continue
        fixed = name in ("STRINGZ", "WSTRINGZ")
        types.append((kind.word + (" * 8" if fixed else ""), name))
    types.append(("STRING * 4", "STRING"))
    return types


def fits(table, suffix_kind, kind):
    return suffix_kind == kind or (table[suffix_kind].whole_i64() and table[kind].whole_i64())


def array_kind(table, kind):
    k = table[kind]
    return k.type_class in ("INTEGER", "CUR", "FLOAT", "TEXT") or kind == "VARIANT"


def first_value(table, kind):
    return '"t"' if table[kind].type_class == "TEXT" or kind.endswith("STRINGZ") else "1"


# How each declaration makes the name of form i (a scalar x<i>, an array
# y<i>) of `type`, and the use written with suffix `s`: the module lines, the
# routine's lines before the use, the use, and the routine's parameter.
# "{t}" is the type text, "{s}" the suffix, "{v}" a value of the type, "{c}"
# the suffix a first store makes the type with.
DECLARATIONS = {
    ("LOCAL", "scalar"): ([], ["LOCAL x{i} AS {t}"], "x{i}{s} = x{i}{s}", ""),
    ("DIM", "array"): ([], ["DIM y{i}(3) AS {t}"], "y{i}{s}(1) = y{i}{s}(1)", ""),
    ("GLOBAL", "scalar"): (["GLOBAL x{i} AS {t}"], [], "x{i}{s} = x{i}{s}", ""),
    ("GLOBAL", "array"): (["GLOBAL y{i}() AS {t}"], ["DIM y{i}(3)"], "y{i}{s}(1) = y{i}{s}(1)", ""),
    ("parameter", "scalar"): ([], [], "x{i}{s} = x{i}{s}", "BYVAL x{i} AS {t}"),
    ("parameter", "array"): ([], [], "y{i}{s}(1) = y{i}{s}(1)", "y{i}() AS {t}"),
    ("first store", "scalar"): ([], ["x{i}{c} = {v}"], "x{i}{s} = x{i}{s}", ""),
}
# LOCAL meets every suffix spelling, DIM the first spelling of each kind a
# suffix names; the others meet one suffix that fits and one that does not.
EVERY_SPELLING = ("LOCAL", "scalar")
EVERY_KIND = ("DIM", "array")


class Form:
    """One declaration of a type, and a use of its name with a suffix."""

    def __init__(self, index, declaration, text, kind, spelling, suffix_kind, fit, making):
        self.index, self.declaration, self.text, self.kind = index, declaration, text, kind
        self.spelling, self.suffix_kind, self.fit, self.making = spelling, suffix_kind, fit, making

    def fill(self, line, table):
        return line.format(i=self.index, t=self.text, s=self.spelling, c=self.making, v=first_value(table, self.kind))

    def written(self):
        """The name as the use writes it."""
        return ("x" if self.declaration[1] == "scalar" else "y") + str(self.index) + self.spelling

    def lines(self, table):
        """Its module lines, its routine, and the use's offset in the routine."""
        module, body, use, parameter = DECLARATIONS[self.declaration]
        routine = ["SUB zzS%d(%s)" % (self.index, self.fill(parameter, table))]
        routine += ["  " + self.fill(l, table) for l in body + [use]] + ["END SUB"]
        return [self.fill(l, table) for l in module], routine, len(body) + 1

    def __str__(self):
        return "%s %s AS %s used with %s (%s)" % (self.declaration[0], self.declaration[1], self.text,
                                                 self.spelling, "fits" if self.fit else "another type")


def forms(table, spellings):
    """Every form to try, numbered."""
    making = {}  # kind -> the suffix a first store makes it with
    for spelling, kind in spellings:
        making.setdefault(kind, spelling)
    making["QUAD"] = ""
    result = []
    for declaration in DECLARATIONS:
        for text, kind in declared_types(table):
            if declaration[1] == "array" and (not array_kind(table, kind) or "*" in text):
                continue
            if declaration[0] == "first store" and (kind not in making or "*" in text):
                continue
            tried = spellings
            if declaration == EVERY_KIND:
                tried = [(making[k], k) for k in sorted(set(k for _, k in spellings))]
            elif declaration != EVERY_SPELLING:
                tried = [s for s in spellings if fits(table, s[1], kind)][:1]
                tried += [s for s in spellings if not fits(table, s[1], kind)][:1]
            for spelling, suffix_kind in tried:
                result.append(Form(len(result), declaration, text, kind, spelling, suffix_kind,
                                   fits(table, suffix_kind, kind), making.get(kind, "")))
    return result


def program(chosen, table):
    """One program of the forms `chosen`: its text and, per form's index,
    the line of its use."""
    module, routines, uses = [], [], {}
    for form in chosen:
        mod, routine, offset = form.lines(table)
        module += mod
        routines.append((form.index, routine, offset))
    lines = list(module)
    for index, routine, offset in routines:
        uses[index] = len(lines) + offset + 1
        lines += routine
    lines += ["FUNCTION PBMAIN() AS LONG", "END FUNCTION"]
    return "\n".join(lines) + "\n", uses


def check_refused(korvex, work, form, table):
    """The problems of a form whose suffix names another type: it must be
    refused at the use, naming the name as written and its suffix's type."""
    text, uses = program([form], table)
    problem, found = compile_refusals(korvex, work, "s%d" % form.index, text)
    if problem:
        return ["%s: %s" % (form, problem)]
    if not found:
        return ["%s: built, but the suffix names another type" % form]
    line, message = found[0]
    problems = []
    if line != uses[form.index]:
        problems.append("%s: refused at line %d, not at the use (line %d): %s" % (form, line, uses[form.index], message))
    says = "the name's suffix gives it %s " % table[form.suffix_kind].word
    if not message.startswith(says) or not message.endswith("'%s'" % form.written()):
        problems.append("%s: the refusal does not say what %s's suffix gives it: %s" % (form, form.written(), message))
    return problems


def check_built(korvex, work, chosen, table, name):
    """The forms whose suffix fits, in one program that must build."""
    text, uses = program(chosen, table)
    problem, found = compile_refusals(korvex, work, name, text)
    if problem:
        return ["%s: %s" % (name, problem)]
    at = {line: index for index, line in uses.items()}
    return ["%s: refused, though its suffix fits: %s" % (chosen[[f.index for f in chosen].index(at[line])]
                                                          if line in at else name, message)
            for line, message in found]


def main():
    args = parse_options(__doc__, lambda ap: None)
    work = args.work or tempfile.mkdtemp(prefix="basic-suffixes-")
    os.makedirs(work, exist_ok=True)
    table = kinds()
    all_forms = forms(table, suffixes())
    built = [f for f in all_forms if f.fit]
    refused = [f for f in all_forms if not f.fit]
    problems = []
    for declaration in DECLARATIONS:
        chosen = [f for f in built if f.declaration == declaration]
        if chosen:
            problems += check_built(args.korvex, work, chosen, table, "built_%s_%s" % (declaration[0].split()[0],
                                                                                      declaration[1]))
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for found in pool.map(lambda f: check_refused(args.korvex, work, f, table), refused):
            problems += found
    for p in problems:
        print(p)
    print("%d forms, %d build, %d refused, %d problems (programs in %s)"
          % (len(all_forms), len(built), len(refused), len(problems), work))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
