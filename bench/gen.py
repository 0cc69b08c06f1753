#!/usr/bin/env python3
"""Writes large synthetic source files for the compile-speed benchmark.

  gen.py c|b64|basic LINES OUT        plain functions of ordinary shape
  gen.py c --small LINES OUT          small functions of a few statements each
  gen.py c|b64|basic --branchy N OUT  one function of N `if` statements
  gen.py c --dead N OUT               one function of N updates of a value never read
  gen.py c --multiply N OUT           one block of N multiplications by a constant
  gen.py basic --routine N OUT        one routine of N lines updating a variable never read
  gen.py c|basic --labels N OUT       one routine of N labels, each with a statement and a
                                      jump forward or back to the first
  gen.py c --macro N OUT              a macro nested N deep that copies its argument 8 times
                                      (refused: its expansion is far beyond the bound)
  gen.py c --chain N OUT              N function-like macros, each calling the one before,
                                      and a call of the last (it expands to one token)
  gen.py c --scopes N OUT             one interpreter loop over a switch of N cases, each a
                                      block with its own array (the frame bench/frames.py reads)
  gen.py c --values N OUT             the same loop, each case passing and returning 16-byte
                                      structs by value, as a VM's tagged values travel
  gen.py c --calls N OUT              one recursive function of N calls, each passing a
                                      16-byte struct by value
  gen.py b64 --sum N OUT              one expression of N literal terms (1+1+...)
  gen.py b64 --sum-vars N OUT         one expression of N terms of a variable (x+x+...)

The plain functions use loops, ifs, switches (SELECT CASE in BASIC, if
chains in B64), structs and pointers, and call each other, so every stage
of the compiler sees the kind of code users write. The output depends only
on the arguments.
"""

import sys


def c_function(i):
    prev = f"f{i - 1}(p, n - 1, out)" if i > 0 else "n"
    return f"""int f{i}(struct node *p, int n, int *out) {{
  int s = {i % 17};
  int k;
  for (k = 0; k < n; k++) {{
    if (p->a > k) {{
      s += p->a * k + {i % 5};
    }} else {{
      s -= out[k & 7];
    }}
    p->c = p->c + s;
    if (!p->next) break;
    p = p->next;
  }}
  switch (s & 3) {{
    case 0: s += 7; break;
    case 1: s ^= n; break;
    case 2: s = {prev}; break;
    default: s = -s;
  }}
  while (n > 0) {{ out[n & 7] += s >> 1; n -= 3; }}
  return s + p->b;
}}

"""


def c_small_function(i):
    """One of four small shapes in turn: a field update, arithmetic under
    a test, a short loop, and a call of an earlier function."""
    kind = i % 4
    if kind == 0:
        return f"""void s{i}(struct node *p, int v) {{
  p->a = v + {i % 23};
  p->c += p->b;
}}

"""
    if kind == 1:
        return f"""int s{i}(int a, int b) {{
  int t = a * {i % 7 + 2} + b;
  if (t > {i % 101}) t -= b;
  return t ^ {i % 13};
}}

"""
    if kind == 2:
        return f"""long long s{i}(const int *v, int n) {{
  long long r = 0;
  int k;
  for (k = 0; k < n; k++) r += v[k] << {i % 3};
  return r;
}}

"""
    return f"""int s{i}(struct node *p) {{
  if (!p) return {i % 5};
  return s{i - 2}(p->a, p->b) + (int)s{i - 1}(&p->a, 2);
}}

"""


def c_prologue():
    return """struct node {
  int a;
  int b;
  long long c;
  struct node *next;
};

"""


def branchy(n, head, forms, tail):
    """One function of n ifs: head lines, then the three forms in turn (each
    formatted with i, i % 97, i % 13 + 1 and i % 8), then the tail."""
    lines = list(head)
    for i in range(n):
        lines.append(forms[i % 3].format(i=i, m97=i % 97, m13=i % 13 + 1, m8=i % 8))
    lines.extend(tail)
    return "".join(lines)


