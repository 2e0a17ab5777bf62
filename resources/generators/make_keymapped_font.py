#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Builds the keymapped Thai font "Thai Keymapped Naro" from a TLWG Thai font.

    make_keymapped_font.py SOURCE.ttf CHARMAP.txt OUTPUT.ttf

CHARMAP.txt is what the font draws at each code point it adds, as printed by
charmap.cpp from the converters' tables and glyph map of convert/ (this script
holds no table of its own), one line per code point, in hex:
    glyph P U   draw P as the source draws the character U
    box P C     draw P as a box with the two hex digits of code C
The output font

  - keeps the source's glyphs, hinting and its Unicode Thai;
  - draws each keymapped code 32..126 (an ASCII code point) as the character its
    KeyToTIS entry stands for, so that keymapped text in any program shows Thai;
  - draws the ASCII marks that the keymapped set holds at the code of another key
    (quotation mark, parentheses, comma, full stop, solidus, question mark) also at
    their fullwidth forms U+FF02..U+FF1F: that is how the editor's text area holds
    them, since this font's own ASCII code points draw Thai;
  - applies the source's Thai shaping to keymapped text too, which programs shape
    as Latin or Common script;
  - has a box with two hex digits for each placeholder of the text area: control
    pictures U+2400..U+241F for control codes, U+2421 for 127, and U+F780..U+F7FF
    for the codes 128..255.

