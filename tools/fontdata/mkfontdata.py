#!/usr/bin/env python3
"""Generates the compiled-in font data of the layout library.

Writes three C++ sources into layout/fonts/:

  builtin_widths.cpp   widths of the 14 built-in fonts, 14 rows of 256 codes
  glyphlist_data.cpp   Unicode value -> glyph name pairs of the glyph list
  encoding_tables.cpp  the 8-bit encoding tables (WinAnsi, PDFDoc, Cp437,
                       Symbol, ZapfDingbats)

The generated files are committed; the build never runs this script. Run it
again only when the data or the rules below change:

  python3 tools/fontdata/mkfontdata.py [--out layout/fonts]

Inputs (Debian packages):
  libpdfbox2-java  the Adobe core 14 AFM files inside /usr/share/java/pdfbox2.jar
  aglfn            /usr/share/aglfn/glyphlist.txt, aglfn.txt, zapfdingbats.txt
"""

import argparse
import codecs
import os
import re
import sys
import zipfile

PDFBOX_JAR = "/usr/share/java/pdfbox2.jar"
AFM_DIR_IN_JAR = "org/apache/pdfbox/resources/afm/"
AGL_DIR = "/usr/share/aglfn"

# Row order of the compiled tables (the order in which the fonts are built).
FONTS = [
    "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic",
    "Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique",
    "Symbol", "ZapfDingbats",
]
TEXT_FONT_ROWS = 12

# Width of the euro sign (code 0x80) per family; the Adobe metrics have none.
EURO_WIDTH = {"Helvetica": 558, "Times": 500, "Courier": 600}

# Cp1252 codes without a character.
CP1252_UNDEFINED = [0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D]

# Names that the historic glyph list carries with a second Unicode value.
DOUBLE_MAPPINGS = [
    ("space", 0x00A0), ("Delta", 0x0394), ("Omega", 0x03A9), ("mu", 0x03BC),
    ("periodcentered", 0x2219), ("hyphen", 0x00AD), ("macron", 0x02C9),
    ("fraction", 0x2215), ("Tcommaaccent", 0x0162), ("Tcommaaccent", 0x021A),
    ("tcommaaccent", 0x0163), ("tcommaaccent", 0x021B),
    ("Scedilla", 0xF6C1), ("scedilla", 0xF6C2),
]
# Comma-accent names that the historic list had and the newer one dropped.
COMMA_ACCENTS = [
    "Gcommaaccent", "gcommaaccent", "Kcommaaccent", "kcommaaccent",
    "Lcommaaccent", "lcommaaccent", "Ncommaaccent", "ncommaaccent",
    "Rcommaaccent", "rcommaaccent", "Scommaaccent", "scommaaccent",
]

# Names of the expert character sets (ligatures, superior and inferior
# figures) that the older list carried and the list for new fonts dropped.
EXPERT_NAMES = [
    "ff", "fi", "fl", "ffi", "ffl",
    "onesuperior", "twosuperior", "threesuperior", "zerosuperior",
    "foursuperior", "fivesuperior", "sixsuperior", "sevensuperior",
    "eightsuperior", "ninesuperior", "nsuperior",
    "parenleftsuperior", "parenrightsuperior",
    "zeroinferior", "oneinferior", "twoinferior", "threeinferior",
    "fourinferior", "fiveinferior", "sixinferior", "seveninferior",
    "eightinferior", "nineinferior", "parenleftinferior", "parenrightinferior",
]

