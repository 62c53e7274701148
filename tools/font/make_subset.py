#!/usr/bin/env python3
"""Cuts a CJK font down to the characters the game's own texts use.

The characters come from the string literals of the C++ sources (src/**/*.cpp
and *.h) and the strings of the JSON files under assets/ (.json, .prefab,
.asset), plus printable ASCII and common CJK punctuation. When the set of
characters has not changed since the last run the font is left as it is.

    make_subset.py --font NotoSansCJK-Regular.ttc --face 2 --src src --assets assets --out Font.ttf
"""
import argparse
import json
import os
import re
import sys
import tempfile

# Always present: printable ASCII, the full-width space and the punctuation and
# signs that texts assembled at run time (numbers, times, multipliers) may use.
EXTRA = "".join(chr(c) for c in range(0x20, 0x7F)) + (
    "\u3000，。、！？；：“”‘’（）《》〈〉【】「」『』…—～·×÷°％＋－＝／"
    "０１２３４５６７８９"
)

RAW_START = re.compile(r'(?:u8|u|U|L)?R"([^()\\\s]{0,16})\(')
ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", '"': '"', "'": "'", "0": "\0", "a": "", "b": "",
           "f": "", "v": "", "?": "?"}


def cpp_literals(text):
    """The contents of the string literals in C++ source, escapes decoded."""
    out = []
    i, n = 0, len(text)
    while i < n:
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
            continue
        c = text[i]
        if c in "uUL8R":
            m = RAW_START.match(text, i)
            if m and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
                end = text.find(")" + m.group(1) + '"', m.end())
                if end < 0:
                    break
                out.append(text[m.end():end])
                i = end + len(m.group(1)) + 2
                continue
        if c == '"':
            j = i + 1
            buf = []
            while j < n and text[j] != '"' and text[j] != "\n":
                if text[j] == "\\" and j + 1 < n:
                    e = text[j + 1]
                    if e in "uU":
                        width = 4 if e == "u" else 8
                        try:
                            buf.append(chr(int(text[j + 2:j + 2 + width], 16)))
                        except ValueError:
                            pass
                        j += 2 + width
                        continue
                    buf.append(ESCAPES.get(e, ""))
                    j += 2
                    continue
                buf.append(text[j])
                j += 1
            out.append("".join(buf))
            i = j + 1
            continue
        if c == "'":
            # A character literal, or a digit separator (1'000) when a digit precedes it.
            if i > 0 and text[i - 1].isalnum():
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != "'" and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i + 1:j])
            i = j + 1
            continue
        i += 1
    return out


def strip_json_comments(text):
    """Removes // and /* */ comments outside strings (the loader allows them)."""
    out = []
    i, n = 0, len(text)
    in_str = False
    while i < n:
        c = text[i]
        if in_str:
            out.append(c)
            if c == "\\" and i + 1 < n:
                out.append(text[i + 1])
                i += 2
                continue
            if c == '"':
                in_str = False
            i += 1
            continue
        if c == '"':
            in_str = True
            out.append(c)
            i += 1
            continue
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def json_strings(value, out):
    if isinstance(value, str):
        out.append(value)
    elif isinstance(value, dict):
        for k, v in value.items():
            out.append(k)
            json_strings(v, out)
    elif isinstance(value, list):
        for v in value:
            json_strings(v, out)


def collect(src_dir, assets_dir):
    chars = set(EXTRA)
    for root, _, files in os.walk(src_dir):
        for name in files:
            if name.endswith((".cpp", ".h")):
                with open(os.path.join(root, name), encoding="utf-8", errors="replace") as f:
                    for lit in cpp_literals(f.read()):
                        chars.update(lit)
    for root, _, files in os.walk(assets_dir):
        for name in files:
            if not name.endswith((".json", ".prefab", ".asset")):
                continue
            path = os.path.join(root, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            strings = []
            try:
                json_strings(json.loads(strip_json_comments(text)), strings)
            except ValueError:
                # A file the game cannot read either; its characters still count.
                strings = [text]
            for s in strings:
                chars.update(s)
    return "".join(sorted(c for c in chars if c.isprintable() or c == "\u3000"))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--font", required=True)
    ap.add_argument("--face", type=int, default=0)
    ap.add_argument("--src", required=True)
    ap.add_argument("--assets", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()

    chars = collect(args.src, args.assets)
    stamp = args.out + ".chars"
    if os.path.exists(args.out) and os.path.exists(stamp):
        with open(stamp, encoding="utf-8") as f:
            if f.read() == chars:
                os.utime(args.out)
                return 0

    from fontTools import subset

    options = subset.Options()
    options.font_number = args.face
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.recalc_bounds = True
    font = subset.load_font(args.font, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in chars])
    subsetter.subset(font)
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    fd, tmp = tempfile.mkstemp(dir=os.path.dirname(os.path.abspath(args.out)), suffix=".tmp")
    os.close(fd)
    try:
        subset.save_font(font, tmp, options)
        os.replace(tmp, args.out)
    finally:
        if os.path.exists(tmp):
            os.remove(tmp)
    with open(stamp, "w", encoding="utf-8") as f:
        f.write(chars)
    print("font subset: %d characters -> %s (%d KiB)" % (len(chars), args.out, os.path.getsize(args.out) // 1024))
    return 0


if __name__ == "__main__":
    sys.exit(main())
