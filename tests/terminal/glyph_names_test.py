#!/usr/bin/env python3
"""The terminal's glyphs and ASCII stand-ins for all 256 code page 437 bytes, against the
Unicode names of the characters.

    glyph_names_test.py GLYPH_TABLE

GLYPH_TABLE prints "HH<TAB>glyph<TAB>stand-in" per byte. The glyphs must be code page 437
as Python's codec has it (the control bytes as on the PC screen); each stand-in must follow
from the character's name: box drawings by their shape, blocks and shades as '#', letters
as their letter without accents, and the other signs as listed here by name.
"""

import subprocess
import sys
import unicodedata

CONTROL_GLYPHS = [0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
                  0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
                  0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC]

# Signs that are neither letters nor box drawings, by name.
SIGNS = {
    "SPACE": " ", "NO-BREAK SPACE": " ",
    "WHITE SMILING FACE": "o", "BLACK SMILING FACE": "o", "WHITE CIRCLE": "o", "MALE SIGN": "o",
    "FEMALE SIGN": "o", "DEGREE SIGN": "o",
    "BLACK HEART SUIT": "*", "BLACK DIAMOND SUIT": "*", "BLACK CLUB SUIT": "*", "BLACK SPADE SUIT": "*",
    "WHITE SUN WITH RAYS": "*",
    "BULLET": ".", "BULLET OPERATOR": ".", "MIDDLE DOT": ".",
    "INVERSE BULLET": "#", "INVERSE WHITE CIRCLE": "#", "BLACK SQUARE": "#",
    "EIGHTH NOTE": "d", "BEAMED EIGHTH NOTES": "d",
    "BLACK RIGHT-POINTING POINTER": ">", "BLACK LEFT-POINTING POINTER": "<", "RIGHTWARDS ARROW": ">",
    "LEFTWARDS ARROW": "<", "UPWARDS ARROW": "^", "DOWNWARDS ARROW": "v", "UP DOWN ARROW": "|",
    "UP DOWN ARROW WITH BASE": "|", "LEFT RIGHT ARROW": "-", "BLACK UP-POINTING TRIANGLE": "^",
    "BLACK DOWN-POINTING TRIANGLE": "v", "HOUSE": "^",
    "DOUBLE EXCLAMATION MARK": "!", "INVERTED EXCLAMATION MARK": "!", "INVERTED QUESTION MARK": "?",
    "PILCROW SIGN": "P", "SECTION SIGN": "S", "BLACK RECTANGLE": "_", "RIGHT ANGLE": "L",
    "CENT SIGN": "c", "POUND SIGN": "L", "YEN SIGN": "Y", "PESETA SIGN": "P", "MICRO SIGN": "u",
    "FEMININE ORDINAL INDICATOR": "a", "MASCULINE ORDINAL INDICATOR": "o",
    "REVERSED NOT SIGN": "-", "NOT SIGN": "-", "VULGAR FRACTION ONE HALF": "?", "VULGAR FRACTION ONE QUARTER": "?",
    "LEFT-POINTING DOUBLE ANGLE QUOTATION MARK": "<", "RIGHT-POINTING DOUBLE ANGLE QUOTATION MARK": ">",
    "INFINITY": "8", "INTERSECTION": "n", "IDENTICAL TO": "=", "PLUS-MINUS SIGN": "+",
    "GREATER-THAN OR EQUAL TO": ">", "LESS-THAN OR EQUAL TO": "<", "TOP HALF INTEGRAL": "(",
    "BOTTOM HALF INTEGRAL": ")", "DIVISION SIGN": "/", "ALMOST EQUAL TO": "~", "SQUARE ROOT": "v",
    "SUPERSCRIPT TWO": "2",
}
# Letters drawn by their shape rather than their sound.
LETTER_SHAPES = {"LATIN SMALL LETTER SHARP S": "B", "GREEK CAPITAL LETTER THETA": "O",
                 "GREEK CAPITAL LETTER OMEGA": "O"}
GREEK = {"ALPHA": "a", "GAMMA": "g", "PI": "p", "SIGMA": "s", "TAU": "t", "PHI": "f", "DELTA": "d",
         "EPSILON": "e"}


def expected_glyph(byte):
    if byte < 0x20:
        return chr(CONTROL_GLYPHS[byte])
    if byte == 0x7F:
        return "\u2302"
    return bytes([byte]).decode("cp437")


def expected_stand_in(character):
    if " " < character < "\x7f":
        return character
    name = unicodedata.name(character)
    if name in SIGNS:
        return SIGNS[name]
    if name in LETTER_SHAPES:
        return LETTER_SHAPES[name]
    if name.startswith("BOX DRAWINGS "):
        words = set(name.split()[2:])
        weights = {"LIGHT", "HEAVY", "DOUBLE"}
        if words <= weights | {"HORIZONTAL"}:
            return "=" if "DOUBLE" in words else "-"
        if words <= weights | {"VERTICAL"}:
            return "|"
        return "+"
    if "BLOCK" in name or "SHADE" in name:
        return "#"
    if " LETTER " in name:
        letter = name.split(" LETTER ")[1].split()[0]
        if name.startswith("GREEK"):
            letter = GREEK[letter]
        small = " SMALL " in name
        return letter[0].lower() if small else letter[0].upper()
    raise KeyError(f"no stand-in rule for {name}")


def main():
    lines = subprocess.run([sys.argv[1]], check=True, capture_output=True).stdout.decode("utf-8").splitlines()
    failures = []
    if len(lines) != 256:
        failures.append(f"{len(lines)} lines, not 256")
    for line in lines:
        code, glyph, stand_in = line.split("\t")
        byte = int(code, 16)
        want_glyph = expected_glyph(byte)
        if glyph != want_glyph:
            failures.append(f"byte {code}: glyph U+{ord(glyph[0]) if glyph else 0:04X}, want U+{ord(want_glyph):04X}")
            continue
        try:
            want = expected_stand_in(want_glyph)
        except KeyError as error:
            failures.append(f"byte {code}: {error}")
            continue
        if stand_in != want:
            failures.append(f"byte {code} {want_glyph} ({unicodedata.name(want_glyph)}): stand-in {stand_in!r}, want {want!r}")
    for failure in failures:
        print(failure)
    print(f"{len(failures)} wrong byte(s)" if failures else "all 256 glyphs and stand-ins match their names")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
