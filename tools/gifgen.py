#!/usr/bin/env python3
"""Draws the status and folder pictures (16x16 GIF, transparent background) and the word mark
(a BMP) that pages show, and the control's 16x16 toolbox picture (BMP, bitmap 103). The pictures are committed; run this again only to change them:

    python3 tools/gifgen.py resources/pictures

With a second folder it also draws the valve-positioner sample's own pictures there (small PNG files):

    python3 tools/gifgen.py resources/pictures examples/valve-positioner/pictures
"""
import struct
import sys
import zlib
from pathlib import Path

# Palette: index 0 is the transparent colour.
PALETTE = {
    ".": (0xFF, 0x00, 0xFF),  # transparent
    "k": (0x00, 0x00, 0x00),
    "r": (0xD0, 0x10, 0x10),
    "b": (0x20, 0x50, 0xD0),
    "B": (0x10, 0x20, 0x80),
    "g": (0x20, 0xA0, 0x30),
    "G": (0x10, 0x60, 0x18),
    "y": (0xF0, 0xD0, 0x40),
    "Y": (0xB0, 0x80, 0x20),
    "w": (0xFF, 0xFF, 0xFF),
    "s": (0xA0, 0xA0, 0xA0),
    "S": (0x60, 0x60, 0x60),
    "p": (0xF0, 0xA0, 0x80),
    "l": (0x90, 0xB0, 0xF0),
}
ORDER = list(PALETTE)

PICTURES = {
    220: ["................"] * 16,
    221: [
        "................",
        ".......rr.......",
        "......rrrr......",
        "......rrrr......",
        "......rrrr......",
        "......rrrr......",
        "......rrrr......",
        ".......rr.......",
        ".......rr.......",
        ".......rr.......",
        "................",
        "................",
        ".......rr.......",
        "......rrrr......",
        ".......rr.......",
        "................",
    ],
    222: [
        "................",
        ".....bbbbbb.....",
        "....bbbbbbbb....",
        "...bbb....bbb...",
        "...bb......bb...",
        "..........bbb...",
        ".........bbb....",
        "........bbb.....",
        ".......bbb......",
        ".......bb.......",
        ".......bb.......",
        "................",
        ".......bb.......",
        "......bbbb......",
        ".......bb.......",
        "................",
    ],
    223: [
        "................",
        "...........kk...",
        "..........krrk..",
        ".........krrrrk.",
        "........kwkrrk..",
        ".......kyywkk...",
        "......kyyyyk....",
        ".....kyyyyk.....",
        "....kyyyyk......",
        "...kyyyyk.......",
        "...kpyyk........",
        "..kppkk.........",
        "..kpkk..........",
        "..kk............",
        ".k..............",
        "................",
    ],
    224: [
        "................",
        ".....ggggg......",
        "...gggGGGggg....",
        "..ggG.....Ggg...",
        "..gG.......gg.g.",
        ".gg.........gggg",
        ".gg..........gg.",
        ".gg.............",
        ".............gg.",
        ".gg..........gg.",
        "gggg.........gg.",
        ".g.gg.......Gg..",
        "...ggG.....Ggg..",
        "....gggGGGggg...",
        "......ggggg.....",
        "................",
    ],
    230: [
        "................",
        "......BBBB......",
        ".....B....B.....",
        "....B......B....",
        "....B......B....",
        "....B......B....",
        "...bbbbbbbbbb...",
        "...blllllllllb..",
        "...blbbbbbbblb..",
        "...blbbkkbbblb..",
        "...blbbkkbbblb..",
        "...blbbbkbbblb..",
        "...blbbbbbbblb..",
        "...bbbbbbbbbbb..",
        "................",
        "................",
    ],
    234: [
        "................",
        "................",
        "..YYYYY.........",
        ".YyyyyyY........",
        ".YyyyyyyYYYYYYY.",
        ".YyyyyyyyyyyyyY.",
        ".YyyyyyyyyyyyyY.",
        ".YyyyyyyyyyyyyY.",
        ".YyyyyyyyyyyyyY.",
        ".YyyyyyyyyyyyyY.",
        ".YyyyyyyyyyyyyY.",
        ".YyyyyyyyyyyyyY.",
        ".YYYYYYYYYYYYYY.",
        "................",
        "................",
        "................",
    ],
    235: [
        "................",
        "................",
        "..YYYYY.........",
        ".YyyyyyY........",
        ".YyyyyyyYYYYYY..",
        ".YyyyyyyyyyyyY..",
        ".Yyy.YYYYYYYYYYY",
        ".Yy.YyyyyyyyyyY.",
        ".Yy.YyyyyyyyyyY.",
        ".Y.YyyyyyyyyyY..",
        ".Y.YyyyyyyyyyY..",
        ".YYyyyyyyyyyY...",
        ".YYYYYYYYYYYY...",
        "................",
        "................",
        "................",
    ],
    237: [
        "................",
        ".....ggggg......",
        "...gggGGGggg....",
        "..ggG.....Ggg...",
        "..gG...rr..gg.g.",
        ".gg...rrrr..gggg",
        ".gg...rrrr...gg.",
        ".gg...rrrr......",
        ".......rr....gg.",
        ".gg..........gg.",
        "gggg...rr....gg.",
        ".g.gg..rr...Gg..",
        "...ggG.....Ggg..",
        "....gggGGGggg...",
        "......ggggg.....",
        "................",
    ],
}


