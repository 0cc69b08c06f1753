#!/usr/bin/env python3
"""Writes tests/e2e/basic/float_text_table.expected: what the program of the
same name must print, made with the host C library's snprintf ("%.15G" for a
DOUBLE, "%.7G" for the same value rounded to single precision; any NaN is
NAN, and a zero is 0 whatever its sign bit). The generator's constants, the count of random values and the texts
are read from the program itself.
Usage: tests/e2e/basic_float_text_expected.py"""
import ctypes
import pathlib
import re
import struct

here = pathlib.Path(__file__).resolve().parent
program = (here / "basic" / "float_text_table.bas").read_text()
libc = ctypes.CDLL("libc.so.6")


def g(value, digits):
    if value != value:
        return "NAN"
    if value == 0:
        return "0"
    out = ctypes.create_string_buffer(64)
    libc.snprintf(out, 64, b"%.*G", ctypes.c_int(digits), ctypes.c_double(value))
    return out.value.decode()


def line(label, value):
    single = ctypes.c_float(value).value  # C's conversion: round to nearest, overflow to infinity
    return f"{label} g15={g(value, 15)} g7={g(single, 7)}\r\n"


count = int(re.search(r"FOR i = 1 TO (\d+)", program).group(1))
multiplier, increment = map(int, re.search(r"x = x \* (\d+) \+ (\d+)", program).groups())
texts = [t for data in re.findall(r"^\s*DATA (.*)$", program, re.M) for t in re.findall(r'"([^"]*)"', data)]

lines = []
x = 1
for _ in range(count):
    x = (x * multiplier + increment) % (1 << 64)
    y = (x & 0x800FFFFFFFFFFFFF) | ((0x3C0 + ((x >> 52) & 0x7F)) << 52)
    low = x & 0xFFFFFFFF
    lines.append(line(f"bits {x:X}", struct.unpack("<d", struct.pack("<Q", x))[0]))
    lines.append(line(f"near {y:X}", struct.unpack("<d", struct.pack("<Q", y))[0]))
    lines.append(line(f"single {low:X}", struct.unpack("<f", struct.pack("<I", low))[0]))
for text in texts[: texts.index("END")]:
    lines.append(line(f"text {text}", float(text)))
(here / "basic" / "float_text_table.expected").write_bytes("".join(lines).encode())
