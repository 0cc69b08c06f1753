#!/usr/bin/env python3
"""Random pairs of C declarations of one function, a declaration and a
definition, compiled by korvex and by mingw gcc: korvex must refuse exactly
the pairs gcc refuses, at the line gcc names first, and a program made of
the pairs both accept must print what gcc's build of it prints.

  c_declaration_pairs.py [--korvex K] [--work DIR] [--levels 0,2] [--jobs J]
                         [--count N] [--seed S]

Each pair declares f<k> twice, as a prototype and then its definition or the
other way round; the second either spells the first's type otherwise (a
typedef, a qualifier on a parameter, an array parameter for a pointer, an
enumeration for its integer type, an empty list for promoted parameters) or
changes it (its result, a parameter, their count, the ellipsis). Results may
be pointers to functions and to arrays (int (*f(void))(int), int
(*f(void))[4]), a prototype may be written through a typedef of a function
type (FT f;), and each declaration may carry a storage class, so that the
pairs meet the linkage rules (static after non-static). Some name an
enumeration declared before its list, whose list comes between the two
declarations (or after both), or a struct whose tag a parameter list names
before the struct is declared (its own tag then, prototype scope). A caller
between the two declarations calls through the first one. Some pairs
declare an object x<k> twice instead, with storage classes and at most one
initializer, its type qualified at its own level or below (const, volatile,
restrict), read before and after the second declaration. Each pair is compiled alone by both compilers (gcc
with -std=gnu17 and the errors gcc 14 makes of the warnings of the mingw
gcc installed here: incompatible pointer types, int conversion, implicit
declarations and int); the pairs both accept make one program, built by
korvex at each level of --levels and by gcc -O1, run under wine, whose
lines must agree. A definition K&R-style with an identifier list is not
generated: korvex refuses it as not supported (README). The files stay in
the work folder (default: a temporary one). WINEPREFIX defaults to the build
tree's prefix.
"""

import os
import random
import re
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "fuzz"))
from differential import output_agrees_with_gcc, run  # noqa: E402
from basic_checks import parse_options  # noqa: E402

GCC = "x86_64-w64-mingw32-gcc"
GCC_ERRORS = ["-std=gnu17", "-Werror=incompatible-pointer-types", "-Werror=int-conversion",
              "-Werror=implicit-function-declaration", "-Werror=implicit-int"]

PRELUDE = r"""typedef int I;
typedef unsigned U;
typedef long L;
typedef double D;
typedef int *IP;
typedef const int CI;
typedef int (*FN)(int);
static int gi[4] = {11, 22, 33, 44};
static long gl = 55;
static int *gip = &gi[3];
static unsigned gu = 66;
static char gc[2] = {7, 0};
static signed char gsc[2] = {8, 0};
static unsigned char guc[2] = {9, 0};
typedef int (*A4P)[4];
typedef int FT_i(int);
typedef int (*FT_pick(int))(int);
typedef int (*FT_rows(long))[4];
typedef void FT_v(int, double);
typedef long FT_var(int, ...);
static int ga4[4] = {1, 2, 3, 4};
static int ga5[5] = {5, 6, 7, 8, 9};
static long long sink;
static long long tmpv;
static int h_int(int x) { return 3 * x + 1; }
static int h_long(long x) { return 5 * (int)x + 2; }
static int h_var(int x, ...) { return 7 * x + 3; }
"""

# A type by category: 'int' (integers and enumerations), 'real', 'ptr'
# (pointing at an int of gi or a character), 'fn' (a function pointer),
# 'void'. `decl` puts a name into its spelling.
class Ty:
    def __init__(self, cat, spelled, decl=None, arg=None, read=None):
        self.cat, self.spelled = cat, spelled
        self.decl = decl or (lambda name, s=spelled: "%s %s" % (s, name))
        self.arg = arg    # an argument of the type
        self.read = read  # the value of a parameter `a` of the type, as long long


def integer(spelled, values=(-7, 0, 3, 200, 70000)):
    return Ty("int", spelled, arg=lambda r, s=spelled, v=values: "(%s)%d" % (s, r.choice(v)),
              read=lambda a: "(long long)%s" % a)


