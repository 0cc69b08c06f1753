#!/usr/bin/env python3
"""One name, one meaning: every pair of BASIC definitions under one name in
one scope, and every word of the language's tables as the name of each kind
of definition.

  basic_names.py [--korvex K] [--work DIR] [--levels 0,2] [--jobs J]
                 [--only pairs|words] [--update]

Pairs: two definitions of one name in one scope (outside the routines:
SUB, FUNCTION, MACRO, GLOBAL, DECLARE, DECLARE ... LIB, and TYPE, UNION,
TYPEDEF; in a record: its fields; in a routine: the FUNCTION's own name, a
parameter, LOCAL, STATIC, DIM, GLOBAL, CONST, REGISTER, THREADED, and
labels) must be refused at the second, naming the kind of the first and its
line; the pairs the language keeps (a DECLARE beside the routine it
announces, a GLOBAL declared again inside a routine, a DIM giving an array
declared "name()" its bounds), the pairs of different spaces (a TYPE and a
GLOBAL, a label and a LOCAL) and a routine's variable named like a
definition outside it must build and run, each name doing what its
definition says.

Words: every word of the front end's own tables (the statement rows and
the words read before them, the builtins, the type and container words,
the operators and the constants; read from the sources, not copied here)
as the name of a SUB, a FUNCTION, a MACRO, a TYPE, a label, a variable and
a FOR counter, each used as its definition says (a SUB called at the start
of a line, a FUNCTION in an expression and at the start of a line, a MACRO
as a statement, a TYPE after AS, a label after GOTO, a variable assigned
and read, a counter counted by its FOR and read). Each must either build and run as its definition says, or be
refused at its definition's line with one message.

Every refusal is listed, with its message, in basic_names.refusals beside
this script; one that is not listed there (or one listed that is no longer
made) fails the check, so a change of what the compiler refuses is seen and
written down (--update writes the list anew). The forms of one kind make
one program: compiled, its refused form found and taken out, and the rest
compiled again until it builds; then it is built at every level and run
under wine; the forms the list says are refused are each compiled alone
first, so that the rest takes few compiles. WINEPREFIX defaults to the
build tree's prefix. The last line gives the counts.
"""

import os
import re
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "fuzz"))
from differential import run, run_wine  # noqa: E402
from basic_checks import check_refusal_list, compile_refusals, parse_options  # noqa: E402

REFUSALS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "basic_names.refusals")
FRONT_END = os.path.join(ROOT, "frontend", "basic")


# ---------------------------------------------------------------------------
# The words of the language, read from the front end's tables
# ---------------------------------------------------------------------------

def table_text(name, start):
    """The text of the table that begins with `start` in the front end's
    source `name`, up to its closing "};"."""
    with open(os.path.join(FRONT_END, name)) as f:
        text = f.read()
    at = text.index(start)
    return text[at:text.index("};", at)]


def language_words():
    """The words of the front end's tables, each once (upper case)."""
    rows = table_text("pb_stmt.cpp", "constexpr pb_statement_row kStatementRows[] = {")
    words = [k.split(" ")[0] for k in re.findall(r'\{"([^"]+)",', rows)]
    words += re.findall(r'"([^"]+)"', table_text("pb_stmt.cpp", "constexpr const char* kWordsBeforeTheRows[]"))
    words += re.findall(r'"([^"]+)"', table_text("pb_stmt.cpp", "constexpr const char* kDeclarationWords[]"))
    words += re.findall(r'"([^"]+)"', table_text("pb_stmt.cpp", "constexpr const char* kStructureWords[]"))
    for source in ("pb_builtin_number.cpp", "pb_builtin_string.cpp", "pb_builtin_system.cpp", "pb_builtin_text.cpp"):
        words += re.findall(r'^\s*\{"([^"]+)",', table_text(source, "constexpr pb_builtin_entry kEntries[] = {"), re.M)
    with open(os.path.join(FRONT_END, "pb_type_kind.h")) as f:
        for row in re.findall(r'X\(\s*\w+,\s*"([^"]*)"', f.read()):
            words += row.split()
    words += re.findall(r'\{"(\w+)", "', table_text("pb_containers.cpp", "const pb_container_type_row g_container_types"))
    with open(os.path.join(FRONT_END, "pb_expr_lexer.cpp")) as f:
        words += re.findall(r'\{"(\w+)", PB_TOK_', f.read())
    with open(os.path.join(FRONT_END, "pb_expr.cpp")) as f:
        for listed in re.findall(r'for \(const char\* own : \{([^}]*)\}\)', f.read()):
            words += re.findall(r'"([^"]+)"', listed)
    return sorted({w.upper() for w in words if re.match(r"[A-Za-z_]", w)})


