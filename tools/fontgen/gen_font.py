#!/usr/bin/env python3
"""Builds the ZELCA 8x8 screen font and writes platform/src/font8x8.cpp.

The glyphs come from three sources:
  * glyphs.txt, the hand-drawn glyphs and the building blocks of the
    accented letters (accent marks and shorter letter bodies);
  * COMPOSED below, accented letters made by overlaying a mark on a body;
  * code: the shades, the box-drawing characters, the blocks and the few
    inverse pictographs, so that they tile and join from cell to cell.

Usage:
  gen_font.py                       rewrite platform/src/font8x8.cpp and the
                                    glyph sheet at the end of docs/font.md
  gen_font.py --check               fail if either is not up to date
  gen_font.py --png FILE [--scale N]  draw all 256 glyphs on a 16x16 sheet
  gen_font.py --text "..."          print a text as ASCII art (\\xNN escapes)
  gen_font.py --sheet               print all 256 glyphs as ASCII art

Only the Python standard library is used.
"""
import argparse
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
GLYPHS_TXT = os.path.join(HERE, "glyphs.txt")
OUTPUT = os.path.join(ROOT, "platform", "src", "font8x8.cpp")
DOCS = os.path.join(ROOT, "docs", "font.md")
SHEET_HEADING = "## All 256 glyphs"

# A glyph is a list of 8 row bytes, bit 7 the leftmost pixel.


def parse_glyphs(path):
    """Reads glyphs.txt into {key: (description, rows)}."""
    entries = {}
    key = None
    desc = ""
    rows = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()

    def finish(lineno):
        if key is None:
            return
        if len(rows) != 8:
            sys.exit("%s: glyph %s has %d rows, not 8 (before line %d)"
                     % (path, key, len(rows), lineno))
        if key in entries:
            sys.exit("%s: glyph %s defined twice" % (path, key))
        entries[key] = (desc, rows[:])

    for lineno, line in enumerate(lines, 1):
        line = line.rstrip()
        is_row = len(line) == 8 and set(line) <= set("#.")
        if line.startswith("#") and not is_row:
            continue  # a comment: a row of pixels is exactly 8 of '#' and '.'

        if not line:
            continue
        if line.startswith("@"):
            finish(lineno)
            head = line[1:].split(None, 1)
            key = head[0]
            desc = head[1] if len(head) > 1 else ""
            if len(key) == 2 and all(c in "0123456789ABCDEFabcdef" for c in key):
                key = int(key, 16)
            rows = []
            continue
        if key is None or not is_row:
            sys.exit("%s:%d: expected a row of 8 '#' or '.'" % (path, lineno))
        value = 0
        for i, ch in enumerate(line):
            if ch == "#":
                value |= 0x80 >> i
        rows.append(value)
    finish(len(lines) + 1)
    return entries