# Symbol encoding: the published mapping uses private-use values for the
# pieces of large brackets and the serif/sans variants; these ordinary
# characters stand in for them. Codes mapped to None have no character.
SYMBOL_OVERRIDES = {
    0x44: 0x0394, 0x57: 0x03A9, 0x6D: 0x03BC,  # Greek, not the math symbols
    0x60: 0x0305,                                # radicalex
    0xBD: 0x2502, 0xBE: 0x2500,                  # arrowvertex, arrowhorizex
    0xD2: 0x00AE, 0xD3: 0x00A9, 0xD4: 0x2122,    # register/copyright/trademark serif
    0xE2: None, 0xE3: None, 0xE4: None,          # the sans variants
    0xE6: 0x239B, 0xE7: 0x239C, 0xE8: 0x239D,
    0xE9: 0x23A1, 0xEA: 0x23A2, 0xEB: 0x23A3,
    0xEC: 0x23A7, 0xED: 0x23A8, 0xEE: 0x23A9, 0xEF: 0x23AA,
    0xF0: None,                                  # apple
    0xF4: 0x23AE,                                # integralex
    0xF6: 0x239E, 0xF7: 0x239F, 0xF8: 0x23A0,
    0xF9: 0x23A4, 0xFA: 0x23A5, 0xFB: 0x23A6,
    0xFC: 0x23AB, 0xFD: 0x23AC, 0xFE: 0x23AD,
    0xFF: None,
}

PDFDOC_HIGH = [  # 0x80 .. 0xA0
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044,
    0x2039, 0x203A, 0x2212, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018,
    0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152, 0x0160,
    0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0xFFFD,
    0x20AC,
]


def read_jar_text(jar, name):
    with zipfile.ZipFile(jar) as z:
        return z.read(name).decode("latin-1")


class Afm:
    def __init__(self, text):
        self.header = []
        self.by_name = {}
        self.by_code = {}
        for raw in text.splitlines():
            line = raw.strip()
            if not line:
                continue
            if line.startswith("Comment Copyright") or line.startswith("Notice"):
                self.header.append(line)
            if not line.startswith("C "):
                continue
            entry = {}
            for part in line.split(";"):
                tok = part.split()
                if len(tok) >= 2:
                    entry[tok[0]] = tok[1]
            code = int(entry["C"])
            width = int(float(entry.get("WX", "250")))
            name = entry.get("N")
            if name:
                self.by_name[name] = width
            if code >= 0:
                self.by_code[code] = (name, width)


def read_agl(path):
    pairs = []
    for line in open(path, encoding="utf-8"):
        if line.startswith("#") or not line.strip():
            continue
        name, values = line.strip().split(";")
        if " " in values:
            continue
        pairs.append((name, int(values, 16)))
    return pairs


def read_aglfn(path):
    names = {}
    for line in open(path, encoding="utf-8"):
        if line.startswith("#") or not line.strip():
            continue
        uv, name, _ = line.strip().split(";")
        names[name] = int(uv, 16)
    return names


def notice_of(path):
    out = []
    for line in open(path, encoding="utf-8"):
        if not line.startswith("#"):
            break
        out.append(line.rstrip("\n")[1:].strip())
    return [l for l in out if not l.startswith("---")]


def build_glyph_list():
    """The Unicode -> name pairs, one name per Unicode value.

    Rebuilt from the newer Adobe lists: the names for new fonts, the private-use
    (small capitals, old-style figures, symbol pieces) and afii names of the
    full list, the comma-accent and expert names, and the historic double
    mappings."""
    agl = read_agl(os.path.join(AGL_DIR, "glyphlist.txt"))
    aglfn = read_aglfn(os.path.join(AGL_DIR, "aglfn.txt"))
    by_uv = {}
    pairs = []

    def add(name, uv):
        if uv in by_uv:
            return
        by_uv[uv] = name
        pairs.append((name, uv))

    for name, uv in aglfn.items():
        add(name, uv)
    agl_values = dict(agl)
    for name in COMMA_ACCENTS + EXPERT_NAMES:
        add(name, agl_values[name])
    for name, uv in agl:
        if name.startswith("afii") or 0xF6BE <= uv <= 0xF8FF:
            add(name, uv)
    for name, uv in DOUBLE_MAPPINGS:
        add(name, uv)
    pairs.sort(key=lambda p: (p[0], p[1]))
    return pairs, by_uv