def lzw_literal(indices, min_code_size):
    """LZW data that codes every pixel on its own, with a clear code before the table grows."""
    clear = 1 << min_code_size
    end = clear + 1
    code_size = min_code_size + 1
    codes_per_run = (1 << code_size) - clear - 3
    codes = [clear]
    for n, index in enumerate(indices):
        if n and n % codes_per_run == 0:
            codes.append(clear)
        codes.append(index)
    codes.append(end)
    out, bits, count = bytearray(), 0, 0
    for code in codes:
        bits |= code << count
        count += code_size
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 0xFF)
    return bytes(out)


def gif(rows):
    width, height = len(rows[0]), len(rows)
    indices = [ORDER.index(c) for row in rows for c in row]
    table_bits = 4  # 16 colours
    palette = bytearray()
    for i in range(1 << table_bits):
        palette += bytes(PALETTE[ORDER[i]] if i < len(ORDER) else (0, 0, 0))
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", width, height, 0x80 | (table_bits - 1), 0, 0)
    data += palette
    data += bytes([0x21, 0xF9, 4, 0x01, 0, 0, 0, 0])  # graphic control: colour 0 is transparent
    data += bytes([0x2C]) + struct.pack("<HHHHB", 0, 0, width, height, 0)
    data.append(table_bits)
    body = lzw_literal(indices, table_bits)
    for start in range(0, len(body), 255):
        chunk = body[start:start + 255]
        data += bytes([len(chunk)]) + chunk
    data += b"\x00\x3B"
    return bytes(data)