# Accented letters: code -> (description, parts to overlay). A part is a
# code of another glyph or the name of a building block in glyphs.txt.
COMPOSED = {
    0x81: ("u with diaeresis", ["mark.diaeresis", 0x75]),
    0x82: ("e with acute", ["mark.acute", "body.e4"]),
    0x83: ("a with circumflex", ["mark.circumflex", "body.a4"]),
    0x84: ("a with diaeresis", ["mark.diaeresis", 0x61]),
    0x85: ("a with grave", ["mark.grave", "body.a4"]),
    0x86: ("a with ring above", ["mark.ring.small", "body.a4"]),
    0x88: ("e with circumflex", ["mark.circumflex", "body.e4"]),
    0x89: ("e with diaeresis", ["mark.diaeresis", 0x65]),
    0x8A: ("e with grave", ["mark.grave", "body.e4"]),
    0x8B: ("i with diaeresis", ["mark.diaeresis.narrow", "body.i5"]),
    0x8C: ("i with circumflex", ["mark.circumflex", "body.i4"]),
    0x8D: ("i with grave", ["mark.grave", "body.i4"]),
    0x8E: ("A with diaeresis", ["mark.diaeresis", "body.A5"]),
    0x8F: ("A with ring above", ["mark.ring", "body.A5"]),
    0x90: ("E with acute", ["mark.acute.capital", "body.E5"]),
    0x93: ("o with circumflex", ["mark.circumflex", "body.o4"]),
    0x94: ("o with diaeresis", ["mark.diaeresis", 0x6F]),
    0x95: ("o with grave", ["mark.grave", "body.o4"]),
    0x96: ("u with circumflex", ["mark.circumflex", "body.u4"]),
    0x97: ("u with grave", ["mark.grave", "body.u4"]),
    0x98: ("y with diaeresis", ["mark.diaeresis", 0x79]),
    0x99: ("O with diaeresis", ["mark.diaeresis.narrow", "body.O5"]),
    0x9A: ("U with diaeresis", ["mark.diaeresis", "body.U5"]),
    0xA0: ("a with acute", ["mark.acute", "body.a4"]),
    0xA1: ("i with acute", ["mark.acute", "body.i4"]),
    0xA2: ("o with acute", ["mark.acute", "body.o4"]),
    0xA3: ("u with acute", ["mark.acute", "body.u4"]),
    0xA4: ("n with tilde", ["mark.tilde", "body.n4"]),
    0xA5: ("N with tilde", ["mark.tilde", "body.N4"]),
}

# Box drawing: code -> (up, down, left, right), each arm 0 (none),
# 1 (a single line) or 2 (a double line).
BOX = {
    0xB3: (1, 1, 0, 0), 0xB4: (1, 1, 1, 0), 0xB5: (1, 1, 2, 0),
    0xB6: (2, 2, 1, 0), 0xB7: (0, 2, 1, 0), 0xB8: (0, 1, 2, 0),
    0xB9: (2, 2, 2, 0), 0xBA: (2, 2, 0, 0), 0xBB: (0, 2, 2, 0),
    0xBC: (2, 0, 2, 0), 0xBD: (2, 0, 1, 0), 0xBE: (1, 0, 2, 0),
    0xBF: (0, 1, 1, 0), 0xC0: (1, 0, 0, 1), 0xC1: (1, 0, 1, 1),
    0xC2: (0, 1, 1, 1), 0xC3: (1, 1, 0, 1), 0xC4: (0, 0, 1, 1),
    0xC5: (1, 1, 1, 1), 0xC6: (1, 1, 0, 2), 0xC7: (2, 2, 0, 1),
    0xC8: (2, 0, 0, 2), 0xC9: (0, 2, 0, 2), 0xCA: (2, 0, 2, 2),
    0xCB: (0, 2, 2, 2), 0xCC: (2, 2, 0, 2), 0xCD: (0, 0, 2, 2),
    0xCE: (2, 2, 2, 2), 0xCF: (1, 0, 2, 2), 0xD0: (2, 0, 1, 1),
    0xD1: (0, 1, 2, 2), 0xD2: (0, 2, 1, 1), 0xD3: (2, 0, 0, 1),
    0xD4: (1, 0, 0, 2), 0xD5: (0, 1, 0, 2), 0xD6: (0, 2, 0, 1),
    0xD7: (2, 2, 1, 1), 0xD8: (1, 1, 2, 2), 0xD9: (1, 0, 1, 0),
    0xDA: (0, 1, 0, 1),
}

# The line positions: a single line runs along row/column MID, a double
# line along LO and HI, the rows/columns either side of it.
MID, LO, HI = 3, 2, 4
N = 8