def real(spelled):
    return Ty("real", spelled, arg=lambda r, s=spelled: "(%s)%d.5" % (s, r.randint(-9, 9)),
              read=lambda a: "(long long)(%s * 4)" % a)


def int_pointer(spelled, decl=None, arg="&gi[2]", read="(long long)*%s"):
    return Ty("ptr", spelled, decl=decl, arg=lambda r, a=arg: a, read=lambda a, f=read: f % a)


def array(element, length):
    return int_pointer("%s[%s]" % (element, length), decl=lambda n, e=element, k=length: "%s %s[%s]" % (e, n, k),
                       read="(long long)%s[0]")


def function_pointer(spelled, params, helper, call):
    return Ty("fn", spelled, decl=lambda n, p=params: "int (*%s)(%s)" % (n, p), arg=lambda r, h=helper: h,
              read=lambda a, c=call: "(long long)%s(%s)" % (a, c))


def array_pointer(spelled, length, decl=True):
    return Ty("aptr", spelled, decl=(lambda n, k=length: "int (*%s)[%s]" % (n, k)) if decl else None,
              arg=lambda r, k=length: "&ga5" if k == "5" else "&ga4", read=lambda a: "(long long)(*%s)[1]" % a)


def structure(k):
    return Ty("ptr", "struct T%d *" % k, arg=lambda r: "&gs%d" % k, read=lambda a: "(long long)%s->n" % a)


def enumeration(k, unsigned):
    name = "enum E%s%d" % ("u" if unsigned else "s", k)
    first = "E%s%d_0" % ("u" if unsigned else "s", k)
    second = "E%s%d_1" % ("u" if unsigned else "s", k)
    return Ty("int", name, arg=lambda r: r.choice([first, second]), read=lambda a: "(long long)%s" % a)


def enumeration_list(k, unsigned):
    if unsigned:
        return "enum Eu%d { Eu%d_0, Eu%d_1 = 0x80000000u };" % (k, k, k)
    return "enum Es%d { Es%d_0 = -1, Es%d_1 = 1000 };" % (k, k, k)


INTEGERS = {s: integer(s) for s in ["int", "signed", "signed int", "unsigned", "unsigned int", "long", "long int",
                                    "unsigned long", "long long", "unsigned long long", "short", "unsigned short",
                                    "char", "signed char", "unsigned char", "I", "U", "L"]}
INTEGERS["_Bool"] = integer("_Bool", values=(0, 1))
INTEGERS["const int"] = integer("const int")
INTEGERS["CI"] = integer("CI")
REALS = {s: real(s) for s in ["float", "double", "long double", "D"]}
POINTERS = {
    "int *": int_pointer("int *"), "IP": int_pointer("IP"), "const int *": int_pointer("const int *"),
    "CI *": int_pointer("CI *"), "int *const": int_pointer("int *const"), "long *": int_pointer("long *", arg="&gl"),
    "unsigned *": int_pointer("unsigned *", arg="&gu"), "void *": int_pointer("void *", read="(long long)*(int *)%s"),
    "char *": int_pointer("char *", arg="gc", read="(long long)%s[0]"),
    "signed char *": int_pointer("signed char *", arg="gsc", read="(long long)%s[0]"),
    "unsigned char *": int_pointer("unsigned char *", arg="guc", read="(long long)%s[0]"),
    "int[3]": array("int", 3), "int[]": array("int", ""), "const int[4]": array("const int", 4),
}
FUNCTIONS = {
    "int (*)(int)": function_pointer("int (*)(int)", "int", "h_int", "3"),
    "FN": Ty("fn", "FN", arg=lambda r: "h_int", read=lambda a: "(long long)%s(3)" % a),
    "int (*)(long)": function_pointer("int (*)(long)", "long", "h_long", "3L"),
    "int (*)()": function_pointer("int (*)()", "", "h_int", "3"),
    "int (*)(int, ...)": function_pointer("int (*)(int, ...)", "int, ...", "h_var", "3, 4"),
}
ARRAY_POINTERS = {"int (*)[4]": array_pointer("int (*)[4]", "4"), "int (*)[]": array_pointer("int (*)[]", ""),
                  "int (*)[5]": array_pointer("int (*)[5]", "5"), "A4P": array_pointer("A4P", "4", decl=False)}