def c_branchy(n):
    return branchy(n, ["int branchy(int x, int *out) {\n", "  int r = 0;\n", "  int t = x;\n"],
                   ["  if (x == {i}) r += {m97};\n",
                    "  if (t > {i}) {{ r ^= t; t -= {m13}; }}\n",
                    "  if (r < {i}) out[{m8}] = r; else r -= 1;\n"],
                   ["  return r + t;\n}\n"])


def b64_function(i):
    prev = f"f{i - 1}(p, n - 1, out)" if i > 0 else "n"
    return f"""fn f{i}(p: *Node, n: i64, out: *i64): i64 {{
  let s: i64 = {i % 17};
  let k: i64 = 0;
  while k < n {{
    if p->a > k {{
      s += p->a * k + {i % 5};
    }} else {{
      s -= out[k % 8];
    }}
    p->c = p->c + s;
    if p->next == 0 {{ break; }}
    p = cast<*Node>(p->next);
    k += 1;
  }}
  let m: i64 = s % 4;
  if m == 0 {{ s += 7; }} else if m == 1 {{ s = s ^ n; }} else if m == 2 {{ s = {prev}; }} else {{ s = 0 - s; }}
  while n > 0 {{ out[n % 8] += s / 2; n -= 3; }}
  return s + p->b;
}}

"""


def b64_prologue():
    return "struct Node { a: i64; b: i64; c: i64; next: *i64; }\n\n"


def b64_branchy(n):
    return branchy(n, ["fn branchy(x: i64, out: *i64): i64 {\n", "  let r: i64 = 0;\n", "  let t: i64 = x;\n"],
                   ["  if x == {i} {{ r += {m97}; }}\n",
                    "  if t > {i} {{ r = r ^ t; t -= {m13}; }}\n",
                    "  if r < {i} {{ out[{m8}] = r; }} else {{ r -= 1; }}\n"],
                   ["  return r + t;\n}\n"])


def basic_function(i):
    prev = f"F{i - 1}(x + 1, n - 1)" if i > 0 else "n"
    return f"""FUNCTION F{i}(BYVAL x AS LONG, BYVAL n AS LONG) AS LONG
  LOCAL s AS LONG, k AS LONG
  DIM a(7) AS LONG
  a(x AND 7) = x
  s = {i % 17}
  FOR k = 0 TO n - 1
    IF a(k AND 7) > k THEN
      s = s + a(k AND 7) * k + {i % 5}
    ELSE
      s = s - a((k + 1) AND 7)
    END IF
    a(k AND 7) = a(k AND 7) + s
    IF s > 100000 THEN EXIT FOR
  NEXT
  SELECT CASE s AND 3
    CASE 0
      s = s + 7
    CASE 1
      s = s XOR n
    CASE 2
      s = {prev}
    CASE ELSE
      s = -s
  END SELECT
  DO WHILE n > 0
    a(n AND 7) = a(n AND 7) + (s AND 255)
    n = n - 3
  LOOP
  FUNCTION = s + a(0)
END FUNCTION

"""


def basic_branchy(n):
    return branchy(n, ["FUNCTION Branchy(BYVAL x AS LONG) AS LONG\n", "  LOCAL r AS LONG, t AS LONG\n", "  t = x\n"],
                   ["  IF x = {i} THEN r = r + {m97}\n",
                    "  IF t > {i} THEN r = r XOR t: t = t - {m13}\n",
                    "  IF r < {i} THEN t = t + 1 ELSE r = r - 1\n"],
                   ["  FUNCTION = r + t\nEND FUNCTION\n"])


def basic_main():
    return """FUNCTION PBMAIN() AS LONG
  FUNCTION = 0
END FUNCTION
"""


def c_dead(n):
    return "int dead(int a) {\n  int d = 0;\n" + "  d = d + 3 + a;\n" * n + "  return a;\n}\n"


def c_multiply(n):
    return "int chain(int a) {\n  int d = 0;\n" + "  d = d * 3 + a;\n" * n + "  return d;\n}\n"


def basic_routine(n):
    lines = ["FUNCTION PBMAIN() AS LONG\n", "  LOCAL d AS LONG, a AS LONG\n", "  a = 5\n"]
    lines += ["  d = d + 3 + a\n"] * n
    lines += ["  FUNCTION = a\nEND FUNCTION\n"]
    return "".join(lines)


