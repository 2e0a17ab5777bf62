// SPDX-License-Identifier: MIT
// The scan of a line into chunks, with what their shapes alone decide.
#include "mixed/splitter.h"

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

void Splitter::Collect(std::string_view line, std::vector<Chunk>& chunks, std::size_t& used) {
  // chunks keeps its elements from line to line.
  used = 0;
  const auto* codes = reinterpret_cast<const unsigned char*>(line.data());
  int holds_choice = -1;  // not known yet
  for (std::size_t i = 0; i < line.size();) {
    if (!(kCodeKind[codes[i]] & kInChunk)) {
      ++i;
      continue;
    }
    unsigned kinds = 0;
    const std::size_t e = ChunkEnd(codes, i, line.size(), kinds);
    if (used == chunks.size()) chunks.emplace_back();
    Chunk& c = chunks[used++];
    c.begin = i;
    c.end = e;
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
    // The count of a message's choice.
    if (!c.by_shape && e - i == 1 && codes[i] == '#') {
      if (holds_choice < 0) holds_choice = HoldsChoice(line);
      c.by_shape = holds_choice;
    }
    // A Thai abbreviation ends in a full stop.
    c.abbreviation = !c.by_shape && text.size() <= 16 && (text.back() == '*' || text.back() == '.') &&
                     IsThaiAbbreviation(text);
    if (!c.by_shape && !c.abbreviation) {
      c.hash = ChunkCache::HashOf(line, i, e, c.head);
      cache_->Prefetch(text.size(), c.hash);
    }
    i = e;
  }
}

}  // namespace mixed