def box_pixels(up, down, left, right):
    """Returns the set of (row, col) pixels of one box-drawing glyph."""
    arms = (up, down, left, right)
    px = set()
    if all(a != 2 for a in arms):
        # Single lines: each arm runs from its edge to the centre.
        if up:
            px |= {(r, MID) for r in range(0, MID + 1)}
        if down:
            px |= {(r, MID) for r in range(MID, N)}
        if left:
            px |= {(MID, c) for c in range(0, MID + 1)}
        if right:
            px |= {(MID, c) for c in range(MID, N)}
        return px
    if all(a != 1 for a in arms):
        # Double lines: each arm is a channel along the centre line, and the
        # lines are the pixels bordering the channels. Corners and junctions
        # then come out with outer and inner walls that meet cleanly.
        channel = set()
        if up:
            channel |= {(r, MID) for r in range(0, MID + 1)}
        if down:
            channel |= {(r, MID) for r in range(MID, N)}
        if left:
            channel |= {(MID, c) for c in range(0, MID + 1)}
        if right:
            channel |= {(MID, c) for c in range(MID, N)}
        for (r, c) in channel:
            for dr in (-1, 0, 1):
                for dc in (-1, 0, 1):
                    q = (r + dr, c + dc)
                    if 0 <= q[0] < N and 0 <= q[1] < N and q not in channel:
                        px.add(q)
        return px
    if left != 2 and right != 2:
        # Double verticals with single horizontals: build the transposed
        # glyph (double horizontals, single verticals) and flip it back.
        return {(c, r) for (r, c) in box_pixels(left, right, up, down)}
    # Double horizontals meeting single verticals.
    if left:
        px |= {(r, c) for r in (LO, HI) for c in range(0, MID + 1)}
    if right:
        px |= {(r, c) for r in (LO, HI) for c in range(MID, N)}
    if up and down:
        px |= {(r, MID) for r in range(N)}
    else:
        one_sided = not (left and right)
        # A corner reaches across both lines; a T stops at the nearer one.
        if up:
            px |= {(r, MID) for r in range(0, (HI if one_sided else LO) + 1)}
        if down:
            px |= {(r, MID) for r in range(LO if one_sided else HI, N)}
    return px


def from_pixels(px):
    rows = [0] * N
    for (r, c) in px:
        rows[r] |= 0x80 >> c
    return rows


def shade(pattern):
    """Repeats a short pattern of rows down the cell."""
    return [pattern[r % len(pattern)] for r in range(N)]


def build_font():
    hand = parse_glyphs(GLYPHS_TXT)
    font = [None] * 256
    names = [""] * 256

    def put(code, desc, rows):
        if font[code] is not None:
            sys.exit("glyph 0x%02X is made twice" % code)
        font[code] = list(rows)
        names[code] = desc

    for key, (desc, rows) in hand.items():
        if isinstance(key, int):
            put(key, desc, rows)

    for code, (desc, parts) in COMPOSED.items():
        rows = [0] * N
        for part in parts:
            if part not in hand:
                sys.exit("glyph 0x%02X: no part %r in glyphs.txt" % (code, part))
            rows = [a | b for a, b in zip(rows, hand[part][1])]
        put(code, desc, rows)

    put(0x00, "blank", [0] * N)
    put(0xFF, "no-break space", [0] * N)
    # The inverse pictographs are the bullet and the circle, reversed.
    put(0x08, "inverse bullet", [~r & 0xFF for r in font[0x07]])
    put(0x0A, "inverse white circle", [~r & 0xFF for r in font[0x09]])

    # A quarter, a half and three quarters of the pixels, in patterns that
    # repeat every 2 rows and every 4 columns, so a shaded area has no seams.
    put(0xB0, "light shade", shade([0x88, 0x22]))
    put(0xB1, "medium shade", shade([0xAA, 0x55]))
    put(0xB2, "dark shade", shade([0x77, 0xDD]))

    for code, arms in BOX.items():
        put(code, "box drawing", from_pixels(box_pixels(*arms)))

    put(0xDB, "full block", [0xFF] * N)
    put(0xDC, "lower half block", [0x00] * 4 + [0xFF] * 4)
    put(0xDD, "left half block", [0xF0] * N)
    put(0xDE, "right half block", [0x0F] * N)
    put(0xDF, "upper half block", [0xFF] * 4 + [0x00] * 4)

    missing = [c for c in range(256) if font[c] is None]
    if missing:
        sys.exit("no glyph for " + ", ".join("0x%02X" % c for c in missing))
    return font, names