VOID = Ty("void", "void", arg=None, read=None)
ALL = {**INTEGERS, **REALS, **POINTERS, **FUNCTIONS, **ARRAY_POINTERS}
# Typedefs of function types (PRELUDE): result, parameters, ellipsis.
FUNCTION_TYPEDEFS = {"FT_i": ("int", ["int"], False), "FT_pick": ("int (*)(int)", ["int"], False),
                     "FT_rows": ("A4P", ["long"], False), "FT_v": ("void", ["int", "double"], False),
                     "FT_var": ("long", ["int"], True)}
STORAGE = ["", "", "", "extern", "static"]

# Spellings of one type: a pair that trades one for another agrees.
SAME = [["int", "signed", "signed int", "I"], ["unsigned", "unsigned int", "U", "Eu"], ["long", "long int", "L"],
        ["int", "Es", "const int", "CI"], ["double", "D"], ["int *", "IP", "int[3]", "int[]", "int *const"],
        ["const int *", "CI *", "const int[4]"], ["int (*)(int)", "FN", "int (*)()"],
        ["int (*)[4]", "A4P", "int (*)[]"]]
RESULTS = [s for s in list(INTEGERS) + list(REALS) + ["int *", "IP", "const int *", "void *", "char *", "long *"] +
           list(FUNCTIONS) + list(ARRAY_POINTERS)]
PARAMS = list(ALL)


