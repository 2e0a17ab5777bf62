// SPDX-License-Identifier: MIT
// Format codes and markup: printf conversions (%s, %5.2f, %ld), numbered placeholders
// (%1, $1, {0}, {name}), the cases of a message's choice (=1{, }other{, and its count #),
// variables ($(NAME), ${NAME}, $NAME, %NAME%), tags (<b>, </b>, <br/>) and entities
// (&amp;, &#160;, of the common names). Interface strings are full of them, and their
// keymapped Thai reading (๔ห, ๒ฒิฬ) is never Thai text: they are ASCII by their shape
// alone.
#pragma once

#include <cstddef>
#include <string_view>

namespace mixed {

// The length of the format code or markup that starts at text[at], or 0.
std::size_t FormatCodeAt(std::string_view text, std::size_t at);

// Whether `line` holds a message's choice (its cases end with other{...}): a # standing
// alone there is the choice's count.
bool HoldsChoice(std::string_view line);
// Whether `chunk` is the count of a message's choice (#), with brackets or braces
// around it: (#), #), (#)}}.
bool IsChoiceCount(std::string_view chunk);

// Date and time patterns (EEEE d MMMM y, HH:mm:ss, dd/MM/yyyy): the length of the one
// that starts at text[at], a field of three to five of one letter of E, M, L, G, y
// (EEEE, MMM, yyyy) or a time or a date in figures (H:mm, h:mm:ss, d/M/yy, dd.MM.y);
// 0 for none. Their keymapped readings (ฎฎฎฎ, ็งทท) are never Thai.
std::size_t DatePatternAt(std::string_view text, std::size_t at);

// Whether `text` may start with a date or time pattern (cheap, for scans): three of one
// of E M L G y, or H h k before a colon, or d M y before another or a separator.
constexpr bool MayStartDatePattern(std::string_view t) {
  if (t.size() < 3) return false;
  const char c = t[0], d = t[1];
  if (d != c && d != '/' && d != '.' && d != '-' && d != ':') return false;
  switch (c) {
    case 'E': case 'L': case 'G': return d == c && t[2] == c;
    case 'M': case 'y': case 'd': return d != ':';
    case 'H': case 'h': case 'k': return d == ':' || (d == c && t[2] == ':');
    default: return false;
  }
}
// Whether `chunk` may be a field of a date pattern standing alone (d, y, G, v, dd, MM):
// one, on a line that holds a date pattern, is ASCII too.
bool IsDateField(std::string_view chunk);

// Whether `chunk` is a key combination (Ctrl+C, Alt+F4, Ctrl+Shift+Tab), with a
// bracket before it or punctuation after it: modifiers joined by + to a key.
bool IsKeyCombination(std::string_view chunk);

// Whether `chunk` is one or more format codes, glued, with at most the signs an
// opening and a closing put around them: a chunk read as ASCII by its shape.
bool IsFormatCodeChunk(std::string_view chunk);

// Whether text[at] may start a format code (cheap, for scans), but an attribute at
// the start of a chunk and a case of a message's choice after the one before (}other{),
// which FormatCodeAt finds too.
constexpr bool MayStartFormatCode(char c) { return c == '%' || c == '$' || c == '<' || c == '&' || c == '{'; }

// Whether `chunk` has the shape of markup or a placeholder that needs its neighbours
// (chunks are cut at spaces): a brace alone ({ or }, with brackets or quotation marks
// around it: a placeable's), `$name` (a placeable's variable: the caller checks that its
// Thai reading breaks the rules), `<name` (a tag that goes on with an attribute: the
// caller checks the next chunk with Attribute), or an attribute.
enum class MarkupPart { None, Brace, Variable, TagStart, Attribute };
MarkupPart MarkupPartOf(std::string_view chunk);

}  // namespace mixed
