#!/usr/bin/env python3
"""Contrast of a label against what is right around it, read from a screenshot.

usage: text_contrast.py SHOT.png X Y HALF_W HALF_H R G B [--ring PX] [--skip PX]

X Y is the label's centre in picture pixels (from the top-left), HALF_W HALF_H the half size
of a box that holds it, R G B its colour (0-1, as the scene gives it). The label's pixels are
those of the box within a small distance of its colour; the ring is every other pixel more
than --skip pixels (default 1: the letters' own soft edge) and at most --ring pixels (default
3) from one of them: what the eye sets the letters against (the background, or the outline
once there is one). Prints the ring's median and its worst decile
(the pixels whose luminance is nearest the text's) as WCAG contrast ratios:
  text L=0.123 ring median L=0.456 ratio 4.21, worst decile ratio 2.10 (N text px, M ring px)
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            if depth != 8 or ctype not in (2, 6):
                sys.exit(f"{path}: only 8-bit RGB or RGBA pictures are read")
            bpp = 3 if ctype == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, bpp, rows


def lum(rgb):
    def lin(c):
        c = c / 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    return 0.2126 * lin(rgb[0]) + 0.7152 * lin(rgb[1]) + 0.0722 * lin(rgb[2])


def ratio(a, b):
    return (max(a, b) + 0.05) / (min(a, b) + 0.05)


def main(argv):
    args = [a for a in argv if not a.startswith("--")]
    opts = {"--ring": 3, "--skip": 1}
    for name in opts:
        if name in argv:
            value = argv[argv.index(name) + 1]
            opts[name] = int(value)
            args.remove(value)
    ring, skip = opts["--ring"], opts["--skip"]
    if len(args) != 8:
        sys.exit(__doc__)
    path = args[0]
    cx, cy, hw, hh = (float(v) for v in args[1:5])
    colour = [float(v) * 255 for v in args[5:8]]
    w, h, bpp, rows = read_png(path)
    px = lambda x, y: rows[y][x * bpp:x * bpp + 3]
    x0, x1 = max(0, int(cx - hw)), min(w - 1, int(cx + hw))
    y0, y1 = max(0, int(cy - hh)), min(h - 1, int(cy + hh))
    text = set()
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            p = px(x, y)
            if sum((p[i] - colour[i]) ** 2 for i in range(3)) <= 24 ** 2:
                text.add((x, y))
    if not text:
        sys.exit(f"{path}: no pixel of the text's colour in the box")
    near, around = set(), set()
    for (x, y) in text:
        for dy in range(-ring, ring + 1):
            for dx in range(-ring, ring + 1):
                q = (x + dx, y + dy)
                if q in text or not (0 <= q[0] < w and 0 <= q[1] < h):
                    continue
                (near if max(abs(dx), abs(dy)) <= skip else around).add(q)
    around -= near
    if not around:
        sys.exit(f"{path}: no pixel in the ring around the text")
    lt = lum(colour)
    ls = sorted(lum(px(x, y)) for (x, y) in around)
    med = ls[len(ls) // 2]
    # The ring's pixels sorted by how close they come to the text's luminance: the worst tenth.
    by_closeness = sorted(ls, key=lambda v: abs(v - lt))
    worst = by_closeness[len(by_closeness) // 10]
    print(f"text L={lt:.3f} ring median L={med:.3f} ratio {ratio(lt, med):.2f}, "
          f"worst decile ratio {ratio(lt, worst):.2f} ({len(text)} text px, {len(around)} ring px)")


if __name__ == "__main__":
    main(sys.argv[1:])