Needs only fontTools (Debian's python3-fonttools). Exits with a message and status 1
on any error, leaving no output file.
"""

import copy
import os
import sys

from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables as ot
from fontTools.ttLib.tables._c_m_a_p import cmap_format_4

FAMILY = "Thai Keymapped Naro"
STYLE = "Regular"
POSTSCRIPT_NAME = "ThaiKeymappedNaro"
YEAR_OF_CHANGE = "2026"

SARA_AM, NIKHAHIT, SARA_AA = 0x0E33, 0x0E4D, 0x0E32
# The marks over which a shaper for Thai moves the NIKHAHIT of a SARA AM: it writes
# NIKHAHIT before the run of above-base marks that precedes the SARA AM.
ABOVE_BASE_MARKS = [0x0E31, *range(0x0E34, 0x0E38), *range(0x0E47, 0x0E4F)]
LONGEST_MARK_RUN = 4


class Failure(Exception):
    pass


def read_charmap(path):
    """The printed map as two dicts: {code point: character it is drawn as} and
    {code point: code its box shows}."""
    glyphs, boxes = {}, {}
    with open(path, encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            words = line.split()
            if not words:
                continue
            if len(words) != 3 or words[0] not in ("glyph", "box"):
                raise Failure(f"{path}:{number}: expected 'glyph P U' or 'box P C'")
            point, value = int(words[1], 16), int(words[2], 16)
            if point in glyphs or point in boxes:
                raise Failure(f"{path}:{number}: U+{point:04X} given twice")
            (glyphs if words[0] == "glyph" else boxes)[point] = value
    if not all(k in glyphs for k in range(0x20, 0x7F)):
        raise Failure(f"{path}: expected a glyph for each keymapped code 32..126")
    return glyphs, boxes


# ---- placeholder glyphs: a box with the two hex digits of the code -------------------

DIGITS = {  # 3 x 5 dots, top row first
    "0": ("111", "101", "101", "101", "111"), "1": ("010", "110", "010", "010", "111"),
    "2": ("111", "001", "111", "100", "111"), "3": ("111", "001", "111", "001", "111"),
    "4": ("101", "101", "111", "001", "001"), "5": ("111", "100", "111", "001", "111"),
    "6": ("111", "100", "111", "101", "111"), "7": ("111", "001", "001", "001", "001"),
    "8": ("111", "101", "111", "101", "111"), "9": ("111", "101", "111", "001", "111"),
    "A": ("010", "101", "111", "101", "101"), "B": ("110", "101", "110", "101", "110"),
    "C": ("011", "100", "100", "100", "011"), "D": ("110", "101", "101", "101", "110"),
    "E": ("111", "100", "111", "100", "111"), "F": ("111", "100", "111", "100", "100"),
}
# Measured in pixels of the editor's 21 px, so that the boxes are sharp there: a dot of
# the digits is 2 px, the frame 1 px, with 1 px inside and 1 px either side of it.
PIXEL = 1000 / 21  # font units, for the source's 1000 units per em
DOT, STROKE, PAD, SIDE_BEARING = 2, 1, 1, 1
BOX_WIDTH = 2 * (STROKE + PAD) + 7 * DOT   # two digits of 3 dots and one dot between
BOX_HEIGHT = 2 * (STROKE + PAD) + 5 * DOT
PLACEHOLDER_ADVANCE = round((BOX_WIDTH + 2 * SIDE_BEARING) * PIXEL)


def rectangle(pen, x0, y0, x1, y1, outer=True):
    """A rectangle given in pixels. TrueType fills clockwise contours; a
    counter-clockwise one cuts a hole."""
    corners = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
    if not outer:
        corners.reverse()
    corners = [(round(x * PIXEL), round(y * PIXEL)) for x, y in corners]
    pen.moveTo(corners[0])
    for corner in corners[1:]:
        pen.lineTo(corner)
    pen.closePath()


def placeholder_glyph(code, glyph_set):
    pen = TTGlyphPen(glyph_set)
    x0, y0 = SIDE_BEARING, 0
    x1, y1 = x0 + BOX_WIDTH, y0 + BOX_HEIGHT
    rectangle(pen, x0, y0, x1, y1)
    rectangle(pen, x0 + STROKE, y0 + STROKE, x1 - STROKE, y1 - STROKE, outer=False)
    top = y1 - STROKE - PAD
    for i, digit in enumerate(f"{code:02X}"):
        left = x0 + STROKE + PAD + i * 4 * DOT
        for row, dots in enumerate(DIGITS[digit]):
            y = top - (row + 1) * DOT
            col = 0
            while col < 3:  # one rectangle per run of dots in the row
                if dots[col] == "1":
                    end = col
                    while end < 3 and dots[end] == "1":
                        end += 1
                    rectangle(pen, left + col * DOT, y, left + end * DOT, y + DOT)
                    col = end
                else:
                    col += 1
    return pen.glyph()


# ---- OpenType layout ------------------------------------------------------------------

def substitution_records(subtable):
    """The SubstLookupRecords of a contextual GSUB subtable (types 5 and 6)."""
    if subtable.Format == 3:
        return list(subtable.SubstLookupRecord)
    records = []
    for rule_set in (getattr(subtable, "ChainSubRuleSet", None) or getattr(subtable, "SubRuleSet", None)
                     or getattr(subtable, "ChainSubClassSet", None) or getattr(subtable, "SubClassSet", None)
                     or []):
        if rule_set is None:
            continue
        for rule in (getattr(rule_set, "ChainSubRule", None) or getattr(rule_set, "SubRule", None)
                     or getattr(rule_set, "ChainSubClassRule", None) or getattr(rule_set, "SubClassRule", None)
                     or []):
            records.extend(rule.SubstLookupRecord)
    return records


def insert_first_lookup(gsub, lookup):
    """Puts `lookup` at index 0 of the lookup list and renumbers every reference."""
    lookups = gsub.LookupList.Lookup
    for existing in lookups:
        if existing.LookupType == 7:
            raise Failure("extension lookups are not supported")
        if existing.LookupType in (5, 6):
            for subtable in existing.SubTable:
                for record in substitution_records(subtable):
                    record.LookupListIndex += 1
    for record in gsub.FeatureList.FeatureRecord:
        record.Feature.LookupListIndex = [i + 1 for i in record.Feature.LookupListIndex]
        record.Feature.LookupCount = len(record.Feature.LookupListIndex)
    lookups.insert(0, lookup)
    gsub.LookupList.LookupCount = len(lookups)


def append_lookup(gsub, lookup):
    gsub.LookupList.Lookup.append(lookup)
    gsub.LookupList.LookupCount = len(gsub.LookupList.Lookup)
    return gsub.LookupList.LookupCount - 1


def new_lookup(lookup_type, subtables):
    lookup = ot.Lookup()
    lookup.LookupType = lookup_type
    lookup.LookupFlag = 0
    lookup.SubTable = subtables
    lookup.SubTableCount = len(subtables)
    return lookup


def coverage(glyphs):
    c = ot.Coverage()
    c.glyphs = list(glyphs)
    return c


def lookup_record(sequence_index, lookup_index):
    r = ot.SubstLookupRecord()
    r.SequenceIndex = sequence_index
    r.LookupListIndex = lookup_index
    return r


def single_substitution(gsub, mapping):
    subtable = ot.SingleSubst()
    subtable.Format = 2
    subtable.mapping = dict(mapping)
    return append_lookup(gsub, new_lookup(1, [subtable]))


def multiple_substitution(gsub, mapping):
    subtable = ot.MultipleSubst()
    subtable.Format = 1
    subtable.mapping = dict(mapping)
    return append_lookup(gsub, new_lookup(2, [subtable]))


def sara_am_lookup(gsub, cmap):
    """A lookup that writes SARA AM as NIKHAHIT + SARA AA, the NIKHAHIT moved before the
    above-base marks right in front of it: what a shaper for Thai does before it applies
    the font's lookups, and what a shaper for Latin never does. Without it, keymapped
    text draws a SARA AM after a tone mark with two rings and the tone mark too low."""
    am, nikhahit, aa = cmap[SARA_AM], cmap[NIKHAHIT], cmap[SARA_AA]
    above = [cmap[u] for u in ABOVE_BASE_MARKS if u in cmap]
    # Indices as they are once this lookup is inserted at 0.
    to_aa = single_substitution(gsub, {am: aa}) + 1
    split = multiple_substitution(gsub, {am: [nikhahit, aa]}) + 1
    prefix = multiple_substitution(gsub, {g: [nikhahit, g] for g in above}) + 1
    subtables = []
    # The longest run first: at its first mark the whole run matches.
    for run in range(LONGEST_MARK_RUN, -1, -1):
        s = ot.ChainContextSubst()
        s.Format = 3
        s.BacktrackCoverage, s.LookAheadCoverage = [], []
        s.BacktrackGlyphCount = s.LookAheadGlyphCount = 0
        s.InputCoverage = [coverage(above) for _ in range(run)] + [coverage([am])]
        s.InputGlyphCount = run + 1
        # SARA AM's own record first: the multiple substitution shifts what follows it.
        s.SubstLookupRecord = [lookup_record(run, to_aa), lookup_record(0, prefix)] if run else \
            [lookup_record(0, split)]
        s.SubstCount = len(s.SubstLookupRecord)
        subtables.append(s)
    return new_lookup(6, subtables)


def script_record(table, tag):
    for record in table.ScriptList.ScriptRecord:
        if record.ScriptTag == tag:
            return record
    return None


def set_script(table, tag, script):
    record = script_record(table, tag)
    if record is None:
        record = ot.ScriptRecord()
        record.ScriptTag = tag
        table.ScriptList.ScriptRecord.append(record)
        table.ScriptList.ScriptRecord.sort(key=lambda r: r.ScriptTag)
        table.ScriptList.ScriptCount = len(table.ScriptList.ScriptRecord)
    record.Script = script


def lang_systems(script):
    if script.DefaultLangSys is not None:
        yield script.DefaultLangSys
    for record in script.LangSysRecord:
        yield record.LangSys


def give_latin_the_thai_features(font, cmap):
    gsub, gpos = font["GSUB"].table, font["GPOS"].table
    thai_gsub, thai_gpos = script_record(gsub, "thai"), script_record(gpos, "thai")
    if thai_gsub is None or thai_gpos is None:
        raise Failure("the source font has no Thai GSUB and GPOS")

    insert_first_lookup(gsub, sara_am_lookup(gsub, cmap))
    # Each Thai 'ccmp' gets a twin with the SARA AM lookup in front, for Latin and Common
    # script only: a shaper takes the first feature of a tag in a language system.
    latin = copy.deepcopy(thai_gsub.Script)
    twins = {}
    features = gsub.FeatureList.FeatureRecord
    for lang_sys in lang_systems(latin):
        for n, index in enumerate(lang_sys.FeatureIndex):
            if features[index].FeatureTag != "ccmp":
                continue
            if index not in twins:
                twin = copy.deepcopy(features[index])
                twin.Feature.LookupListIndex = [0] + twin.Feature.LookupListIndex
                twin.Feature.LookupCount = len(twin.Feature.LookupListIndex)
                features.append(twin)
                twins[index] = len(features) - 1
            lang_sys.FeatureIndex[n] = twins[index]
    if not twins:
        raise Failure("the source font's Thai script has no 'ccmp' feature")
    if [r.FeatureTag for r in features] != sorted(r.FeatureTag for r in features):
        raise Failure("the source font's GSUB features are not in the expected order")
    gsub.FeatureList.FeatureCount = len(features)
    for tag in ("DFLT", "latn"):
        set_script(gsub, tag, copy.deepcopy(latin))
        set_script(gpos, tag, copy.deepcopy(thai_gpos.Script))


# ---- the font -------------------------------------------------------------------------

def set_names(font, source_family, source_version):
    name = font["name"]
    kept = {0, 8, 13, 14, 19}  # copyright, maker, licence, licence address, sample text
    name.names = [r for r in name.names if r.nameID in kept]
    version = f"{source_version}; {FAMILY}"
    notice = (f"{FAMILY} is a modified version of {source_family} {source_version.replace('Version ', '')}"
              f" by TLWG, changed for TisPad in {YEAR_OF_CHANGE}: it also draws Thai at the ASCII codes"
              " of keymapped Thai text, shapes that text as Thai, draws the ASCII marks of keymapped"
              " text at their fullwidth forms, and has placeholder glyphs for control codes, 127"
              " and the codes 128..255.")
    values = {1: FAMILY, 2: STYLE, 3: f"{FAMILY}: {version}", 4: FAMILY, 5: version,
              6: POSTSCRIPT_NAME, 10: notice, 16: FAMILY, 17: STYLE}
    for name_id, value in values.items():
        name.setName(value, name_id, 1, 0, 0)
        name.setName(value, name_id, 3, 1, 0x409)
    name.names.sort(key=lambda r: (r.platformID, r.platEncID, r.langID, r.nameID))


def build(source_path, charmap_path, output_path):
    glyphs, boxes = read_charmap(charmap_path)
    font = TTFont(source_path, recalcTimestamp=False)
    source_cmap = font.getBestCmap()
    source_family = font["name"].getDebugName(1)
    source_version = font["name"].getDebugName(5).strip()

    def glyph_for(u):
        if u not in source_cmap:
            raise Failure(f"the source font has no glyph for U+{u:04X}")
        return source_cmap[u]

    cmap = {u: g for u, g in source_cmap.items() if not 0x20 <= u <= 0x7E}
    for point, u in glyphs.items():
        cmap[point] = glyph_for(u)

    if font["head"].unitsPerEm != 1000:
        raise Failure("the source font must have 1000 units per em")
    glyf, hmtx = font["glyf"], font["hmtx"]
    glyph_classes = font["GDEF"].table.GlyphClassDef.classDefs
    for point, code in boxes.items():
        glyph_name = f"placeholder{code:02X}"
        glyph = placeholder_glyph(code, glyf)
        glyf[glyph_name] = glyph
        glyph.recalcBounds(glyf)
        hmtx.metrics[glyph_name] = (PLACEHOLDER_ADVANCE, glyph.xMin)
        glyph_classes[glyph_name] = 1  # a base glyph
        cmap[point] = glyph_name
    font.setGlyphOrder(glyf.glyphOrder)

    subtables = []
    for platform_id, encoding_id in ((0, 3), (3, 1)):
        subtable = cmap_format_4(4)
        subtable.platformID, subtable.platEncID, subtable.language = platform_id, encoding_id, 0
        subtable.cmap = dict(sorted(cmap.items()))
        subtables.append(subtable)
    font["cmap"].tables = subtables

    give_latin_the_thai_features(font, source_cmap)
    set_names(font, source_family, source_version)
    if "FFTM" in font:
        del font["FFTM"]  # the source's build time stamp
    os2 = font["OS/2"]
    os2.recalcUnicodeRanges(font)
    os2.updateFirstAndLastCharIndex(font)

    temporary = output_path + ".part"
    font.save(temporary)
    os.replace(temporary, output_path)


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    try:
        build(argv[1], argv[2], argv[3])
    except (OSError, ValueError, KeyError, Failure) as e:
        print(f"{argv[0]}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