class Case:
    """One pair: its two declarations' types and how the text lays them out."""

    def __init__(self, k, r):
        self.k = k
        self.enums = {"Eu": enumeration(k, True), "Es": enumeration(k, False), "St": structure(k)}
        n = r.choice([0, 1, 1, 2, 2, 3])
        self.first = dict(result=r.choice(RESULTS + ["void", "Eu", "Es"]),
                          params=[r.choice(PARAMS + ["Eu", "Es"]) for _ in range(n)],
                          variadic=n > 0 and r.random() < 0.1, listed=r.random() > 0.1, storage=r.choice(STORAGE))
        if r.random() < 0.3:  # a pair about an enumeration or a struct: its result or a parameter
            slot = r.randrange(n + 1)
            if slot == n:
                self.first["result"] = r.choice(["Eu", "Es", "St"])
            else:
                self.first["params"][slot] = r.choice(["Eu", "Es", "St", "St"])
        if r.random() < 0.15:  # a prototype through a typedef of its function type
            name = r.choice(sorted(FUNCTION_TYPEDEFS))
            result, params, variadic = FUNCTION_TYPEDEFS[name]
            self.first.update(result=result, params=list(params), variadic=variadic, listed=True, typedef=name)
        self.second = self.changed(r, self.first) if r.random() < 0.45 else self.respelled(r, self.first)
        self.second["storage"] = r.choice(STORAGE) if r.random() < 0.4 else self.first["storage"]
        # gcc leaves a static function defined without parameters (f()
        # {...}) unchecked against a prototype's count, which korvex checks
        # as C11 6.7.6.3p15 asks: such pairs are not generated.
        if "static" in (self.first["storage"], self.second["storage"]) and not self.second["listed"]:
            self.first["storage"] = self.second["storage"] = ""
        self.definition_first = r.random() < 0.25
        # An enumeration named before its list: the list between the two
        # declarations, or (rarely) after both. A struct's declaration
        # between them leaves the tag of a parameter list its own; after
        # both, the definition could not read its member.
        self.enum_place = r.choice(["before", "between", "between", "after"] if r.random() < 0.5 else ["before"])
        if "St" in self.uses_enum() and (self.enum_place == "after" or self.definition_first):
            self.enum_place = "before"

    def type_of(self, name):
        if name == "void":
            return VOID
        return self.enums[name] if name in self.enums else ALL[name]

    def respelled(self, r, d):
        out = dict(d, params=list(d["params"]))
        slots = ["result"] + list(range(len(out["params"])))
        for slot in r.sample(slots, min(len(slots), 2)):
            name = out["result"] if slot == "result" else out["params"][slot]
            alike = [s for group in SAME if name in group for s in group if s != name]
            if slot == "result":
                alike = [s for s in alike if s in RESULTS or s in self.enums]
            if alike:
                if slot == "result":
                    out["result"] = r.choice(alike)
                else:
                    out["params"][slot] = r.choice(alike)
        # An empty list stands for parameters the promotions leave alone.
        if d["listed"] and not d["variadic"] and r.random() < 0.15:
            out["listed"] = False
        elif not d["listed"]:
            out["listed"] = True
        return out

    def changed(self, r, d):
        out = dict(d, params=list(d["params"]))
        what = r.randrange(5)
        if what == 0:
            out["result"] = r.choice(RESULTS + ["void", "Eu", "Es"])
        elif what == 1 and out["params"]:
            out["params"][r.randrange(len(out["params"]))] = r.choice(PARAMS + ["Eu", "Es"])
        elif what == 2 and out["params"]:
            out["params"].pop(r.randrange(len(out["params"])))
            out["variadic"] = out["variadic"] and bool(out["params"])
        elif what == 3:
            out["params"].append(r.choice(PARAMS))
        else:
            out["variadic"] = bool(out["params"]) and not out["variadic"]
        return out

    def uses_enum(self):
        names = [self.first["result"], self.second["result"]] + self.first["params"] + self.second["params"]
        return [e for e in ("Eu", "Es", "St") if e in names]

    def type_list(self, e):
        if e == "St":
            return "struct T%d { int n; };\nstatic struct T%d gs%d = {%d};" % (self.k, self.k, self.k, self.k)
        return enumeration_list(self.k, e == "Eu")

    def type_forward(self, e):
        return "" if e == "St" else "enum %s%d;" % (e, self.k)

    def declarator(self, d, defining):
        """The declaration's text up to its ';' or body. A prototype leaves
        every other parameter unnamed."""
        params = [self.type_of(p).decl("" if not defining and i % 2 else "a%d" % i).rstrip()
                  for i, p in enumerate(d["params"])]
        if d["variadic"]:
            params.append("...")
        text = "" if not d["listed"] else ", ".join(params) if params else "void"
        storage = d.get("storage", "")
        storage = storage + " " if storage else ""
        if not defining and d.get("typedef"):
            return "%s%s f%d" % (storage, d["typedef"], self.k)
        return storage + self.type_of(d["result"]).decl("f%d(%s)" % (self.k, text))

    def body(self, d):
        parts = ["%d" % self.k] + [self.type_of(p).read("a%d" % i) for i, p in enumerate(d["params"])
                                   if d["listed"]]
        total = " + ".join(parts)
        result = self.type_of(d["result"])
        if result.cat == "void":
            return "{ sink = %s; }" % total
        named = [e for e in (self.first["result"], self.second["result"]) if e in ("Eu", "Es")]
        if named and result.cat == "int":
            # An enumeration's greatest enumerator tells an unsigned
            # enumeration's result from an int's.
            return "{ return (%s)(%s + %s%d_1); }" % (result.spelled, total, named[0], self.k)
        if result.cat == "int":
            return "{ return (%s)(%s); }" % (result.spelled, total)
        if result.cat == "real":
            return "{ return (%s)(%s) / 4; }" % (result.spelled, total)
        if result.cat in ("fn", "aptr"):
            return "{ sink = %s; return %s; }" % (total, result.arg(random.Random(self.k)))
        return "{ return (%s)(void *)&gi[(%s) & 3]; }" % (result.spelled, total)

    def value(self, d, call):
        cat = self.type_of(d["result"]).cat
        if cat == "void":
            return "(%s, sink)" % call
        if cat == "int":
            return "(long long)%s" % call
        if cat == "real":
            return "(long long)(%s * 4)" % call
        if cat in ("fn", "aptr"):
            # What the result points at, then what the parameters summed.
            return "(tmpv = %s, tmpv * 1000 + sink)" % self.type_of(d["result"]).read(call)
        return "(long long)*(const int *)(const void *)%s" % call

    def call(self, r, d):
        args = [self.type_of(p).arg(r) for p in d["params"]] if d["listed"] else []
        if d["variadic"]:
            args.append("5")
        return "f%d(%s)" % (self.k, ", ".join(args))

    def text(self, r):
        """The pair's lines, and the value lines main prints."""
        k = self.k
        lines = ["/* pair %d */" % k]
        enums = self.uses_enum()
        lists = [self.type_list(e) for e in enums]
        if self.enum_place == "before":
            lines += lists
        else:
            lines += [self.type_forward(e) for e in enums if self.type_forward(e)]
        first, second = (self.second, self.first) if self.definition_first else (self.first, self.second)
        definition = self.second
        lines.append(self.declarator(first, self.definition_first) + (" " + self.body(first) if self.definition_first
                                                                       else ";"))
        if self.enum_place == "between":
            lines += lists
        call = self.call(r, definition if definition["listed"] else self.first)
        lines.append("static long long early%d(void) { return %s; }" % (k, self.value(first, call)))
        lines.append(self.declarator(second, not self.definition_first) +
                     (";" if self.definition_first else " " + self.body(second)))
        if self.enum_place == "after":
            lines += lists
        shown = 'printf("pair %d early=%%lld late=%%lld\\n", early%d(), %s);' % (k, k, self.value(second, call))
        return lines, shown


