#!/usr/bin/env python3
"""Cuts the game's font down to the characters it writes.

usage: subset_font.py SOURCE.ttf OUT.ttf --texts DIR... [--code DIR...]

Keeps printable ASCII, the letters and marks that Spanish, Brazilian Portuguese,
French, German and Italian need, the typography the game's texts use, and every
character found in the strings of the JSON files under the --texts folders and
in the string literals of the C++ files under the --code folders. Glyph outlines,
advances and kerning stay exactly as in the source; hinting goes (the game's
rasteriser never reads it) and so do the tables it never reads (GSUB, MATH, FFTM).
A character the game writes that the source font lacks is named on standard
error: it draws as the font atlas's '?'.
"""
import argparse
import json
import re
import sys
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTFont

# Printable ASCII: every label, price and name the game builds.
ASCII = [chr(c) for c in range(0x20, 0x7F)]
# The Latin-1 Supplement holds every accented letter, ordinal and quotation mark of Spanish,
# Portuguese, Italian and German and most of French; Latin Extended-A the rest of French
# (Œ œ Ÿ) and the letters of names from further afield. The atlas bakes both whole.
LATIN_1 = [chr(c) for c in range(0xA0, 0x100)]
LATIN_EXTENDED_A = [chr(c) for c in range(0x100, 0x180)]
LANGUAGES = [
    "\u1E9E",              # German: capital sharp s
    "\u202F",              # French: the narrow no-break space before ; : ! ?
]
TYPOGRAPHY = [
    "\u2013\u2014",                      # dashes
    "\u2018\u2019\u201A\u201C\u201D\u201E",  # quotes, the low ones German opens with
    "\u2039\u203A",                      # single guillemets
    "\u2022\u2026\u20AC",                # bullet, ellipsis, euro
    "\u2605\u2606",                      # the career results' stars
    "\uFFFD",                            # what malformed text draws
]

LITERAL = re.compile(r'"(?:[^"\\\n]|\\.)*"')
ESCAPE = re.compile(r"\\(?:u([0-9A-Fa-f]{4})|U([0-9A-Fa-f]{8}))")


def json_strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, list):
        for v in value:
            yield from json_strings(v)
    elif isinstance(value, dict):
        for k, v in value.items():
            yield k
            yield from json_strings(v)


def strip_comments(source):
    """C++ source with its comments blanked out (string and character literals kept)."""
    out, i, n = [], 0, len(source)
    while i < n:
        c = source[i]
        if source.startswith("//", i):
            j = source.find("\n", i)
            i = n if j < 0 else j
        elif source.startswith("/*", i):
            j = source.find("*/", i + 2)
            i = n if j < 0 else j + 2
            out.append(" ")
        elif c in "\"'":
            j = i + 1
            while j < n and source[j] != c and source[j] != "\n":
                j += 2 if source[j] == "\\" else 1
            out.append(source[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def literal_text(literal):
    body = literal[1:-1]
    return ESCAPE.sub(lambda m: chr(int(m.group(1) or m.group(2), 16)), body)


def game_texts(text_dirs, code_dirs):
    """Yields (text, file) for every string the game may write."""
    for d in text_dirs:
        for f in sorted(Path(d).rglob("*.json")):
            try:
                data = json.loads(f.read_text(encoding="utf-8"))
            except (ValueError, UnicodeDecodeError) as e:
                sys.exit(f"subset_font: {f}: not readable JSON ({e})")
            for s in json_strings(data):
                yield s, f
    for d in code_dirs:
        for f in sorted(p for p in Path(d).rglob("*") if p.suffix in (".cpp", ".h")):
            for m in LITERAL.finditer(strip_comments(f.read_text(encoding="utf-8"))):
                yield literal_text(m.group(0)), f


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("source")
    ap.add_argument("out")
    ap.add_argument("--texts", nargs="+", default=[], help="folders of JSON data")
    ap.add_argument("--code", nargs="*", default=[], help="folders of C++ sources")
    args = ap.parse_args()

    wanted = set("".join(ASCII + LATIN_1 + LATIN_EXTENDED_A + LANGUAGES + TYPOGRAPHY))
    used_in = {}
    for text, f in game_texts(args.texts, args.code):
        for ch in text:
            if ch >= " " and ch not in wanted:
                used_in.setdefault(ch, f)
    wanted.update(used_in)

    font = TTFont(args.source)
    cmap = font.getBestCmap()
    for ch, f in sorted(used_in.items()):
        if ord(ch) not in cmap:
            print(f"subset_font: warning: U+{ord(ch):04X} ({ch}), used in {f}, is not in {args.source}; "
                  "it draws as '?'", file=sys.stderr)

    options = subset.Options()
    options.hinting = False
    options.layout_features = ["*"]
    options.drop_tables += ["GSUB", "MATH", "FFTM"]
    options.name_IDs = ["*"]  # the copyright and licence notices stay with the font
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(ord(ch) for ch in wanted if ord(ch) in cmap))
    subsetter.subset(font)
    Path(args.out).parent.mkdir(parents=True, exist_ok=True)
    font.save(args.out)


if __name__ == "__main__":
    main()