def capitalised(word):
    """The program writes its names in its own case: "Print" for PRINT."""
    return word[:1] + word[1:].lower()


def suffix_of(word):
    """The type suffix a word ends in ("$", "$$", "&"), or ""."""
    m = re.search(r"[$%!#&@?]+$", word)
    return m.group(0) if m else ""


# ---------------------------------------------------------------------------
# Forms: one definition (or pair of definitions) with its uses
# ---------------------------------------------------------------------------

class Form:
    """One definition form: its module lines, the lines of the routine that
    uses it (zzR<n>), and the values its report must print."""

    def __init__(self, key, group):
        self.key, self.group = key, group
        self.index = 0
        self.module = []    # lines outside the routines; "{n}" is the form's number
        self.runner = []    # lines of SUB zzR{n}
        self.expect = ""    # what "{n}|..." prints, blanks collapsed
        self.defined_at = []  # offsets into module (m) or runner (r) lines that define: ("m", i) / ("r", i)
        self.refused_at = None  # for a pair: the definition the refusal must stand at
        self.names_first = None  # for a pair: the kind word and the first definition
        self.refusal = None
        self.report = "PRINT"

    def lines(self, n):
        module = [l.replace("{n}", str(n)) for l in self.module]
        runner = ["SUB zzR%d" % n] + ["  " + l.replace("{n}", str(n)) for l in self.runner] + ["END SUB"]
        return module, runner


def report_line(form, value):
    """The line that prints the form's report, "<n>|value;"."""
    if form.report == "PRINT":
        return 'PRINT "{n}|"; %s; ";"' % value
    # A program whose own routine is named Print reports with STDOUT, whose
    # text is compared inside the program.
    return 'IF %s = %s THEN STDOUT "{n}|%s;" ELSE STDOUT "{n}|wrong;"' % (value, form.expect_value, form.expect)