def c_string_list(items, per_line):
    lines = []
    for i in range(0, len(items), per_line):
        lines.append("    " + " ".join(items[i:i + per_line]))
    return "\n".join(lines)


def comment_block(lines):
    return "\n".join(("// " + l).rstrip() for l in lines)


GENERATED = "Generated by tools/fontdata/mkfontdata.py; do not edit."


def write_widths(out_dir, by_uv):
    notice = read_jar_text(PDFBOX_JAR, AFM_DIR_IN_JAR + "MustRead.html")
    m = re.search(r"This file and the 14 PostScript.*?is not modified\.", notice, re.S)
    licence = re.sub(r"\s+", " ", m.group(0))
    afms = {f: Afm(read_jar_text(PDFBOX_JAR, AFM_DIR_IN_JAR + f + ".afm")) for f in FONTS}
    rows = []
    for row, font in enumerate(FONTS):
        afm = afms[font]
        widths = [0] * 256
        if row < TEXT_FONT_ROWS:
            family = font.split("-")[0]
            bullet = afm.by_name["bullet"]
            for code in range(32, 256):
                if code in CP1252_UNDEFINED:
                    widths[code] = bullet
                    continue
                if code == 0x80:
                    widths[code] = EURO_WIDTH[family]
                    continue
                uv = ord(bytes([code]).decode("cp1252"))
                name = by_uv.get(uv)
                if name is None or name not in afm.by_name:
                    sys.exit(f"{font}: no width for code {code:#x} ({name})")
                widths[code] = afm.by_name[name]
        else:
            for code in range(32, 256):
                if 0x7F <= code <= 0xA0:
                    continue
                if code in afm.by_code:
                    widths[code] = afm.by_code[code][1]
        widths[0] = widths[32]
        rows.append(widths)
    for upright, slanted in ((0, 2), (1, 3), (8, 10), (9, 11)):
        if rows[upright] != rows[slanted]:
            sys.exit(f"{FONTS[slanted]} differs from {FONTS[upright]}")

    copyrights = []
    for font in FONTS:
        for line in afms[font].header:
            copyrights.append(f"{font}: {line}")
    text = [
        "// " + GENERATED,
        "//",
        "// Advance widths (thousandths of an em) of the 14 standard fonts, taken",
        "// from the Adobe Core 14 AFM files. Modified: the widths are indexed by",
        "// Windows-1252 code for the text fonts and by the font's own code for Symbol",
        "// and ZapfDingbats; code 0 has the width of the space, codes 1-31 none,",
        "// undefined Windows-1252 codes the width of the bullet, 0x80 a euro width",
        "// of its own, and Symbol and ZapfDingbats nothing at 0x7F-0xA0.",
        "//",
        "// Licence of the AFM files (Adobe Systems, Core 14 AFM Files - ReadMe):",
        comment_block(wrap(licence, 76)),
        "//",
        comment_block(copyrights),
        "",
        '#include "fonts/fontdata.h"',
        "",
        "const uint16_t g_builtin_widths[14][256] = {",
    ]
    for row, widths in enumerate(rows):
        text.append(f"    // {row} {FONTS[row]}")
        text.append("    {")
        text.append(c_string_list([f"{w}," for w in widths], 16))
        text.append("    },")
    text.append("};")
    write(out_dir, "builtin_widths.cpp", text)


def wrap(text, width):
    words = text.split()
    lines, line = [], ""
    for w in words:
        if line and len(line) + 1 + len(w) > width:
            lines.append(line)
            line = w
        else:
            line = f"{line} {w}" if line else w
    if line:
        lines.append(line)
    return lines