# The types an object pair gives x<k>, and the spellings that agree.
OBJECT_TYPES = ["int", "long", "unsigned", "short", "long long", "double", "float", "const int", "I", "L", "D",
                "int *", "IP", "const int *", "long *", "volatile int", "const volatile int", "int *const",
                "int *restrict", "const int *const", "int **", "int *const *", "int *restrict *", "IP *"]
OBJECT_SAME = [["int", "I", "signed int"], ["long", "L"], ["double", "D"], ["int *", "IP"], ["int **", "IP *"],
               ["int *const", "IP const"], ["const int", "CI"]]


class ObjectCase:
    """A pair of declarations of one object x<k>: each with a storage class
    or none, one of them possibly with an initializer, the second of the
    same type spelt otherwise or of another type."""

    def __init__(self, k, r):
        self.k = k
        self.first_type = r.choice(OBJECT_TYPES)
        alike = [t for group in OBJECT_SAME if self.first_type in group for t in group]
        self.second_type = (r.choice(alike) if alike and r.random() < 0.5 else self.first_type) \
            if r.random() < 0.7 else r.choice(OBJECT_TYPES)
        self.storage = [r.choice(["", "", "extern", "static"]) for _ in range(2)]
        if self.storage == ["extern", "extern"]:
            self.storage[1] = ""  # one of them defines the object
        # At most one initializer, never on an extern declaration.
        self.init = r.choice([None, 0, 1, 1])
        if self.init is not None and self.storage[self.init] == "extern":
            self.init = None

    def declaration(self, i):
        spelled = self.first_type if i == 0 else self.second_type
        storage = self.storage[i] + " " if self.storage[i] else ""
        value = ""
        if self.init == i:
            value = (" = &gip" if self.levels(spelled) == 2 else " = &gl" if spelled == "long *" else
                     " = &gi[1]" if self.levels(spelled) else " = %d" % (self.k + 3))
        return "%s%s%sx%d%s;" % (storage, spelled, "" if spelled.endswith("*") else " ", self.k, value)

    @staticmethod
    def levels(spelled):
        """How many pointers the type's spelling holds."""
        return spelled.count("*") + spelled.count("IP")

    def read(self, i):
        spelled = self.first_type if i == 0 else self.second_type
        if self.levels(spelled) == 2:
            return "(x%d ? (long long)**(int *const *)x%d : -1)" % (self.k, self.k)
        if self.levels(spelled):
            return "(x%d ? (long long)*(const int *)x%d : -1)" % (self.k, self.k)
        return "(long long)(x%d * 2)" % self.k

    def text(self, r):
        k = self.k
        lines = ["/* object %d */" % k, self.declaration(0),
                 "static long long early%d(void) { return %s; }" % (k, self.read(0)), self.declaration(1)]
        shown = 'printf("object %d early=%%lld late=%%lld\\n", early%d(), %s);' % (k, k, self.read(1))
        return lines, shown