def word_forms(words):
    """Every word as each kind of definition's name."""
    forms = []
    for word in words:
        name = capitalised(word)
        suffix = suffix_of(word)
        text = suffix.startswith("$")
        # SUB: called at the start of a line, with and without parentheses.
        f = Form("SUB " + name, "sub")
        f.module = ["GLOBAL zzH{n} AS LONG", "SUB %s(BYVAL k AS LONG)" % name, "  zzH{n} = zzH{n} + k", "END SUB"]
        f.defined_at = [("m", 1)]
        f.runner = ["%s 2" % name, "%s(3)" % name, "CALL %s(4)" % name]
        f.value, f.expect, f.expect_value = "zzH{n}", "9", "9"
        forms.append(f)
        # FUNCTION: in an expression, and at the start of a line.
        f = Form("FUNCTION " + name, "function")
        result = "" if suffix else " AS LONG"
        value = '"v"' if text else "k * 2 + 1"
        f.module = ["GLOBAL zzH{n} AS LONG", "FUNCTION %s(BYVAL k AS LONG)%s" % (name, result),
                    "  zzH{n} = zzH{n} + 1", "  FUNCTION = %s" % value, "END FUNCTION"]
        f.defined_at = [("m", 1)]
        # No builtin in the uses: a FUNCTION of the program may be named
        # like it.
        f.runner = ["LOCAL v AS %s" % ("STRING" if text else "LONG"), "v = %s(3)" % name, "%s 4" % name,
                    "%s(5)" % name, 'IF v = "v" THEN zzH{n} = zzH{n} * 100 + 1' if text
                    else "zzH{n} = zzH{n} * 100 + v"]
        f.value = "zzH{n}"
        f.expect = f.expect_value = "301" if text else "307"
        forms.append(f)
        # MACRO: a statement Name(...).
        f = Form("MACRO " + name, "macro")
        f.module = ["GLOBAL zzH{n} AS LONG", "MACRO %s(k)" % name, "  zzH{n} = zzH{n} + (k)", "END MACRO"]
        f.defined_at = [("m", 1)]
        f.runner = ["%s(2)" % name, "%s(3)" % name]
        f.value, f.expect, f.expect_value = "zzH{n}", "5", "5"
        forms.append(f)
        # TYPE: named after AS.
        f = Form("TYPE " + name, "type")
        f.module = ["TYPE %s" % name, "  a AS LONG", "  b AS DOUBLE", "END TYPE"]
        f.defined_at = [("m", 0)]
        f.runner = ["LOCAL r AS %s" % name, "LOCAL t AS LONG", "r.a = 3", "r.b = 2.5",
                    "t = r.a * 1000 + r.b * 10 + SIZEOF(r)"]
        f.value, f.expect, f.expect_value = "t", "3041", "3041"
        forms.append(f)
        # A label: reached by GOTO.
        f = Form("label " + name, "label")
        f.runner = ["LOCAL t AS LONG", "GOTO %s" % name, "t = 100", "%s:" % name, "t = t + 1"]
        f.defined_at = [("r", 3)]
        f.value, f.expect, f.expect_value = "t", "1", "1"
        forms.append(f)
        # A variable: assigned and read.
        f = Form("variable " + name, "variable")
        if text:
            f.runner = ["LOCAL %s" % name, '%s = "ab"' % name, '%s = %s + "c"' % (name, name), "LOCAL t AS LONG",
                        'IF %s = "abc" THEN t = 3' % name]
            f.expect = f.expect_value = "3"
        else:
            declared = "LOCAL %s" % name if suffix else "LOCAL %s AS LONG" % name
            f.runner = [declared, "%s = 5" % name, "%s = %s + 2" % (name, name), "LOCAL t AS LONG", "t = %s" % name]
            f.expect = f.expect_value = "7"
        f.defined_at = [("r", 0)]
        f.value = "t"
        forms.append(f)
        # A FOR counter: the FOR makes the variable, which counts.
        if not text:
            f = Form("counter " + name, "counter")
            f.runner = ["LOCAL t AS LONG", "FOR %s = 1 TO 3" % name, "t = t + %s" % name, "NEXT"]
            f.defined_at = [("r", 1)]
            f.value, f.expect, f.expect_value = "t", "6", "6"
            forms.append(f)
    taken = {}
    for f in forms:
        f.name = f.key.split(" ", 1)[1]
        # A routine of the program named Print takes the program's PRINT
        # lines: its form reports with STDOUT, in a program of its own.
        if f.group in ("sub", "function") and f.name.upper() == "PRINT":
            f.report = "STDOUT"
            f.group += "-stdout"
        # "Chr$" and "Chr$$" are one name: a form whose name another word of
        # its kind takes already stands in a program of its own.
        bare = re.sub(r"[$%!#&@?]+$", "", f.name).lower()
        times = taken.setdefault((f.group, bare), 0)
        taken[(f.group, bare)] = times + 1
        if times:
            f.group += "-%d" % (times + 1)
        f.runner.append(report_line(f, f.value))
    return forms


