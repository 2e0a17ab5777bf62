// SPDX-License-Identifier: MIT
// The scan of a line into chunks, with what their shapes alone decide.
#include "mixed/splitter.h"

#include <algorithm>
#include <cstring>

#include "convert/tables.h"
#include "mixed/abbreviations.h"
#include "mixed/chunk_cache.h"
#include "mixed/format_codes.h"
#include "mixed/splitter_parts.h"

namespace mixed {

bool Splitter::MarkupByShape(std::string_view line, std::string_view text, std::size_t end) const {
  switch (MarkupPartOf(text)) {
    case MarkupPart::Brace:
    case MarkupPart::Attribute: return true;
    case MarkupPart::Variable: return !thai_.KeepsRules(text);
    case MarkupPart::TagStart: {
      // A tag that goes on past a space: its attribute follows.
      std::size_t next = end;
      while (next < line.size() && (line[next] == ' ' || line[next] == '\t')) ++next;
      std::size_t next_end = next;
      while (next_end < line.size() && IsChunkCode(static_cast<unsigned char>(line[next_end]))) ++next_end;
      return FormatCodeAt(line.substr(next, next_end - next), 0) > 0 && line[next] != '%' && line[next] != '$' &&
             line[next] != '<' && line[next] != '&' && line[next] != '{';
    }
    case MarkupPart::None: break;
  }
  return false;
}

bool Splitter::ByShape(std::string_view text) const {
  // A number, a URL or an e-mail address is read as ASCII by its shape alone, unless
  // keymapped Thai could take that shape: then only when its Thai reading breaks the
  // input rules.
  const LatinEvidence::Aside shape = LatinEvidence::AsideShape(text);
  return shape == LatinEvidence::Aside::Sure || (shape == LatinEvidence::Aside::Likely && !thai_.KeepsRules(text)) ||
         IsFormatCodeChunk(text);
}

[[gnu::always_inline]] inline Splitter::Chunk& Splitter::NewChunk(std::vector<Chunk>& chunks, std::size_t& used,
                                                                   std::size_t begin, std::size_t end) {
  if (used == chunks.size()) chunks.emplace_back();
  Chunk& c = chunks[used++];
  c.begin = begin;
  c.end = end;
  c.by_shape = c.abbreviation = false;
  c.hash = 0;
  return c;
}

// Out of line: one copy for its several callers, which the instruction cache holds.
[[gnu::noinline]] void Splitter::AddChunk(std::string_view line, std::size_t i, std::size_t e, unsigned kinds,
                                          std::vector<Chunk>& chunks, std::size_t& used, LineShapes& shapes) {
  const auto* codes = reinterpret_cast<const unsigned char*>(line.data());
  Chunk& c = NewChunk(chunks, used, i, e);
  const std::string_view text = line.substr(i, e - i);
  // Only a chunk that starts as a number does, or as a URL does and holds a solidus or
  // a full stop, or holds a full stop and an at sign or a solidus, can have the shape
  // of one. (Keymapped Thai starts with h, f or w often: ้ ด ไ.)
  const unsigned first = kCodeKind[codes[i]];
  c.by_shape = (((first & (kStartsNumber | kStartsCode)) ||
                 ((first & kStartsUrl) && (kinds & (kFullStop | kAtOrSolidus))) ||
                 (kinds & (kFullStop | kAtOrSolidus)) == (kFullStop | kAtOrSolidus)) &&
                ByShape(text)) ||
               (((first & kStartsCode) || text.back() == '"' || text.back() == '\'' || text.back() == '>') &&
                MarkupByShape(line, text, e));
  if (c.by_shape) {
    // A date pattern in brackets or quotation marks ((HH:mm)) is one too, for its fields.
    if ((first & kStartsCode) && text.size() > 3 && (kCodeKind[static_cast<unsigned char>(text[1])] & kStartsDate) &&
        MayStartDatePattern(text.substr(1)) && DatePatternAt(text, 1))
      shapes.date_pattern = true;
  } else {
    // Shapes that few chunks can have, each behind a test of a code or two.
    const std::size_t n = text.size();
    const char last = text.back();
    if (n <= 2) {
      // The fields of a date pattern standing alone, in a line that holds one (d MMMM y).
      if (IsDateField(text)) shapes.date_fields = true;
      // The prefix of a hexadecimal number, before a placeholder: 0x{ $keyId }.
      if (n == 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) c.by_shape = true;
      // A consonant standing alone is no Thai word but ณ: the code is ASCII (กลุ่ม C, a
      // comma or a hyphen between Thai words, not ม or ข).
      if (n == 1) {
        const std::uint8_t tis = tis::kTables.KeyToTIS(codes[i]);
        if (tis >= 0xA1 && tis <= 0xCE && tis != 0xB3) c.by_shape = true;
      }
    } else if ((first & kStartsDate) && MayStartDatePattern(text) && IsFormatCodeChunk(text)) {
      // A date or time pattern (EEEE, H:mm).
      c.by_shape = shapes.date_pattern = true;
    } else if ((text[0] == '-' || text[0] == '_' || (n >= 4 && (text[0] == '=' || text[0] == '~' || text[0] == '+' ||
                                                                 text[0] == '#'))) &&
               text.find_first_not_of(text[0]) == std::string_view::npos) {
      // A rule of hyphens, underscores or equals signs (--------, ====): ขขขข is no Thai,
      // nor ๘๘๘๘ a number.
      c.by_shape = true;
    }
    if ((last == '.' || (n > 2 && text[n - 2] == '.')) && n <= 10 && IsEnglishAbbreviation(text)) c.by_shape = true;
    // The rest by the first code, for few branches on the common chunk.
    const char f = text[0];
    if (f >= 'A' && f <= 'Z') {
      // A protocol's name with its version (IPv4, SSLv3, TLSv1.2; as Thai ณญอภ).
      if (n >= 4 && n <= 12) {
        std::size_t v = 1;
        while (v < n && text[v] >= 'A' && text[v] <= 'Z') ++v;
        constexpr std::string_view kProtocols[] = {"IP", "SSL", "TLS", "DTLS", "SNMP", "SMB", "NFS", "HTTP", "ICMP"};
        if (v + 1 < n && text[v] == 'v' && text[v + 1] >= '0' && text[v + 1] <= '9' &&
            text.find_first_not_of("0123456789.", v + 1) == std::string_view::npos && last != '.' &&
            std::find(std::begin(kProtocols), std::end(kProtocols), text.substr(0, v)) != std::end(kProtocols))
          c.by_shape = true;
      }
    } else if (f == '/') {
      // A chat command, a solidus before a word of the word list (/help): no Thai word
      // at ฝ's key reads as one.
      if (n >= 4 && n <= 16 && !c.by_shape) {
        std::size_t k = 1;
        while (k < n && text[k] >= 'a' && text[k] <= 'z') ++k;
        if (k == n && latin_.Knows(text.substr(1))) c.by_shape = true;
      }
    } else if (f == '-') {
      // A short option before its long form (-h, --help); as Thai ข้ม.
      if ((n == 2 || (n == 3 && last == ',')) && IsAlnum(text[1])) {
        std::size_t next = e;
        while (next < line.size() && line[next] == ' ') ++next;
        if (next + 2 < line.size() && line[next] == '-' && line[next + 1] == '-' && IsAlnum(line[next + 2]))
          c.by_shape = true;
      }
    } else if (f == '"' || f == '\'') {
      // A sign in quotation marks: "=", '<'. As Thai it would be ๑๘๑ or ฿<฿.
      if (n == 3 && last == f && !IsAlnum(text[1])) c.by_shape = true;
    } else if (f == '(') {
      // The per-cent sign as a unit, in brackets: (%). As Thai digits it would be ๕๔๖.
      if (n == 3 && text[1] == '%' && last == ')') c.by_shape = true;
    } else if (f == 'x') {
      // The names of the PC's processors.
      if (text == "x86" || text == "x64") c.by_shape = true;
    }
    // A range of capitals or digits, in brackets or not: (A-Z), 0-9. (Small letters
    // are Thai ones too: d-f is ก-ด.)
    if ((n == 3 && IsAlnum(f)) || (n == 5 && f == '(' && last == ')')) {
      const std::size_t at = n == 5;
      const char from = text[at], to = text[at + 2];
      auto kind = [](char x) { return x >= 'A' && x <= 'Z' ? 1 : x >= '0' && x <= '9' ? 2 : 0; };
      if (text[at + 1] == '-' && kind(from) != 0 && kind(from) == kind(to) && from != to) c.by_shape = true;
    }
    // A key combination: Ctrl+C, Alt+F4; its first modifier has two to seven letters.
    if (!c.by_shape && n >= 3 && n <= 32 && ((f >= 'A' && f <= 'Z') || f == '(') &&
        std::memchr(text.data() + 2, '+', std::min<std::size_t>(n, 9) - 2) && IsKeyCombination(text))
      c.by_shape = true;
    // The count of a message's choice, alone or in brackets: # items, (#).
    if (!c.by_shape && n <= 5 && (text[0] == '#' || (n > 1 && text[1] == '#'))) {
      if (shapes.holds_choice < 0) shapes.holds_choice = HoldsChoice(line);
      if (shapes.holds_choice) c.by_shape = IsChoiceCount(text);
    }
  }
  // A Thai abbreviation ends in a full stop.
  c.abbreviation = !c.by_shape && text.size() <= 16 && (text.back() == '*' || text.back() == '.') &&
                   IsThaiAbbreviation(text);
  if (!c.by_shape && !c.abbreviation) {
    c.hash = ChunkCache::HashOf(line, i, e, c.head);
    cache_->Prefetch(text.size(), c.hash);
  }
}

// Adds [i, e) of `line` as AddChunk does, but for a record of fields between colons whose
// first field is a digit or a sign (an era: +:1:...:r*L*:), its Thai abbreviations
// between colons are chunks of their own, the colons going with the fields before and
// after them.
[[gnu::always_inline]] inline void Splitter::AddRecordOrChunk(std::string_view line, std::size_t i, std::size_t e,
                                                            unsigned kinds, std::vector<Chunk>& chunks,
                                                            std::size_t& used, LineShapes& shapes) {
  if (e - i >= 8 && line[i + 1] == ':' && (kCodeKind[static_cast<unsigned char>(line[i])] & kStartsNumber))
    i = CutRecord(line, i, e, kinds, chunks, used, shapes);
  if (i < e) AddChunk(line, i, e, kinds, chunks, used, shapes);
}

// Whether [from, to) of `line` holds signs alone, which go with a format code beside
// them; not the keys of a Thai abbreviation, which are signs too (^,* ชม.).
static bool SignsAlone(std::string_view line, std::size_t from, std::size_t to) {
  for (std::size_t k = from; k < to; ++k)
    if (IsAlnum(line[k])) return false;
  return !IsThaiAbbreviation(line.substr(from, to - from));
}

// Cuts the chunk [i, e) of `line` at the format codes glued inside it; adds the chunks
// before the last code and the codes, and returns where the rest starts. Out of line:
// few chunks hold a code.
[[gnu::noinline]] std::size_t Splitter::CutAtFormatCodes(std::string_view line, std::size_t i, std::size_t e,
                                                         unsigned kinds, std::vector<Chunk>& chunks, std::size_t& used,
                                                         LineShapes& shapes) {
  std::size_t from = i;
  const std::string_view whole = line.substr(i, e - i);
  for (std::size_t k = 0; k < whole.size(); ++k) {
    if (!MayStartFormatCode(whole[k]) && whole[k] != '}' && whole[k] != '=' && k > 0) continue;
    const std::size_t length = FormatCodeAt(whole, k);
    if (length == 0) continue;
    if (k == 0 && DatePatternAt(whole, 0)) shapes.date_pattern = true;
    // Opening signs before it and closing ones after it go with it: ($1), "%s".
    std::size_t b = i + k, z = i + k + length;
    while (b > from && kCodeOpening.Has(line[b - 1])) --b;
    while (z < e && kCodeClosing.Has(line[z])) ++z;
    // A solidus between it and Thai is a rate's ($1/วินาที): ฝ there would stand alone
    // before a word, where the code after it may start one.
    if (z + 1 < e && z == i + k + length && line[z] == '/' && thai_.MayStartWord(line[z + 1])) ++z;
    // Signs alone between it and the code before, or the chunk's start, or after it
    // up to the chunk's end, go with it too: [&lt;, ]*:, %1$S%%); at the chunk's start
    // not those that spell a Thai word (ลบ<strong>).
    if (SignsAlone(line, from, b) && !(from == i && b - from >= 2 && thai_.IsWord(line.substr(from, b - from))))
      b = from;
    if (SignsAlone(line, z, e)) z = e;
    if (b == i && z == e) break;  // the whole chunk: read as any chunk
    if (b > from) AddRecordOrChunk(line, from, b, kinds, chunks, used, shapes);
    if (from > i && b == from && used > 0 && chunks[used - 1].by_shape && chunks[used - 1].end == b) {
      chunks[used - 1].end = z;  // glued to the code before it
    } else {
      Chunk& c = NewChunk(chunks, used, b, z);
      c.by_shape = true;
    }
    from = z;
    k = z - i - 1;
  }
  return from;
}

[[gnu::noinline]] std::size_t Splitter::CutRecord(std::string_view line, std::size_t from, std::size_t e,
                                                  unsigned kinds, std::vector<Chunk>& chunks, std::size_t& used,
                                                  LineShapes& shapes) {
  for (std::size_t p = from; p < e;) {
    const auto* colon = static_cast<const char*>(std::memchr(line.data() + p, ':', e - p));
    if (!colon) break;
    const std::size_t a = static_cast<std::size_t>(colon - line.data());
    const auto* next = static_cast<const char*>(std::memchr(line.data() + a + 1, ':', e - a - 1));
    if (!next) break;
    const std::size_t b = static_cast<std::size_t>(next - line.data());
    // Of two letters or more: +* is a field of its own too (no end), not ซ.
    if (b - a > 4 && (line[b - 1] == '*' || line[b - 1] == '.') && IsThaiAbbreviation(line.substr(a + 1, b - a - 1))) {
      AddChunk(line, from, a + 1, kinds, chunks, used, shapes);
      AddChunk(line, a + 1, b, kinds, chunks, used, shapes);
      from = b;
    }
    p = b;
  }
  return from;
}

[[gnu::noinline]] std::size_t Splitter::CutKeywordList(std::string_view line, std::size_t i, std::size_t e,
                                                       unsigned kinds, std::vector<Chunk>& chunks, std::size_t& used,
                                                       LineShapes& shapes) {
  // A semicolon is ว too: only a list with two words or more of the word list between
  // semicolons is taken for one (a menu entry's search keywords).
  // A keyword has a few words at most: longer fields are not looked at, so that the
  // cost stays linear in the chunk's length.
  constexpr std::size_t kLongestKeyword = 48;
  auto ascii_word = [&](std::size_t b, std::size_t z) {
    if (z - b < 3 || z - b > kLongestKeyword) return false;
    bool capitals = true;
    for (std::size_t k = b; k < z; ++k) {
      const char c = line[k];
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
      capitals &= c >= 'A' && c <= 'Z';
    }
    return capitals || latin_.Knows(line.substr(b, z - b));
  };
  int known = 0;
  for (std::size_t b = i, k = i; k < e && known < 2; ++k)
    if (line[k] == ';') {
      known += ascii_word(b, k);
      b = k + 1;
    }
  if (known < 2) return i;
  // Each semicolon after a word of the list or before one, or after Thai made of
  // dictionary words when a Thai word may start after it, ends a keyword; the others
  // are ว (เว็บ).
  std::size_t from = i;
  for (std::size_t k = i; k < e; ++k) {
    if (line[k] != ';' || k == from) continue;
    std::size_t next = k + 1;
    while (next < e && line[next] != ';') ++next;
    const bool next_starts =
        k + 1 == e || thai_.MayStartWord(line[k + 1]) || (line[k + 1] >= 'A' && line[k + 1] <= 'Z');
    if (!ascii_word(from, k) && !(next < e && ascii_word(k + 1, next)) &&
        !(next_starts && k - from <= kLongestKeyword && thai_.AllInWords(line.substr(from, k - from))))
      continue;
    AddChunk(line, from, k, kinds, chunks, used, shapes);
    NewChunk(chunks, used, k, k + 1).by_shape = true;
    from = k + 1;
  }
  if (from < e) AddChunk(line, from, e, kinds, chunks, used, shapes);
  return e;
}

void Splitter::Collect(std::string_view line, std::vector<Chunk>& chunks, std::size_t& used) {
  // chunks keeps its elements from line to line.
  used = 0;
  const auto* codes = reinterpret_cast<const unsigned char*>(line.data());
  LineShapes shapes;
  std::size_t literal_end = 0;
  for (std::size_t i = 0; i < line.size();) {
    if (!(kCodeKind[codes[i]] & kInChunk)) {
      ++i;
      continue;
    }
    unsigned kinds = 0;
    const std::size_t e = ChunkEnd(codes, i, line.size(), kinds);
    if (i < literal_end) {
      NewChunk(chunks, used, i, e).by_shape = true;
      i = e;
      continue;
    }
    // A format code glued to other codes (ชื่อ%1, }other{Google, {0}กม.) is a chunk of
    // its own, and so is the text on either side of it: that text is read for itself,
    // and the code, standing aside, ties it to neither neighbour.
    std::size_t from = i;
    // The end of a tag whose attributes stand in the chunks before (<a href="#" >ตั้งค่า)
    // is part of the tag, not ฬ.
    if ((codes[i] == '>' || (codes[i] == '/' && i + 1 < e && codes[i + 1] == '>')) && used > 0 &&
        chunks[used - 1].by_shape && chunks[used - 1].end < i && line[chunks[used - 1].end - 1] != '>' &&
        MarkupPartOf(line.substr(chunks[used - 1].begin, chunks[used - 1].end - chunks[used - 1].begin)) ==
            MarkupPart::Attribute) {
      from = i + (codes[i] == '/') + 1;
      NewChunk(chunks, used, i, from).by_shape = true;
    }
    // Only a chunk with a code that may start one, or that may start as a date pattern,
    // can hold a format code.
    const bool may_hold_code =
        from < e && (((kinds & kMayCode) && MayHoldFormatCode(codes, from, e)) ||
                     ((kCodeKind[codes[from]] & kStartsDate) && MayStartDatePattern(line.substr(from, e - from))));
    if (may_hold_code && e - from > 2 && !IsFormatCodeChunk(line.substr(from, e - from)))
      from = CutAtFormatCodes(line, from, e, kinds, chunks, used, shapes);
    // The opening brace of a placeable glued to the word before it (ภาษา{ $language }):
    // a variable, a term or a string follows the space. Signs alone before it go with it
    // (({ $shortcut }), #{ $count }), unless they spell an abbreviation.
    std::size_t last = e;
    // Where the chunk ends in a brace, the code after the spaces that follow it.
    std::size_t after_brace = e;
    if (line[e - 1] == '{')
      while (after_brace < line.size() && line[after_brace] == ' ') ++after_brace;
    if (e - from >= 2 && line[e - 1] == '{' && after_brace > e && after_brace + 1 < line.size() &&
        StartsPlaceableBody(line[after_brace]) && line.find('}', after_brace) != std::string_view::npos) {
      last = e - 1;
      // An equals sign after a word before it: รหัส={ $code }.
      if (last - from >= 2 && line[last - 1] == '=' && IsAlnum(line[last - 2])) --last;
      if (SignsAlone(line, from, last)) last = from;
    }
    // A mnemonic after a label (ไฟล์(_F), เปิด(&O)..., ชื่อ(N):), with the signs after it: as
    // Thai its brackets would be digits around a letter (๕โ๖).
    const auto mnemonic_end = [&] {
      const char c = line[last - 1], before = line[last - 2];
      return c == ')' || ((c == '.' || c == ':') && last - from >= 4 && (before == ')' || before == '.'));
    };
    if (last - from >= 3 && mnemonic_end()) {
      std::size_t tail = last;
      while (tail > from && (line[tail - 1] == '.' || line[tail - 1] == ':')) --tail;
      if (tail - from >= 3 && line[tail - 1] == ')' && IsAlnum(line[tail - 2])) {
        std::size_t open = tail - 3;
        if (open > from && (line[open] == '_' || line[open] == '&' || line[open] == '~')) --open;
        if (line[open] == '(') {
          if (open > from) AddRecordOrChunk(line, from, open, kinds, chunks, used, shapes);
          NewChunk(chunks, used, open, last).by_shape = true;
          from = last;
        }
      }
    }
    // Dashes around a word (--ว่าง--): ขข starts and ends no Thai word.
    if (last - from > 4 && line[from] == '-' && line[from + 1] == '-' && line[last - 1] == '-' &&
        line[last - 2] == '-') {
      std::size_t b = from, z = last;
      while (b < last && line[b] == '-') ++b;
      while (z > b && line[z - 1] == '-') --z;
      if (b < z) {
        NewChunk(chunks, used, from, b).by_shape = true;
        AddChunk(line, b, z, kinds, chunks, used, shapes);
        NewChunk(chunks, used, z, last).by_shape = true;
        from = last;
      }
    }
    if (last - from >= 8 && line[last - 1] == ';' && std::count(line.begin() + from, line.begin() + last, ';') >= 3)
      from = CutKeywordList(line, from, last, kinds, chunks, used, shapes);
    if (from < last) AddRecordOrChunk(line, from, last, kinds, chunks, used, shapes);
    if (last < e) NewChunk(chunks, used, last, e).by_shape = true;
    // A string in a placeable ({ " " }) is ASCII, spaces and all, up to its closing quotation mark.
    if (line[e - 1] == '{') {
      const std::size_t close = after_brace > e && after_brace < line.size() && line[after_brace] == '"'
                                    ? line.find('"', after_brace + 1)
                                    : line.npos;
      if (close != line.npos) {
        std::size_t brace = close + 1;
        while (brace < line.size() && line[brace] == ' ') ++brace;
        if (brace < line.size() && line[brace] == '}') literal_end = close + 1;
      }
    }
    i = e;
  }
  // The fields of a date pattern standing alone, on a line that holds one (d MMMM y).
  if (shapes.date_pattern && shapes.date_fields)
    for (std::size_t k = 0; k < used; ++k) {
      Chunk& c = chunks[k];
      if (!c.by_shape && !c.abbreviation && IsDateField(line.substr(c.begin, c.end - c.begin))) c.by_shape = true;
    }
}

}  // namespace mixed