# 5x7 letters of the word mark.
LETTERS = {
    "L": ["X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"],
    "U": ["X...X", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."],
    "M": ["X...X", "XX.XX", "X.X.X", "X.X.X", "X...X", "X...X", "X...X"],
    "I": ["XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "XXXXX"],
    "V": ["X...X", "X...X", "X...X", "X...X", ".X.X.", ".X.X.", "..X.."],
    "E": ["XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"],
    "X": ["X...X", "X...X", ".X.X.", "..X..", ".X.X.", "X...X", "X...X"],
}


def word_mark(word="LUMIVEX", scale=3, margin=6):
    letter_w, letter_h, gap = 5 * scale, 7 * scale, 2 * scale
    width = margin * 2 + len(word) * letter_w + (len(word) - 1) * gap
    height = margin * 2 + letter_h + 2 * scale + 2 * scale
    background, ink, accent = (0xF4, 0xF4, 0xF0), (0x10, 0x30, 0x90), (0x20, 0xA0, 0x30)
    pixels = [[background] * width for _ in range(height)]
    for n, letter in enumerate(word):
        left = margin + n * (letter_w + gap)
        for y, row in enumerate(LETTERS[letter]):
            for x, cell in enumerate(row):
                if cell == "X":
                    for dy in range(scale):
                        for dx in range(scale):
                            pixels[margin + y * scale + dy][left + x * scale + dx] = ink
    rule_top = margin + letter_h + 2 * scale
    for y in range(rule_top, rule_top + scale):
        for x in range(margin, width - margin):
            pixels[y][x] = accent
    row_size = (width * 3 + 3) & ~3
    image = bytearray()
    for row in reversed(pixels):  # bottom-up rows
        line = bytearray()
        for r, g, b in row:
            line += bytes([b, g, r])
        line += b"\x00" * (row_size - len(line))
        image += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(image), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    return header + info + bytes(image)


# The toolbox picture: a window with a tree on the left and a page on the right.
TOOLBOX = [
    "................",
    "BBBBBBBBBBBBBBBB",
    "BllllllllllllllB",
    "BBBBBBBBBBBBBBBB",
    "Bwwwwsswwwwwwwww",
    "BwkwwswwSSSSSSwB",
    "BwkkgswwwwwwwwwB",
    "BwkwwswwSSSSwwwB",
    "BwkkgswwwwwwwwwB",
    "BwkwwswwSSSSSwwB",
    "BwkkgswwwwwwwwwB",
    "BwwwwswwSSSwwwwB",
    "BwwwwswwwwwwwwwB",
    "BBBBBBBBBBBBBBBB",
    "................",
    "................",
]


def bitmap(rows):
    """A bottom-up 24-bit BMP file; the transparent colour stays magenta, as toolbox pictures use it."""
    width, height = len(rows[0]), len(rows)
    row_size = (width * 3 + 3) & ~3
    image = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for cell in row:
            r, g, b = PALETTE[cell]
            line += bytes([b, g, r])
        line += b"\x00" * (row_size - len(line))
        image += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(image), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    return header + info + bytes(image)


def png(rows, scale=4):
    """An RGB PNG file of the rows, each cell scale x scale pixels; the transparent colour becomes white."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    width, height = len(rows[0]) * scale, len(rows) * scale
    raw = bytearray()
    for row in rows:
        line = bytearray([0])  # no filter
        for cell in row:
            colour = (0xFF, 0xFF, 0xFF) if cell == "." else PALETTE[cell]
            line += bytes(colour) * scale
        raw += bytes(line) * scale
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


# The valve-positioner sample's pictures: the valve, its actuator, the wiring and an old picture.
SAMPLE_PICTURES = {
    "valve": [
        "................", "......SSSS......", ".......SS.......", ".......SS.......",
        "....bbbbbbbb....", "....bBBBBBBb....", "SSSSbBBBBBBbSSSS", "llllbBBBBBBbllll",
        "llllbBBBBBBbllll", "SSSSbBBBBBBbSSSS", "....bBBBBBBb....", "....bbbbbbbb....",
        "................", "................", "................", "................",
    ],
    "actuator": [
        "................", "...gggggggggg...", "...gGGGGGGGGg...", "...gG......Gg...",
        "...gG......Gg...", "...gGGGGGGGGg...", "...gggggggggg...", ".......SS.......",
        ".......SS.......", ".......SS.......", ".....SSSSSS.....", ".....S....S.....",
        ".....SSSSSS.....", "................", "................", "................",
    ],
    "wiring": [
        "................", ".kkkk......kkkk.", ".kyyk......kyyk.", ".kkkk......kkkk.",
        "..r..........b..", "..r..........b..", "..rrrrr..bbbbb..", "......r..b......",
        "......r..b......", "....ssssssss....", "....sSSSSSSs....", "....ssssssss....",
        "................", "................", "................", "................",
    ],
    "old": [
        "................", "..ssssssssssss..", "..s..........s..", "..s...S..S...s..",
        "..s..........s..", "..s...SSSS...s..", "..s..S....S..s..", "..s..........s..",
        "..ssssssssssss..", "................", "................", "................",
        "................", "................", "................", "................",
    ],
}


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "resources/pictures")
    folder.mkdir(parents=True, exist_ok=True)
    for number, rows in PICTURES.items():
        assert len(rows) == 16 and all(len(r) == 16 for r in rows), number
        (folder / f"{number}.gif").write_bytes(gif(rows))
    (folder / "239.bmp").write_bytes(word_mark())
    assert len(TOOLBOX) == 16 and all(len(r) == 16 for r in TOOLBOX)
    (folder / "103.bmp").write_bytes(bitmap(TOOLBOX))
    if len(sys.argv) > 2:
        samples = Path(sys.argv[2])
        samples.mkdir(parents=True, exist_ok=True)
        for name, rows in SAMPLE_PICTURES.items():
            assert len(rows) == 16 and all(len(r) == 16 for r in rows), name
            (samples / f"{name}.png").write_bytes(png(rows))


if __name__ == "__main__":
    main()