# The definitions a pair is made of. Each is (space, scope, lines) where
# "{X}" is the name both define; a routine's definitions stand in the
# routine zzR<n>, whose own name and header the FUNCTION form and the
# parameter take.
MODULE_KINDS = {
    "SUB": ["SUB {X}(BYVAL k AS LONG)", "  zzH{n} = zzH{n} + k", "END SUB"],
    "FUNCTION": ["FUNCTION {X}(BYVAL k AS LONG) AS LONG", "  FUNCTION = k + 1", "END FUNCTION"],
    "MACRO": ["MACRO {X}(k)", "  zzH{n} = zzH{n} + (k)", "END MACRO"],
    "GLOBAL": ["GLOBAL {X} AS LONG"],
    "DECLARE": ["DECLARE SUB {X}(BYVAL k AS LONG)"],
    "DECLARE LIB": ['DECLARE FUNCTION {X} LIB "kernel32.dll" ALIAS "GetTickCount" () AS DWORD'],
}
TYPE_KINDS = {
    "TYPE": ["TYPE {X}", "  a AS LONG", "END TYPE"],
    "UNION": ["UNION {X}", "  a AS LONG", "  b AS DOUBLE", "END UNION"],
    "TYPEDEF": ["TYPEDEF {X} AS LONG"],
}
ROUTINE_KINDS = {
    "LOCAL": "LOCAL {X} AS LONG",
    "STATIC": "STATIC {X} AS LONG",
    "DIM": "DIM {X} AS LONG",
    "GLOBAL": "GLOBAL {X} AS LONG",
    "CONST": "CONST {X} = 3",
    "REGISTER": "REGISTER {X} AS LONG",
    "THREADED": "THREADED {X} AS LONG",
}
# The word each kind's refusal names it by.
KIND_WORD = {"SUB": "SUB", "FUNCTION": "FUNCTION", "MACRO": "MACRO", "GLOBAL": "GLOBAL", "DECLARE": "DECLARE",
             "DECLARE LIB": "DECLARE", "TYPE": "TYPE", "UNION": "UNION", "TYPEDEF": "TYPEDEF", "LOCAL": "LOCAL",
             "STATIC": "STATIC", "DIM": "DIM", "CONST": "CONST", "REGISTER": "declaration",
             "THREADED": "declaration", "parameter": "parameter", "own FUNCTION": "FUNCTION", "field": "field",
             "label": "label"}
# Pairs the language keeps: a DECLARE beside the routine it announces, and
# DECLAREs of one routine.
KEPT_MODULE_PAIRS = {("DECLARE", "SUB"), ("SUB", "DECLARE"), ("DECLARE", "DECLARE"), ("DECLARE LIB", "DECLARE LIB")}


def module_use(kind, x):
    """A use of the module definition `kind` of name x in the runner, and the
    number it leaves in zzH<n>: it does what its definition says."""
    return {"SUB": (["%s 2" % x], 2), "FUNCTION": (["zzH{n} = zzH{n} + %s(4)" % x], 5), "MACRO": (["%s(2)" % x], 2),
            "GLOBAL": (["%s = 6" % x, "zzH{n} = zzH{n} + %s" % x], 6), "DECLARE": ([], 0),
            "DECLARE LIB": (["zzH{n} = zzH{n} + %s() * 0 + 1" % x], 1), "TYPE": (["LOCAL r AS %s" % x, "r.a = 7",
                                                                       "zzH{n} = zzH{n} + r.a"], 7),
            "UNION": (["LOCAL r AS %s" % x, "r.a = 8", "zzH{n} = zzH{n} + r.a"], 8),
            "TYPEDEF": (["LOCAL d AS %s" % x, "d = 9", "zzH{n} = zzH{n} + d"], 9)}[kind]


def pair_form(key, module_lines, runner_lines, defined_at, refused, first=None, expect=None, header=None):
    f = Form(key, "pairs")
    f.module = ["GLOBAL zzH{n} AS LONG"] + module_lines
    f.runner = runner_lines
    f.defined_at = defined_at
    f.refused_at = refused
    f.names_first = first
    f.header = header
    if expect is not None:
        f.value, f.expect, f.expect_value = "zzH{n}", str(expect), str(expect)
        f.runner = f.runner + [report_line(f, f.value)]
    return f