ERROR = re.compile(r"^[^:\n]*\.c:(\d+):\d+: error:", re.M)


def korvex_verdict(args, work, k, source):
    """The line of korvex's error in pair k's own file (None when it builds),
    or a problem text."""
    path = os.path.join(work, "pair%d.c" % k)
    with open(path, "w") as f:
        f.write(source)
    code, _, err = run([args.korvex, "-c", path, "-o", os.path.join(work, "pair%d.obj" % k)], work, timeout=120)
    lines = [int(m) for m in ERROR.findall(err)]
    if code == 0:
        return None, None
    if code != 1 or not lines:
        return None, "korvex ended with %d: %s" % (code, err.strip()[:500])
    return lines[0], None


def gcc_verdicts(work, base, sources):
    """gcc reads every pair in one file (the pairs share no name, and it goes
    on after an error): the line of each pair's first error in the pair's
    own file, None where it has none."""
    with open(os.path.join(work, "all_pairs.c"), "w") as f:
        f.write(PRELUDE + "".join(sources))
    _, _, err = run([GCC] + GCC_ERRORS + ["-fsyntax-only", "-fmax-errors=0", "all_pairs.c"], work, timeout=300)
    starts, at = [], base + 1
    for text in sources:
        starts.append(at)
        at += text.count("\n")
    first = [None] * len(sources)
    for line in (int(m) for m in ERROR.findall(err)):
        k = max(i for i, s in enumerate(starts) if s <= line) if line >= base + 1 else None
        if k is None:
            return None, "gcc refuses the prelude: " + err[:2000]
        if first[k] is None:
            first[k] = line - starts[k] + base + 1
    return first, None


def check(args, work):
    r = random.Random(args.seed)
    cases = [ObjectCase(k, r) if k % 6 == 5 else Case(k, r) for k in range(args.count)]
    texts = [c.text(r) for c in cases]
    base = PRELUDE.count("\n")
    pairs = ["\n".join(lines) + "\n" for lines, _ in texts]
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        korvex = list(pool.map(lambda k: korvex_verdict(args, work, k, PRELUDE + pairs[k]), range(len(cases))))
    gcc, fault = gcc_verdicts(work, base, pairs)
    if fault:
        return [fault]
    problems = []
    for k, ((kline, kfault), gline) in enumerate(zip(korvex, gcc)):
        if kfault:
            problems.append("pair %d: %s" % (k, kfault))
        elif kline != gline:
            problems.append("pair %d: korvex %s, gcc %s (pair%d.c)" % (
                k, "builds" if kline is None else "refuses at line %d" % kline,
                "builds" if gline is None else "refuses at line %d" % gline, k))
    accepted = [k for k in range(len(cases)) if korvex[k] == (None, None) and gcc[k] is None]
    print("%d pairs: %d built by both, %d refused by both at one line, %d problems" %
          (len(cases), len(accepted), len(cases) - len(accepted) - len(problems), len(problems)), flush=True)
    program = "int printf(const char *, ...);\n" + PRELUDE + "".join(pairs[k] for k in accepted)
    program += "int main(void) {\n" + "".join("  %s\n" % texts[k][1] for k in accepted) + "  return 0;\n}\n"
    with open(os.path.join(work, "pairs.c"), "w") as f:
        f.write(program)
    return problems + output_agrees_with_gcc(GCC, args.korvex, args.levels, work, "pairs")


def own_options(ap):
    ap.add_argument("--count", type=int, default=160, help="declaration pairs")
    ap.add_argument("--seed", type=int, default=1)


def main():
    args = parse_options(__doc__, own_options)
    if args.work:
        os.makedirs(args.work, exist_ok=True)
        problems = check(args, args.work)
    else:
        with tempfile.TemporaryDirectory() as work:
            problems = check(args, work)
    for p in problems:
        print(p)
    print("declaration pairs: %d problems" % len(problems) if problems else "declaration pairs agree")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
