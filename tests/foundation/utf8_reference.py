# SPDX-License-Identifier: GPL-3.0-or-later
"""Reference decoder for the UTF-8 tests.

Reads one byte sequence per line (hex), writes one line per sequence: "x" when
Python's strict UTF-8 decoder rejects it, else the UTF-16 code units of the
decoded text in hex, separated by blanks.
"""
import sys

for line in sys.stdin:
    data = bytes.fromhex(line.strip())
    try:
        text = data.decode("utf-8", errors="strict")
    except UnicodeDecodeError:
        print("x")
        continue
    units = text.encode("utf-16-le")
    print(" ".join("%x" % int.from_bytes(units[i:i + 2], "little") for i in range(0, len(units), 2)))