def pair_forms():
    """Every pair of definition kinds under one name in one scope, and the
    pairs of different spaces and scopes that stand side by side."""
    forms = []
    n = 0

    def name():
        nonlocal n
        n += 1
        return "Nm%d" % n

    def defined(kind_lines, x, offset):
        return [l.replace("{X}", x) for l in kind_lines], ("m", offset)

    module = dict(MODULE_KINDS)
    module.update(TYPE_KINDS)
    for first in module:
        for second in module:
            x = name()
            a, at_a = defined(module[first], x, 1)
            b, at_b = defined(module[second], x, 1 + len(a))
            same_space = (first in TYPE_KINDS) == (second in TYPE_KINDS)
            # A DECLARE SUB announcing a FUNCTION, or the reverse, is refused
            # by the DECLARE's own rule: the pairs here announce a SUB.
            if (first, second) in {("DECLARE", "FUNCTION"), ("FUNCTION", "DECLARE")}:
                continue
            key = "pair %s, %s" % (first, second)
            if not same_space or (first, second) in KEPT_MODULE_PAIRS:
                uses, expect = [], 0
                for kind in (first, second):
                    use, value = module_use(kind, x)
                    uses, expect = uses + use, expect + value
                lines = a + b
                if "DECLARE" in (first, second) and "SUB" not in (first, second):
                    # A DECLARE announces a SUB the program has.
                    lines += [l.replace("{X}", x) for l in MODULE_KINDS["SUB"]]
                    use, value = module_use("SUB", x)
                    uses, expect = uses + use, expect + value
                forms.append(pair_form(key, lines, uses, [], None, expect=expect))
            else:
                forms.append(pair_form(key, a + b, [], [at_a, at_b], at_b, (KIND_WORD[first], at_a)))
    # Fields of one record.
    for key, lines in (("pair field, field", ["TYPE Rec{n}", "  {X} AS LONG", "  {X} AS DOUBLE", "END TYPE"]),
                       ("pair field, UNION field", ["TYPE Rec{n}", "  {X} AS LONG", "  UNION", "    {X} AS DOUBLE",
                                                    "  END UNION", "END TYPE"]),
                       ("pair UNION field, UNION field", ["UNION Rec{n}", "  {X} AS LONG", "  {X} AS DOUBLE",
                                                          "END UNION"])):
        x = name()
        second = 3 if "UNION field" in key and key != "pair UNION field, UNION field" else 2
        a = [l.replace("{X}", x) for l in lines]
        forms.append(pair_form(key, a, [], [("m", 2), ("m", 1 + second)], ("m", 1 + second), ("field", ("m", 2))))
    # A routine's names: the FUNCTION's own, its parameters, its variables.
    first_kinds = ["own FUNCTION", "parameter"] + list(ROUTINE_KINDS)
    for first in first_kinds:
        for second in ["parameter"] + list(ROUTINE_KINDS):
            if second == "parameter" and first not in ("own FUNCTION", "parameter"):
                continue
            x = name()
            key = "pair %s, %s" % (first, second)
            params = [p for p in ("parameter",) if p in (first, second)]
            if first == second == "parameter":
                header = "FUNCTION zzF{n}(BYVAL %s AS LONG, BYVAL %s AS LONG) AS LONG" % (x, x)
            elif "parameter" in params:
                header = "FUNCTION zzF{n}(BYVAL %s AS LONG) AS LONG" % x
            else:
                header = "FUNCTION zzF{n}() AS LONG"
            if first == "own FUNCTION":
                header = header.replace("zzF{n}", x)
            body = []
            if first in ROUTINE_KINDS:
                body.append("  " + ROUTINE_KINDS[first].replace("{X}", x))
            if second in ROUTINE_KINDS:
                body.append("  " + ROUTINE_KINDS[second].replace("{X}", x))
            routine = [header] + body + ["END FUNCTION"]
            at_first = ("m", 1) if first in ("own FUNCTION", "parameter") else ("m", 2)
            at_second = ("m", 1) if second == "parameter" else ("m", 1 + len(body))
            forms.append(pair_form(key, routine, [], [at_first, at_second], at_second, (KIND_WORD[first], at_first)))
    # Two labels of one name in a routine.
    x = name()
    forms.append(pair_form("pair label, label", [], ["GOTO %s" % x, "%s:" % x, "%s:" % x], [("r", 1), ("r", 2)],
                           ("r", 2), ("label", ("r", 1))))
    # Different spaces of a routine: a label and a variable of one name.
    for kind in ROUTINE_KINDS:
        if kind == "THREADED":
            continue  # a THREADED variable of a routine that is no thread's: kept out of the run
        x = name()
        declared = ROUTINE_KINDS[kind].replace("{X}", x)
        value = "3" if kind == "CONST" else "4"
        uses = [declared] + ([] if kind == "CONST" else ["%s = 4" % x]) + \
            ["GOTO %s" % x, "zzH{n} = 100", "%s:" % x, "zzH{n} = zzH{n} + %s" % x]
        forms.append(pair_form("pair label, %s" % kind, [], uses, [], None, expect=int(value)))
    # A routine's variable named like a definition outside the routines: the
    # variable is the routine's own there (the definition keeps its meaning
    # elsewhere).
    for outer in ("SUB", "FUNCTION", "MACRO", "GLOBAL", "TYPE"):
        for inner in ("LOCAL", "STATIC", "DIM", "CONST"):
            x = name()
            a, _ = defined(module[outer], x, 1)
            declared = ROUTINE_KINDS[inner].replace("{X}", x)
            uses = [declared] + ([] if inner == "CONST" else ["%s = 4" % x]) + ["zzH{n} = zzH{n} + %s" % x]
            outer_use, outer_value = module_use(outer, x)
            forms.append(pair_form("scope %s, %s" % (outer, inner), a, uses, [], None,
                                   expect=(3 if inner == "CONST" else 4)))
    return forms