def write_glyph_list(out_dir, pairs):
    notice = notice_of(os.path.join(AGL_DIR, "glyphlist.txt"))
    text = [
        "// " + GENERATED,
        "//",
        "// Glyph names of Unicode values, rebuilt from the Adobe Glyph List and the",
        "// Adobe Glyph List For New Fonts (modified: one name per Unicode value, the",
        "// names of the older list restored where the newer lists differ).",
        "//",
        comment_block(notice),
        "",
        '#include "fonts/fontdata.h"',
        "",
        f"const int g_glyph_list_count = {len(pairs)};",
        "",
        "const uint16_t g_glyph_list_unicode[] = {",
        c_string_list([f"0x{uv:04X}," for _, uv in pairs], 10),
        "};",
        "",
        "const char* const g_glyph_list_names[] = {",
        c_string_list([f'"{n}",' for n, _ in pairs], 6),
        "};",
    ]
    write(out_dir, "glyphlist_data.cpp", text)


def write_encodings(out_dir, by_uv):
    agl = dict(read_agl(os.path.join(AGL_DIR, "glyphlist.txt")))
    winansi = []
    for code in range(256):
        try:
            winansi.append(ord(bytes([code]).decode("cp1252")))
        except UnicodeDecodeError:
            winansi.append(0xFFFD)
    pdfdoc = list(range(256))
    pdfdoc[0x80:0xA1] = PDFDOC_HIGH
    cp437 = [ord(bytes([c]).decode("cp437")) for c in range(0x80, 0x100)]

    symbol_afm = Afm(read_jar_text(PDFBOX_JAR, AFM_DIR_IN_JAR + "Symbol.afm"))
    symbol = [0] * 256
    for code in range(0x20, 0x100):
        if code in SYMBOL_OVERRIDES:
            symbol[code] = SYMBOL_OVERRIDES[code] or 0
            continue
        if 0x7F <= code <= 0x9F or code not in symbol_afm.by_code:
            continue
        name = symbol_afm.by_code[code][0]
        uv = agl[name]
        if 0xE000 <= uv <= 0xF8FF:
            sys.exit(f"Symbol {code:#x} {name}: private-use value left")
        symbol[code] = uv

    zapf_names = dict(read_agl(os.path.join(AGL_DIR, "zapfdingbats.txt")))
    zapf_afm = Afm(read_jar_text(PDFBOX_JAR, AFM_DIR_IN_JAR + "ZapfDingbats.afm"))
    zapf = [0] * 256
    for code in range(0x20, 0x100):
        if 0x7F <= code <= 0xA0 or code not in zapf_afm.by_code:
            continue
        name = zapf_afm.by_code[code][0]
        zapf[code] = 0x20 if name == "space" else zapf_names[name]

    def table(name, values, count):
        return [f"const uint16_t {name}[{count}] = {{",
                c_string_list([f"0x{v:04X}," for v in values], 8), "};", ""]

    text = [
        "// " + GENERATED,
        "//",
        "// The 8-bit encoding tables: byte -> UTF-16 value. Symbol and ZapfDingbats",
        "// follow the published Adobe mappings (Symbol with ordinary characters in",
        "// place of private-use values); 0 marks a code without a character there.",
        "",
        '#include "fonts/fontdata.h"',
        "",
    ]
    text += table("g_winansi_table", winansi, 256)
    text += table("g_pdfdoc_table", pdfdoc, 256)
    text += table("g_cp437_upper_table", cp437, 128)
    text += table("g_symbol_table", symbol, 256)
    text += table("g_zapfdingbats_table", zapf, 256)
    write(out_dir, "encoding_tables.cpp", text[:-1])


def write(out_dir, name, lines):
    path = os.path.join(out_dir, name)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote", path)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "layout", "fonts"))
    args = parser.parse_args()
    pairs, by_uv = build_glyph_list()
    write_widths(args.out, by_uv)
    write_glyph_list(args.out, pairs)
    write_encodings(args.out, by_uv)
    print(f"glyph list: {len(pairs)} pairs")


if __name__ == "__main__":
    main()