def render_cpp(font, names):
    out = []
    out.append("// The 8 by 8 screen font, code page 437. Made by this project; same")
    out.append("// licence as the rest of ZELCA.")
    out.append("//")
    out.append("// GENERATED by tools/fontgen/gen_font.py from tools/fontgen/glyphs.txt;")
    out.append("// edit those and run the generator instead of editing this file.")
    out.append("// Each glyph is 8 rows from the top; bit 7 of a row is the leftmost pixel.")
    out.append('#include "font8x8.h"')
    out.append("")
    out.append("namespace zelca::platform {")
    out.append("")
    out.append("const uint8_t kFont8x8[256][8] = {")
    for code in range(256):
        desc = names[code]
        shown = ""
        if 0x21 <= code <= 0x7E:
            shown = " '%s'" % chr(code)
        out.append("    // 0x%02X%s %s" % (code, shown, desc))
        rows = ["0b" + format(r, "08b") for r in font[code]]
        out.append("    {" + ", ".join(rows[:4]) + ",")
        out.append("     " + ", ".join(rows[4:]) + "},")
    out.append("};")
    out.append("")
    out.append("}  // namespace zelca::platform")
    out.append("")
    return "\n".join(out)


def write_png(path, font, scale):
    """A 16x16 sheet of the glyphs, each cell framed by a grey grid line."""
    cell = 8 * scale + 1
    width = height = 16 * cell + 1
    grey, ink, paper = 96, 0, 255
    img = [[grey] * width for _ in range(height)]
    for code in range(256):
        oy = (code // 16) * cell + 1
        ox = (code % 16) * cell + 1
        for r in range(8):
            for c in range(8):
                on = font[code][r] & (0x80 >> c)
                for y in range(scale):
                    for x in range(scale):
                        img[oy + r * scale + y][ox + c * scale + x] = ink if on else paper
    raw = b"".join(b"\x00" + bytes(row) for row in img)

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def art(font, codes, sep=""):
    """One line of glyphs as 8 lines of '#' and '.', glyphs parted by sep."""
    lines = []
    for r in range(8):
        lines.append(sep.join("".join("#" if font[b][r] & (0x80 >> c) else "."
                                      for c in range(8)) for b in codes))
    return "\n".join(lines)


def text_art(font, text):
    return art(font, text.encode("latin-1").decode("unicode_escape").encode("latin-1"))


def sheet_art(font):
    """All 256 glyphs, 16 to a line, each line headed by its first code."""
    blocks = []
    for first in range(0, 256, 16):
        header = " ".join(("%02X" % code).ljust(8) for code in range(first, first + 16))
        blocks.append(header.rstrip() + "\n" + art(font, range(first, first + 16), " "))
    return "\n\n".join(blocks)


def docs_with_sheet(docs, font):
    """docs with everything after SHEET_HEADING replaced by a fresh sheet."""
    at = docs.find(SHEET_HEADING)
    if at < 0:
        return docs
    return docs[:at] + SHEET_HEADING + "\n\n```\n" + sheet_art(font) + "\n```\n"


def read_or_none(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except OSError:
        return None


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--png")
    ap.add_argument("--scale", type=int, default=3)
    ap.add_argument("--text")
    ap.add_argument("--sheet", action="store_true")
    ap.add_argument("--output", default=OUTPUT)
    args = ap.parse_args()

    font, names = build_font()
    if args.png:
        write_png(args.png, font, args.scale)
        return 0
    if args.sheet:
        print(sheet_art(font))
        return 0
    if args.text is not None:
        print(text_art(font, args.text))
        return 0
    # The source, and the glyph sheet at the end of the font's documentation.
    outputs = [(args.output, render_cpp(font, names))]
    docs = read_or_none(DOCS)
    if docs is not None:
        outputs.append((DOCS, docs_with_sheet(docs, font)))
    if args.check:
        stale = [path for path, text in outputs if read_or_none(path) != text]
        for path in stale:
            print("%s is out of date; run %s" % (path, sys.argv[0]), file=sys.stderr)
        return 1 if stale else 0
    for path, text in outputs:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