# ---------------------------------------------------------------------------
# Programs, probes, runs
# ---------------------------------------------------------------------------

def program_text(forms):
    """The program of the forms and, for each form, where its definitions
    stand: {index: ([line numbers], first line, last line)}. Its last line
    says "end" with the statement the forms report with."""
    lines = ["' Generated: one name, one meaning."]
    places = {}
    for f in forms:
        module, runner = f.lines(f.index)
        start_m = len(lines) + 1
        lines += module
        start_r = len(lines) + 1
        lines += runner
        where = []
        for side, offset in f.defined_at:
            where.append((start_m + offset) if side == "m" else (start_r + 1 + offset))
        places[f.index] = (where, start_m, len(lines))
    lines.append("FUNCTION PBMAIN() AS LONG")
    lines += ["  zzR%d" % f.index for f in forms]
    report = "STDOUT" if forms and forms[0].report == "STDOUT" else "PRINT"
    lines.append('  %s "end"' % report)
    lines.append("END FUNCTION")
    return "\n".join(lines) + "\n", places


def place(f, places, what):
    """The line of one of a form's definitions, given as ("m"|"r", offset)."""
    where, _, _ = places[f.index]
    return where[f.defined_at.index(what)]


def judge_refusal(f, places, line, message):
    """The problems of a refusal of form f at `line` with `message`."""
    where, _, _ = places[f.index]
    if f.refused_at is not None:
        want = place(f, places, f.refused_at)
        word, first = f.names_first
        first_line = place(f, places, first)
        problems = []
        if line != want:
            problems.append("%s: refused at line %d, not at its second definition (line %d): %s"
                            % (f.key, line, want, message))
        if word not in message or ("line %d" % first_line) not in message:
            problems.append("%s: the refusal does not name the %s of line %d: %s" % (f.key, word, first_line, message))
        return problems
    if not f.defined_at or line not in where:
        return ["%s: refused at line %d, not at its definition: %s" % (f.key, line, message)]
    if not message.endswith("'%s'" % f.name):
        return ["%s: the refusal does not name %s: %s" % (f.key, f.name, message)]
    return []


def listed_refused():
    """The keys of the forms the list says are refused."""
    if not os.path.exists(REFUSALS):
        return set()
    with open(REFUSALS) as f:
        return {line.split(": ", 1)[0] for line in f.read().split("\n") if line.strip()}


def probe(korvex, forms, work, name, expected):
    """Finds each form's refusal. A compile stops at the first refused
    definition, so the forms the list says are refused (`expected`) are
    each compiled alone, and the others together; any of those that is
    refused is found as below. Returns (problems)."""
    problems = []
    for f in forms:
        if f.key in expected:
            problems += probe_together(korvex, [f], work, name + "_alone")
    return problems + probe_together(korvex, [f for f in forms if f.key not in expected], work, name)


