#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the seed corpora of the fuzz targets (tests/fuzz), one folder per target: a few
ordinary inputs and the extreme values of every number the parsers read (INT_MIN, INT_MAX,
-1 and each field's maximum + 1). Run it from anywhere; the files it writes are committed, so
the tests never depend on it. Inputs that a fuzzing run found worth keeping are added to the
folders by hand and are not rewritten here."""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
PROFILE_SIZE = 101540
MACRO_SIZE = 3096
SLOT_SIZE = 4128
BUTTONS = 2468
INT_MIN, INT_MAX = -(2 ** 31), 2 ** 31 - 1
# The int fields from the sensor options to the debounce, and the colours after them.
RECORD_INTS = range(2224, 2400, 4)
# Slot fields: loop mode, loop count, macro index, spare.
SLOT_INTS = (12, 64, 1072, 1076)


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    mode = "w" if isinstance(data, str) else "wb"
    with open(os.path.join(folder, name), mode) as f:
        f.write(data)


def copy(target, source, name=None):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    shutil.copyfile(os.path.join(ROOT, source), os.path.join(folder, name or os.path.basename(source)))


def profile(value=None, name="Seed"):
    """A record whose int fields all hold `value` (None: plausible settings), with a macro
    button whose counts and steps hold it too."""
    b = bytearray(PROFILE_SIZE)
    for i, c in enumerate(name):
        struct.pack_into("<H", b, 2 * i, ord(c))
    if value is None:
        for i, dpi in enumerate((8, 16, 32, 64, 128, 200, 300, 360)):
            struct.pack_into("<iii", b, 2244 + 4 * i, dpi, 0, 0)
            struct.pack_into("<i", b, 2308 + 4 * i, 1)
        struct.pack_into("<iiiii", b, 2340, 10, 5, 0x30, 0x20, 2)
        struct.pack_into("<i", b, 2384, 1)
    else:
        for at in RECORD_INTS:
            struct.pack_into("<i", b, at, value)
    for k in range(18):
        at = BUTTONS + SLOT_SIZE * k
        b[at + 1] = (1, 2, 3, 16, 17)[k % 5]
        struct.pack_into("<I", b, at + 3, 0x04 if value is None else value & 0xFFFFFFFF)
        if b[at + 1] == 17:
            for off in SLOT_INTS:
                # Plausible: repeat until pressed again (loop mode 2), three times otherwise.
                plain = 2 if off == 12 else 3
                struct.pack_into("<i", b, at + off, plain if value is None else value)
            struct.pack_into("<H", b, at + 68, 4 if value is None else value & 0xFFFF)
            for i in range(4 if value is None else 190):
                x = 0 if value is None else value
                struct.pack_into("<BBBBHHii", b, at + 1088 + 16 * i, 0, 0xF6 if i % 2 else 0x04,
                                 (i % 3), 0, 0xFFFF if value is not None else 40, 0, x, x)
    return bytes(b)


def macro(count, loop, name="Seed", steps=4, x=0, delay=40):
    b = bytearray(MACRO_SIZE)
    for i, c in enumerate(name[:24]):
        struct.pack_into("<H", b, 2 * i, ord(c))
    struct.pack_into("<ii", b, 48, loop, count)
    for i in range(steps):
        struct.pack_into("<BBBBHHii", b, 56 + 16 * i, 0, 0xF6 if i % 2 else 0x05, i % 3, 0,
                         delay, 0, x, -x if x != INT_MIN else x)
    return bytes(b)


EXTREMES = ((INT_MIN, "min"), (INT_MAX, "max"), (-1, "minus_one"), (256, "byte_plus_one"),
            (16, "nibble_plus_one"))

# .pro files.
write("profile_file", "plain.pro", profile())
for value, tag in EXTREMES:
    write("profile_file", tag + ".pro", profile(value))
write("profile_file", "short.pro", profile()[:5000])

# pro.data: the current index, then the records (the target puts the reserved bytes between).
write("profile_store", "one.data", struct.pack("<i", 0) + profile())
write("profile_store", "index_min.data", struct.pack("<i", INT_MIN) + profile(INT_MIN))
write("profile_store", "index_max.data", struct.pack("<i", INT_MAX) + profile(INT_MAX) + profile()[:777])
write("profile_store", "index_past_end.data", struct.pack("<i", 2) + profile() + profile(-1))

# .macro files and macro.data.
write("macro_file", "plain.macro", macro(4, 1))
write("macro_file", "count_min.macro", macro(INT_MIN, INT_MIN, steps=190, x=INT_MIN, delay=0xFFFF))
write("macro_file", "count_max.macro", macro(INT_MAX, INT_MAX, "X" * 24, steps=190, x=INT_MAX))
write("macro_file", "count_past_end.macro", macro(191, -1, steps=190, delay=0))
write("macro_file", "short.macro", macro(5, 1)[:100])
write("macro_store", "two.data", macro(4, 1, "One") + macro(2, 1, "Two"))
write("macro_store", "extremes.data",
      macro(INT_MIN, INT_MIN, steps=190, x=INT_MIN, delay=0xFFFF)
      + macro(INT_MAX, INT_MAX, "Y" * 24, steps=190, x=INT_MAX) + macro(191, -1, steps=190)[:2000])

# Replies: a DPI payload, a lighting payload, a report-rate reply and Bluetooth answers.
write("replies", "zeros.bin", bytes(64))
write("replies", "ones.bin", b"\xff" * 64)
write("replies", "dpi.bin", bytes([0x11, 0x10, 0xFF, 0x00, 0x00]) + bytes(range(5, 49)))
write("replies", "ble_answer.bin", b"\xa0\x08\x00" + b"\xff" * 58)
write("replies", "ble_short.bin", b"\xa0\x01")
write("replies", "rate.bin", b"\x00\x00\x00\xf7")


def cmd(op, a, b):
    return struct.pack(">BHHB", op, a, b, 0)


# Notifications: six-byte commands (see notifications_fuzz.cpp).
TAG = 0x67  # the low byte of every status event the mouse sends
events = b"".join(cmd(route, t | TAG, v) for route in range(1, 6)
                  for t in (0x1000, 0x2000, 0x4000, 0x5000, 0x6000, 0x7000, 0x8000, 0x9000, 0xFF00)
                  for v in (0x0000, 0x0001, 0x0080, 0x00FF, 0x0100, 0xFFFF))
write("notifications", "events.bin", events)
write("notifications", "cable.bin", cmd(0, 0x0000, 0x0001) + cmd(0, 0x1000, 0x0030)
      + cmd(0, 0xFFFF, 0xFFFF) + cmd(7, 0x6400, 0) + cmd(0, 0x0000, 0x0002) + cmd(7, 0xFF00, 0))
write("notifications", "report4k.bin", b"".join(
    bytes([6, 0, TAG, t, v, 5]) for t in (0x10, 0x20, 0x40, 0x50, 0x60, 0xFF) for v in (0, 1, 8, 9, 0xFF)))

# CONFIG.ini.
write("config_ini", "plain.ini", "[SETTING]\nlanId=2\nStartup=0\nFeedback=1\n")
write("config_ini", "extremes.ini",
      "; hostile\r\n[setting]\r\nlanId=-2147483648\r\nStartup=2147483647\r\nFeedback=-1\r\n"
      "[SETTING]\r\nlanId=99999999999999999999\r\n")
write("config_ini", "hex.ini", '[SETTING]\nlanId = "0x7fffffff"\nStartup=0x80000000\nFeedback=4\n')
write("config_ini", "broken.ini", "[SETTING\nlanId\n=3\n[]\n==\n[SETTING]lanId=1")

# Skins: the program's own, and one of extreme numbers.
for skin in ("res/msg.xml", "res/about.xml", "res/DPImsg.xml", "res/traymenu.xml",
             "res/keylistitem.xml", "res/shortcut.xml"):
    copy("skin", skin)
write("skin", "extremes.xml",
      '<Window size="2147483648,-2147483649" mininfo="-1,100001" roundcorner="4,4"'
      ' caption="0,0,-2147483648,2147483647">\n'
      '<VerticalLayout childpadding="2147483647" inset="-1,-1,100001,100001">\n'
      '<Control width="-2147483648" height="2147483648" padding="1,2,3,4"/>\n'
      '<HorizontalLayout height="100001" childpadding="-100001">\n'
      '<Button width="99999999999" text="a"/><Label font="-2147483649" text="b"/>\n'
      '</HorizontalLayout>\n'
      '<Progress min="2147483647" max="-2147483648" value="100001"/>\n'
      '<Slider min="-2147483649" max="2147483648" value="-1" step="-2147483648"/>\n'
      '<Edit maxchar="-1"/><List itemheight="2147483648"/>\n'
      '<TabLayout selectedid="2147483647"><Control/></TabLayout>\n'
      '<Combo dropboxsize="2147483648,-2147483649"/>\n'
      '<Control float="true" pos="-2147483648,-2147483648,2147483647,2147483647"/>\n'
      '</VerticalLayout></Window>\n')

# What clients send on the single-instance socket; the first byte is the size of the pieces
# the target feeds, the rest the bytes sent.
def frame(kind, payload, version=2, length=None):
    return struct.pack("<4sHHII", b"VRKQ", version, kind, len(payload) if length is None else length, 0) + payload


def folder(path=b"/tmp/Data/"):
    return struct.pack("<I", len(path)) + path


write("socket_request", "later_copy.bin", bytes([1]) + struct.pack("<III", 1281, 0, 0))
write("socket_request", "status.bin", bytes([32]) + frame(3, folder()))
write("socket_request", "select.bin", bytes([3]) + frame(2, folder() + struct.pack("<I", 1)))
write("socket_request", "set.bin", bytes([7]) + frame(4, folder() + struct.pack("<BBi", 0, 1, 32)))
write("socket_request", "set_extremes.bin",
      bytes([5]) + frame(4, folder() + struct.pack("<BBi", 255, 255, INT_MIN)))
write("socket_request", "import.bin", bytes([32]) + frame(1, folder() + profile()))
write("socket_request", "later_version.bin", bytes([16]) + frame(1, b"", version=3, length=4))
write("socket_request", "show_running_copy.bin",
      bytes([6]) + frame(0x100, struct.pack("<I", 5) + b"token" + struct.pack("<I", 2) + b"id"))
write("socket_request", "too_long.bin", bytes([16]) + frame(1, b"", length=2 ** 20 + 1))
write("socket_request", "folder_overflow.bin",
      bytes([9]) + frame(2, struct.pack("<I", 0xFFFFFFFF) + b"/x" + struct.pack("<I", 0)))

# What SDK clients send; the first byte chooses the protocol version the data is read as.
def orgb(pid, data=b"", dev=0, size=None):
    return struct.pack("<4sIII", b"ORGB", dev, pid, len(data) if size is None else size) + data


def sized(data):
    return struct.pack("<I", len(data) + 4) + data


def mode(index, v3=True, speed=4, brightness=9):
    words = [index, 1, 0, 9] + ([0, 15] if v3 else []) + [0, 0, speed] + ([brightness] if v3 else []) + [0, 1]
    return sized(struct.pack("<IH", index, 3) + b"xw\0" + struct.pack("<%dI" % len(words), *words)
                 + struct.pack("<HI", 1, 0xFF))


write("openrgb_packet", "session.bin", bytes([5]) + orgb(40, struct.pack("<I", 5)) + orgb(50, b"client\0")
      + orgb(0) + orgb(1, struct.pack("<I", 5)) + orgb(1050, sized(struct.pack("<HI", 1, 0xFF)))
      + orgb(1051, sized(struct.pack("<IHII", 1, 2, 0xFF00, 0xFF0000)))
      + orgb(1052, struct.pack("<II", 8, 0x00FFFFFF)) + orgb(1100) + orgb(1101, mode(2))
      + orgb(1102, mode(1)) + orgb(152, b"p\0") + orgb(1000, struct.pack("<ii", 0, 4)))
write("openrgb_packet", "version0.bin", bytes([0]) + orgb(1) + orgb(1101, mode(3, v3=False)))
write("openrgb_packet", "extremes.bin", bytes([5]) + orgb(1101, mode(11, speed=INT_MAX, brightness=0xFFFFFFFF))
      + orgb(1052, struct.pack("<II", 0xFFFFFFFF, 0)) )
write("openrgb_packet", "too_large.bin", bytes([5]) + orgb(1050, b"", size=4097))
write("openrgb_packet", "size_lies.bin", bytes([5]) + orgb(1050, struct.pack("<IHI", 0xFFFFFFFF, 0xFFFF, 0)))
write("openrgb_packet", "other_controller.bin", bytes([5]) + orgb(1, struct.pack("<I", 5), dev=1))
write("openrgb_packet", "undefined_id.bin", bytes([5]) + orgb(2))

# Language files.
copy("language", "res/lan/EN.xml")
copy("language", "res/lan/CN.xml")
write("language", "extremes.xml",
      '<?xml version="1.0" encoding="utf-8"?>\n<Language name="" id="99999999999">\n'
      '<Text key="add_profile_text">%d%s%n</Text><Text key="">x</Text><Text/>\n'
      '<Text key="add_profile_text">again</Text></Language>\n')
