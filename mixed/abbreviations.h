// SPDX-License-Identifier: MIT
// Thai abbreviations, typed as their keys: the months (ม.ค.), the eras (พ.ศ., ค.ศ.),
// titles (ดร., ผศ.), places and units (จ., กม.), the hour (น.). Their letters are
// short Thai pieces between full stops, which neither reading can tell from ASCII by
// itself; a chunk that spells one of them, with the keymapped font's full stop (at
// '*') or with an ASCII one, is read as the abbreviation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mixed {

// Whether `chunk` spells a Thai abbreviation of the list in keys, each full stop
// typed as '*' or '.'. An abbreviation of one letter is taken with the font's full stop,
// or with an ASCII one only at the key of a sign ([. ล.; a., v., 8. are ASCII); the
// font's solidus may come first with the font's full stops (2d,* /กม.).
bool IsThaiAbbreviation(std::string_view chunk);

// Whether the ASCII letter `key` with a full stop spells a Thai abbreviation of one
// letter (L. ศ., l. ส.).
bool IsOneLetterAbbreviation(char key);

// Whether `chunk` is a common English abbreviation with its ASCII full stops (e.g.,
// i.e., etc., a.m., Mr.), with a bracket before it or a comma, colon, semicolon or
// bracket after it: their keymapped readings (รใำใ) are never Thai.
bool IsEnglishAbbreviation(std::string_view chunk);

}  // namespace mixed
