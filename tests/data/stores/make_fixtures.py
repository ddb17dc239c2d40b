#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the damaged store fixtures of this folder. Run it from anywhere; the files it
writes are committed, so tests never depend on it."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
MACRO_SIZE = 3096
PROFILE_SIZE = 101540
HEADER_SIZE = 507704


def macro(name_units, count, steps=(), loop=0):
    """One macro record: name as a list of UTF-16 units (no NUL added), count, steps."""
    b = bytearray(MACRO_SIZE)
    for i, u in enumerate(name_units[:24]):
        struct.pack_into("<H", b, 2 * i, u)
    struct.pack_into("<ii", b, 48, loop, count)
    for i, (code, kind, delay, x, y) in enumerate(steps[:190]):
        struct.pack_into("<BBBBHHii", b, 56 + 16 * i, 0, code, kind, 0, delay, 0, x, y)
    return bytes(b)


def units(text):
    return [ord(c) for c in text]


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# Two whole macros, then a third cut after its name and loop count.
whole = macro(units("First"), 2, [(0x04, 1, 50, 0, 0), (0x04, 2, 50, 0, 0)])
second = macro(units("Second"), 1, [(0xF6, 0, 10, 5, -5)])
third = macro(units("Cut"), 3, [(0x05, 1, 20, 0, 0)])
write("macro_cut_short.data", whole + second + third[:52])

# Counts beyond 190 and below zero, and a name that fills all 24 units with no NUL.
write("macro_bad_counts.data",
      macro(units("Huge"), 100000, [(0x06, 1, 1, 0, 0)] * 190)
      + macro(units("Negative"), -7)
      + macro(units("ABCDEFGHIJKLMNOPQRSTUVWX"), 190))

# A .macro file whose count is 191 and whose name has no terminator.
write("bad_count.macro", macro(units("abcdefghijklmnopqrstuvwx"), 191))

# A .macro file cut short in its steps.
write("short.macro", macro(units("Short"), 5, [(0x07, 1, 1, 0, 0)] * 5)[:100])


def profile(name, macro_slot=None):
    b = bytearray(PROFILE_SIZE)
    for i, c in enumerate(name[:100]):
        struct.pack_into("<H", b, 2 * i, ord(c))
    if macro_slot is not None:
        slot, mname, count = macro_slot
        at = 2468 + 4128 * slot
        b[at + 1] = 17
        for i, u in enumerate(units(mname)[:24]):
            struct.pack_into("<H", b, at + 16 + 2 * i, u)
        struct.pack_into("<iH", b, at + 64, 3, count & 0xFFFF)
        struct.pack_into("<i", b, at + 1072, 99)
        for i in range(min(count, 190)):
            struct.pack_into("<BBBBHHii", b, at + 1088 + 16 * i, 0, 0x04, 1 + (i % 2), 0, 30, 0, 0, 0)
    return bytes(b)


header = bytearray(HEADER_SIZE)
struct.pack_into("<i", header, 0, 1)
header[4] = 0x5A  # a reserved byte that must survive a load and a save
# A store of two whole records followed by 1000 bytes of a third.
write("pro_partial_record.data", bytes(header) + profile("One") + profile("Two") + profile("Three")[:1000])
# A store cut inside its header.
write("pro_short_header.data", bytes(header[:4000]))
# A profile file whose macro button claims 60000 steps and whose name has no terminator.
write("bad_count.pro", profile("N" * 100, (2, "LongMacroNameWithoutEndX", 60000)))