def labels(n, head, step, tail):
    """One routine of n labels: head lines, then for each label the step
    (formatted with i, its target, i % 7 and i % 97), then the tail. The
    target is two or three labels on, or every fifth time the first."""
    lines = list(head)
    for i in range(n):
        target = f"L{min(i + 2 + i % 2, n - 1)}" if i % 5 else "L0"
        lines.append(step.format(i=i, target=target, m7=i % 7, m97=i % 97))
    lines.extend(tail)
    return "".join(lines)


def c_labels(n):
    return labels(n, ["int labels(int x) {\n", "  int r = 0;\n"],
                  "L{i}:\n  r += {m7};\n  if (r > x + {m97}) goto {target};\n", ["  return r;\n}\n"])


def basic_labels(n):
    return labels(n, ["FUNCTION PBMAIN() AS LONG\n", "  LOCAL r AS LONG, x AS LONG\n", "  x = 5\n"],
                  "L{i}:\n  r = r + {m7}\n  IF r > x + {m97} THEN GOTO {target}\n",
                  ["  FUNCTION = r\nEND FUNCTION\n"])


def c_macro(n):
    return ("#define F(x) x x x x x x x x\n#define G(x) " + "F(" * n + "x" + ")" * n + "\nG(a+)\n")


def c_chain(n):
    defines = ["#define A0(x) x\n"] + [f"#define A{i}(x) A{i - 1}(x)\n" for i in range(1, n)]
    return "".join(defines) + f"int main(void) {{ return A{n - 1}(0); }}\n"


# The main of the interpreter-loop shapes: execute() over 64 bytes of code.
VM_MAIN = """int main(void) {
  static struct vm vm;
  unsigned char code[64];
  for (int i = 0; i < 64; i++) code[i] = (unsigned char)(i * 37);
  return execute(&vm, code, 64) & 127;
}
"""


def c_scopes(n):
    """One interpreter loop of the shape of a bytecode VM's execute: a
    switch of n cases, each a block with its own char buf[24] and values
    kept across a call (more than the callee-saved registers hold, so some
    are spilled); a main runs it over a short program."""
    cases = []
    for i in range(n):
        cases.append(f"""      case {i}: {{
        char buf[24];
        int a = vm->stack[(vm->top + {i}) & 255], b = vm->stack[(vm->top + {3 * i + 1}) & 255];
        int c = a * {i % 7 + 2} - b, d = b ^ {i}, e = a + b + {i % 5}, f = c - d, g = e * 3, h = a - {i % 11};
        touch(buf, a ^ {i});
        acc += digest(buf) + a * {i % 13 + 1} - b + c + d + e + f + g + h;
        vm->stack[(vm->top + {i}) & 255] = acc;
        vm->top = (vm->top + c) & 255;
        break;
      }}
""")
    return f"""struct vm {{
  int stack[256];
  int top;
}};

static void touch(char *p, int v) {{
  for (int i = 0; i < 24; i++) p[i] = (char)(v + i * 7);
}}

static int digest(const char *p) {{
  int h = 0;
  for (int i = 0; i < 24; i++) h = h * 31 + p[i];
  return h;
}}

int execute(struct vm *vm, const unsigned char *code, int n) {{
  int pc = 0, acc = 0;
  for (;;) {{
    if (pc >= n) return acc;
    int op = code[pc++];
    switch (op % {n}) {{
{"".join(cases)}    }}
  }}
}}

""" + VM_MAIN