def probe_together(korvex, forms, work, name):
    """Compiles the forms' program, takes out the form refused and compiles
    the forms after it, until the rest builds: each refusal must be its
    form's one message. Returns (problems)."""
    problems = []
    rest = list(forms)
    while rest:
        text, places = program_text(rest)
        problem, found = compile_refusals(korvex, work, name, text)
        if problem:
            return problems + [problem]
        if not found:
            return problems
        line, message = found[0]
        owner = None
        for f in rest:
            _, start, end = places[f.index]
            if start <= line <= end:
                owner = f
                break
        if owner is None:
            return problems + ["%s: refusal outside every form at line %d: %s" % (name, line, message)]
        if len(found) > 1:
            problems.append("%s: more than one message: %s" % (owner.key, "; ".join(m for _, m in found)))
        judged = judge_refusal(owner, places, line, message)
        problems += judged
        # The list keeps what does not move when forms are added: no line
        # numbers, no numbered names.
        owner.refusal = re.sub(r"\bNm\d+\b", "X", re.sub(r"\bline \d+", "line #", message))
        # The routines are lowered in their order: a refusal of a definition
        # in the form's own routine zzR<n> leaves the forms before it built,
        # and they need no further probe. Any other leaves theirs unread (the
        # declaration scan stopped).
        at = rest.index(owner)
        in_runner = not judged and all(side == "r" for side, _ in owner.defined_at)
        rest = rest[at + 1:] if in_runner else rest[:at] + rest[at + 1:]
    return problems


def run_built(korvex, forms, levels, work, name):
    """Builds the forms no compile refused at every level, runs them and
    compares each form's report with what its definition says."""
    problems = []
    built = [f for f in forms if f.refusal is None]
    for f in forms:
        if f.refusal is None and f.refused_at is not None:
            problems.append("%s: built, but one name is defined twice in one scope" % f.key)
    built = [f for f in built if f.refused_at is None]
    if not built:
        return problems
    text, _ = program_text(built)
    with open(os.path.join(work, name + ".bas"), "w") as out:
        out.write(text)
    for level in levels:
        exe = os.path.join(work, "%s_O%s.exe" % (name, level))
        code, _, err = run([korvex, "-O" + level, "--verify-after-each-pass", name + ".bas", "-o", exe], work,
                           timeout=600)
        if code != 0:
            problems.append("%s -O%s: compile failed: %s" % (name, level, err.strip()[:1000]))
            continue
        code, out, _ = run_wine(exe, work, timeout=300)
        seen = {int(n): " ".join(v.split()) for n, v in re.findall(r"(\d+)\|([^;]*);", out)}
        for f in built:
            got = seen.get(f.index)
            if got is None:
                problems.append("%s -O%s: %s printed nothing (exit %d)" % (name, level, f.key, code))
                break
            if got != f.expect:
                problems.append("-O%s %s: gives %s, its definition says %s" % (level, f.key, got, f.expect))
        if "end" not in out:
            problems.append("%s -O%s: the program did not reach its end (exit %d)" % (name, level, code))
    return problems


def check_group(korvex, group, forms, levels, work_root, expected):
    work = os.path.join(work_root, group)
    os.makedirs(work, exist_ok=True)
    for i, f in enumerate(forms):
        f.index = i + 1
    problems = probe(korvex, forms, work, group + "_probe", expected)
    return problems + run_built(korvex, forms, levels, work, group)


def main():
    args = parse_options(__doc__, lambda ap: ap.add_argument("--only", default=None, choices=["pairs", "words"]))
    work = args.work or tempfile.mkdtemp(prefix="basic-names-")
    os.makedirs(work, exist_ok=True)
    forms = []
    if args.only in (None, "pairs"):
        forms += pair_forms()
    if args.only in (None, "words"):
        words = language_words()
        if len(words) < 400:
            raise SystemExit("only %d words read from the front end's tables" % len(words))
        forms += word_forms(words)
    groups = {}
    for f in forms:
        groups.setdefault(f.group, []).append(f)
    expected = listed_refused()
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(lambda g: check_group(args.korvex, g, groups[g], args.levels, work, expected),
                                sorted(groups)))
    problems = [p for r in results for p in r]
    refusals = ["%s: %s" % (f.key, f.refusal) for f in forms if f.refusal]
    if args.update and args.only:
        raise SystemExit("--update writes the whole list: leave out --only")
    kept = (lambda line: line.startswith("pair ") or line.startswith("scope ")) if args.only == "pairs" else \
        (lambda line: not (line.startswith("pair ") or line.startswith("scope "))) if args.only == "words" else \
        (lambda line: True)
    problems += check_refusal_list(REFUSALS, refusals, args.update, kept)
    for p in problems:
        print(p)
    print("%d forms, %d refused, %d problems (programs in %s)" % (len(forms), len(refusals), len(problems), work))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