def c_values(n):
    """One interpreter loop over a switch of n cases in which values travel
    as a VM's tagged values do: a 16-byte struct passed by value (as the
    address of a copy the caller makes) and returned by value (through a
    result slot the caller gives), several calls in each case."""
    cases = []
    for i in range(n):
        cases.append(f"""      case {i}: {{
        value a = vm->stack[(vm->sp + {i}) & 255], b = vm->stack[(vm->sp + {3 * i + 1}) & 255];
        vm->stack[vm->sp & 255] = add(vm, a, b);
        drop(vm, a);
        if (truthy(b)) drop(vm, make_int({i}));
        vm->stack[(vm->sp + 7) & 255] = combine(vm, b, make_int(vm->acc & {i % 31 + 1}));
        vm->sp = (vm->sp + 1) & 255;
        break;
      }}
""")
    return f"""typedef struct {{
  union {{ long long i; double d; void *p; }} u;
  long long tag;
}} value;

struct vm {{
  value stack[256];
  int sp;
  long long acc;
}};

static value make_int(long long i) {{
  value v;
  v.u.i = i;
  v.tag = 1;
  return v;
}}

static void drop(struct vm *vm, value v) {{ vm->acc += v.u.i ^ v.tag; }}

static int truthy(value v) {{ return (v.u.i & 1) != 0; }}

static value add(struct vm *vm, value a, value b) {{
  vm->acc ^= a.tag;
  return make_int(a.u.i + b.u.i);
}}

static value combine(struct vm *vm, value a, value b) {{
  value r = a;
  r.u.i = a.u.i * 3 - b.u.i + vm->acc;
  return r;
}}

int execute(struct vm *vm, const unsigned char *code, int n) {{
  int pc = 0;
  for (;;) {{
    if (pc >= n) return (int)vm->acc;
    switch (code[pc++] % {n}) {{
{"".join(cases)}    }}
  }}
}}

""" + VM_MAIN


def c_calls(n):
    """One recursive function of n calls, each passing a 16-byte struct by
    value (as the address of a copy the caller makes)."""
    calls = "".join("  use(v);\n" for _ in range(n))
    return f"""typedef struct {{ long long a, b; }} pair;

static long long total;

static void use(pair v) {{ total += v.a + v.b; }}

long long execute(int depth, pair v) {{
  if (depth == 0) return total;
{calls}  v.a += 1;
  return execute(depth - 1, v);
}}

int main(void) {{
  pair p = {{1, 2}};
  return (int)(execute(10, p) & 127);
}}
"""


def b64_sum(n):
    return "fn main(): i64 {\n  return " + "+".join(["1"] * n) + ";\n}\n"


def b64_sum_vars(n):
    return "fn main(): i64 {\n  let x: i64 = 1;\n  return " + "+".join(["x"] * n) + ";\n}\n"


# Single-function shapes: (language, option) -> writer of N units.
SHAPES = {
    ("c", "--dead"): c_dead,
    ("c", "--multiply"): c_multiply,
    ("c", "--labels"): c_labels,
    ("basic", "--labels"): basic_labels,
    ("basic", "--routine"): basic_routine,
    ("c", "--macro"): c_macro,
    ("c", "--chain"): c_chain,
    ("c", "--scopes"): c_scopes,
    ("c", "--values"): c_values,
    ("c", "--calls"): c_calls,
    ("b64", "--sum"): b64_sum,
    ("b64", "--sum-vars"): b64_sum_vars,
}

LANGS = {
    "c": (c_prologue, c_function, c_branchy, lambda: ""),
    "b64": (b64_prologue, b64_function, b64_branchy, lambda: ""),
    "basic": (lambda: "", basic_function, basic_branchy, basic_main),
}


def small_functions(target):
    parts = [c_prologue()]
    lines = parts[0].count("\n")
    i = 0
    while lines < target:
        body = c_small_function(i)
        parts.append(body)
        lines += body.count("\n")
        i += 1
    return "".join(parts)


def main(argv):
    if len(argv) not in (4, 5) or argv[1] not in LANGS:
        sys.stderr.write(__doc__)
        return 2
    prologue, function, branchy, epilogue = LANGS[argv[1]]
    if (argv[1], argv[2]) in SHAPES and len(argv) == 5:
        text = SHAPES[(argv[1], argv[2])](int(argv[3]))
        out = argv[4]
    elif argv[1] == "c" and argv[2] == "--small" and len(argv) == 5:
        text = small_functions(int(argv[3]))
        out = argv[4]
    elif argv[2] == "--branchy":
        text = prologue() + branchy(int(argv[3])) + epilogue()
        out = argv[4]
    else:
        target = int(argv[2])
        out = argv[3]
        parts = [prologue()]
        lines = parts[0].count("\n")
        i = 0
        while lines < target:
            body = function(i)
            parts.append(body)
            lines += body.count("\n")
            i += 1
        parts.append(epilogue())
        text = "".join(parts)
    with open(out, "w", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
