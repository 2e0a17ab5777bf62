// SPDX-License-Identifier: MIT
#include "mixed/format_codes.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "mixed/char_set.h"

namespace mixed {
namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }
bool Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool Upper(char c) { return c >= 'A' && c <= 'Z'; }
bool NameCode(char c) { return Letter(c) || Digit(c) || c == '_'; }
bool UpperNameCode(char c) { return Upper(c) || Digit(c) || c == '_'; }
bool Hex(char c) { return Digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

constexpr CharSet kConversions("diouxXeEfFgGaAcspnSC"), kFlags("-+ #0");

// The end of a run of `pred` codes from i, at most `most` long.
template <typename Pred>
std::size_t Span(std::string_view s, std::size_t i, Pred pred, std::size_t most = 64) {
  const std::size_t start = i;
  while (i < s.size() && i - start < most && pred(s[i])) ++i;
  return i;
}

// printf: flags, width, precision, length, conversion (%s, %-5d, %.2f, %lu); 0 for none.
std::size_t Printf(std::string_view s, std::size_t at) {
  std::size_t i = at + 1;
  // A numbered argument: %1$s, %2$S.
  if (const std::size_t e = Span(s, i, Digit, 2); e > i && e < s.size() && s[e] == '$') i = e + 1;
  i = Span(s, i, [](char c) { return kFlags.Has(c); }, 4);
  i = Span(s, i, Digit, 3);
  if (i < s.size() && s[i] == '.') {
    const std::size_t e = Span(s, i + 1, Digit, 3);
    if (e == i + 1) return 0;
    i = e;
  }
  i = Span(s, i, [](char c) { return c == 'h' || c == 'l' || c == 'L' || c == 'z' || c == 'j' || c == 't' || c == 'q'; }, 2);
  if (i < s.size() && kConversions.Has(s[i])) return i + 1 - at;
  return 0;
}

std::size_t Percent(std::string_view s, std::size_t at) {
  const std::size_t i = at + 1;
  if (i >= s.size()) return 0;
  // %NAME%: a variable of two codes or more (before printf: %file% is not %f).
  if (Letter(s[i]) || s[i] == '_') {
    const std::size_t e = Span(s, i, NameCode);
    if (e - i >= 2 && e < s.size() && s[e] == '%') return e + 1 - at;
  }
  // strftime: %Y, %H, %b, with the E and O modifiers (%Ey, %EC, %Od: before printf,
  // whose %E is one too) and glibc's padding flags (%-d, %_H).
  constexpr CharSet kTime("aAbBcCdDeFgGhHIjklmMnprRStTuUVwWxXyYzZ+"), kModifiers("_-0");
  if ((s[i] == 'E' || s[i] == 'O') && i + 1 < s.size() && kTime.Has(s[i + 1])) return i + 2 - at;
  if (const std::size_t n = Printf(s, at)) return n;
  {
    std::size_t k = i;
    if (kModifiers.Has(s[k]) && k + 1 < s.size()) ++k;
    if (kTime.Has(s[k])) return k + 1 - at;
  }
  // %%: a percent sign where a format string is given.
  if (s[i] == '%') return 2;
  // %1 .. %99: numbered placeholders.
  if (Digit(s[i]) && s[i] != '0') return Span(s, i, Digit, 2) - at;
  // %(name)s
  if (s[i] == '(') {
    const std::size_t e = Span(s, i + 1, NameCode);
    if (e > i + 1 && e + 1 < s.size() && s[e] == ')' && kConversions.Has(s[e + 1])) return e + 2 - at;
  }
  return 0;
}

std::size_t Dollar(std::string_view s, std::size_t at) {
  const std::size_t i = at + 1;
  if (i >= s.size()) return 0;
  if (s[i] == '(' || s[i] == '{') {
    const char close = s[i] == '(' ? ')' : '}';
    const std::size_t e = Span(s, i + 1, NameCode);
    if (e > i + 1 && e < s.size() && s[e] == close) return e + 1 - at;
    return 0;
  }
  // $1 .. $99: numbered placeholders. Two digits glued to a word are one placeholder
  // and the word ($1จาก is typed $10kd): a message with ten placeholders is rare, a
  // placeholder glued to Thai is not. An amount's one letter stays ($10k).
  if (Digit(s[i]) && s[i] != '0') {
    const std::size_t e = Span(s, i, Digit, 2);
    if (e == i + 2 && e + 1 < s.size() && (Digit(s[e]) || Letter(s[e])) && s[e + 1] > ' ') return 2;
    return e - at;
  }
  // $NAME in capitals, of two codes or more.
  if (Upper(s[i]) || s[i] == '_') {
    const std::size_t e = Span(s, i, UpperNameCode);
    if (e - i >= 2) return e - at;
  }
  return 0;
}

// The names of common tags, which may open a tag at the end of a chunk, its attributes
// in the next (<a href="...">).
bool CommonTagName(std::string_view name) {
  constexpr std::string_view kNames[] = {"a",     "b",      "i",    "u",     "p",    "em",    "br",   "li",
                                         "ul",    "ol",     "td",   "tr",    "th",   "h1",    "h2",   "h3",
                                         "img",   "div",    "span", "font",  "code", "label", "input", "strong",
                                         "small", "button", "table", "title", "link", "meta",  "form", "option",
                                         "abbr",  "sup",    "sub",   "kbd",   "var",  "cite",  "tt",   "big",
                                         "mark",  "time",   "dl",    "dt",    "dd",   "pre",   "h4",   "nav"};
  for (const std::string_view n : kNames)
    if (name == n) return true;
  return false;
}

std::size_t Tag(std::string_view s, std::size_t at) {
  std::size_t i = at + 1;
  const bool closing = i < s.size() && s[i] == '/';
  if (closing) ++i;
  if (i >= s.size() || !Letter(s[i])) return 0;
  const std::size_t name = i;
  i = Span(s, i, [](char c) { return Letter(c) || Digit(c); }, 10);
  if (i == s.size() && !closing && CommonTagName(s.substr(name, i - name))) return i - at;
  if (i < s.size() && s[i] == '/') ++i;
  if (i < s.size() && s[i] == '>') return i + 1 - at;
  return 0;
}

std::size_t Entity(std::string_view s, std::size_t at) {
  std::size_t i = at + 1;
  if (i < s.size() && s[i] == '#') {
    ++i;
    const bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
    const std::size_t e = hex ? Span(s, i + 1, Hex, 6) : Span(s, i, Digit, 7);
    if (e > i + hex && e < s.size() && s[e] == ';') return e + 1 - at;
    return 0;
  }
  // Named ones only of the common names: & and ; are the keys of SARA UU and WO WAEN,
  // and keymapped Thai holds ู...ว often.
  constexpr std::string_view kNames[] = {"amp",   "lt",    "gt",    "quot",  "apos",  "nbsp",  "copy", "reg",
                                         "trade", "hellip", "mdash", "ndash", "laquo", "raquo", "deg"};
  const std::size_t e = Span(s, i, Letter, 8);
  if (e >= s.size() || s[e] != ';') return 0;
  const std::string_view name = s.substr(i, e - i);
  // A tag or a placeholder written with entities: &lt;b&gt;, &lt;/b&gt;, &lt;nick1&gt;.
  if (name == "lt") {
    std::size_t k = e + 1;
    if (k < s.size() && s[k] == '/') ++k;
    const std::size_t z = Span(s, k, [](char c) { return NameCode(c) || c == '-'; }, 40);
    if (z > k && Letter(s[k]) && s.substr(z, 4) == "&gt;") return z + 4 - at;
  }
  for (const std::string_view known : kNames)
    if (name == known) return e + 1 - at;
  return 0;
}

std::size_t Brace(std::string_view s, std::size_t at) {
  // {0} .. {99}, {name}
  const std::size_t e = Span(s, at + 1, NameCode);
  if (e > at + 1 && e < s.size() && s[e] == '}') return e + 1 - at;
  return 0;
}

// A case of a message's choice: =N{ or a keyword and {, after the case before (}) or
// not: }other{, }=1{, =0{.
std::size_t Case(std::string_view s, std::size_t at) {
  std::size_t i = at + (s[at] == '}');
  if (i >= s.size()) return 0;
  std::size_t e = 0;
  if (s[i] == '=') {
    e = Span(s, i + 1, Digit, 3);
    if (e == i + 1 || e >= s.size() || s[e] != '{') return 0;
    ++e;
  } else {
    for (const std::string_view keyword : {"zero{", "one{", "two{", "few{", "many{", "other{"})
      if (s.substr(i, keyword.size()) == keyword) e = i + keyword.size();
    if (e == 0) return 0;
  }
  // The case's count (#) goes with it.
  if (e < s.size() && s[e] == '#') ++e;
  return e - at;
}

// A run of one letter, of `least` to `most` codes, of the letters `of`, at text[at]:
// its end, or at.
std::size_t Field(std::string_view s, std::size_t at, const CharSet& of, std::size_t least, std::size_t most) {
  if (at >= s.size() || !of.Has(s[at])) return at;
  const std::size_t e = Span(s, at, [&](char c) { return c == s[at]; }, most + 1);
  return e - at >= least && e - at <= most ? e : at;
}

}  // namespace

std::size_t DatePatternAt(std::string_view s, std::size_t at) {
  constexpr CharSet kStarts("EMLGyHhkd"), kLong("EMLGy"), kHours("Hhk"), kMinutes("m"), kSeconds("s"), kDate("dMy");
  // Not inside a run of one letter.
  if (at >= s.size() || !kStarts.Has(s[at]) || (at > 0 && s[at - 1] == s[at])) return 0;
  // EEEE, MMMM, MMM, LLLL, GGGG, yyyy: may be glued to Thai (EEEEที่).
  if (const std::size_t e = Field(s, at, kLong, 3, 5); e > at) return e - at;
  if (at > 0 && (Letter(s[at - 1]) || Digit(s[at - 1]))) return 0;
  std::size_t e = at;
  // H:mm, HH:mm:ss, h:mm, k:mm
  if (const std::size_t h = Field(s, at, kHours, 1, 2); h > at && h + 2 < s.size() && s[h] == ':') {
    e = Field(s, h + 1, kMinutes, 2, 2);
    if (e == h + 1) return 0;
    if (e + 2 < s.size() && s[e] == ':')
      if (const std::size_t sec = Field(s, e + 1, kSeconds, 2, 2); sec > e + 1) e = sec;
  } else {
    // d/M/y, dd.MM.yyyy, y-MM-dd: three fields of d, M and y, one separator between.
    std::size_t i = at;
    int fields = 0;
    bool day = false, month = false, year = false;
    for (; fields < 3; ++fields) {
      const std::size_t f = Field(s, i, kDate, 1, 4);
      if (f == i) break;
      day |= s[i] == 'd';
      month |= s[i] == 'M';
      year |= s[i] == 'y';
      e = i = f;
      if (fields < 2) {
        if (i + 1 >= s.size() || (s[i] != '/' && s[i] != '.' && s[i] != '-')) {
          ++fields;
          break;
        }
        ++i;
      }
    }
    if (fields < 3 || !(day && month && year)) return 0;
  }
  if (e < s.size() && (Letter(s[e]) || Digit(s[e]))) return 0;
  return e - at;
}

bool IsDateField(std::string_view chunk) {
  if (chunk.empty() || chunk.size() > 2 || (chunk.size() == 2 && chunk[0] != chunk[1])) return false;
  constexpr CharSet kLetters("GyYMLdEcHhKkmsSazZvVB");
  return kLetters.Has(chunk[0]);
}

bool HoldsChoice(std::string_view line) { return line.find("other{") != std::string_view::npos; }

bool IsChoiceCount(std::string_view chunk) {
  constexpr CharSet kAround("()[]{}.,:");
  int counts = 0;
  for (const char c : chunk) {
    if (c == '#') ++counts;
    else if (!kAround.Has(c)) return false;
  }
  return counts == 1;
}

// name="value" or name='value', then perhaps the end of the tag (/> or >): an attribute
// of a tag whose name stands in the chunk before; 0 for none.
std::size_t Attribute(std::string_view s, std::size_t at) {
  if (at >= s.size() || !Letter(s[at])) return 0;
  std::size_t i = Span(s, at, [](char c) { return NameCode(c) || c == '-' || c == ':'; }, 40);
  if (i + 1 >= s.size() || s[i] != '=' || (s[i + 1] != '"' && s[i + 1] != '\'')) return 0;
  const char quote = s[i + 1];
  const std::size_t close = s.find(quote, i + 2);
  if (close == std::string_view::npos) return 0;
  i = close + 1;
  if (i < s.size() && s[i] == '/') ++i;
  if (i < s.size() && s[i] == '>') ++i;
  return i - at;
}

std::size_t FormatCodeAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  if (at == 0 && text.find('=') != std::string_view::npos)
    if (const std::size_t n = Attribute(text, 0)) return n;
  // % and $ are the keys of Thai digits too: after the key of another Thai digit they
  // go on a Thai number (๒๐๒๔/๑๑).
  constexpr CharSet kDigitKeysBefore("Q#$%)~=|");
  // So do digits after them (2 is the key of the solidus of a date): only a code that
  // goes on with a letter ("%1$S", %s) is one there.
  const bool after_digit_key = at > 0 && kDigitKeysBefore.Has(text[at - 1]);
  auto unless_number = [&](std::size_t n) {
    if (!after_digit_key) return n;
    // A flag after it (%-d) is the key of KHO KHAI there: ๒๔ข้อ.
    if (n < 2 || !(Letter(text[at + 1]) || Digit(text[at + 1]))) return std::size_t{0};
    for (std::size_t k = at + 1; k < at + n; ++k)
      if (Letter(text[k])) return n;
    return std::size_t{0};
  };
  switch (text[at]) {
    case '%': return unless_number(Percent(text, at));
    case '$': return unless_number(Dollar(text, at));
    case '<': return Tag(text, at);
    case '&': return Entity(text, at);
    case '{': return Brace(text, at);
    case '}':
    case '=': return Case(text, at);
    default: return Letter(text[at]) ? DatePatternAt(text, at) : 0;
  }
}

bool IsKeyCombination(std::string_view chunk) {
  constexpr std::string_view kModifiers[] = {"Ctrl", "Alt", "Shift", "Cmd", "Meta", "Super", "Win", "Option",
                                             "Opt", "Fn", "AltGr", "Control", "Command"};
  constexpr std::string_view kKeys[] = {"Tab", "Enter", "Esc", "Del", "Delete", "Home", "End", "PgUp", "PgDn",
                                        "PageUp", "PageDown", "Space", "Backspace", "Insert", "Ins", "Up",
                                        "Down", "Left", "Right", "Return", "Plus", "Minus"};
  while (!chunk.empty() && chunk.front() == '(') chunk.remove_prefix(1);
  while (chunk.size() > 1 && (chunk.back() == ')' || chunk.back() == ',' || chunk.back() == '.' ||
                              chunk.back() == ';' || chunk.back() == ':'))
    chunk.remove_suffix(1);
  int modifiers = 0;
  for (std::size_t plus; (plus = chunk.find('+')) != std::string_view::npos && plus > 0;) {
    const std::string_view part = chunk.substr(0, plus);
    if (std::find(std::begin(kModifiers), std::end(kModifiers), part) == std::end(kModifiers)) return false;
    ++modifiers;
    chunk.remove_prefix(plus + 1);
  }
  if (modifiers == 0 || chunk.empty()) return false;
  // The key: one code (C, 4, +), a function key (F4, F12) or a named key.
  if (chunk.size() == 1) return true;
  if (chunk[0] == 'F' && chunk.size() <= 3 && Digit(chunk[1]) && (chunk.size() == 2 || Digit(chunk[2]))) return true;
  return std::find(std::begin(kKeys), std::end(kKeys), chunk) != std::end(kKeys);
}

bool IsFormatCodeChunk(std::string_view chunk) {
  constexpr CharSet kBefore("(\"'["), kAfter(".,:;!?)\"']");
  std::size_t i = 0, end = chunk.size();
  while (i < end && kBefore.Has(chunk[i])) ++i;
  bool any = false;
  while (i < end) {
    const std::size_t n = FormatCodeAt(chunk, i);
    // A placeable's brace beside a tag (<b>{ ... }</b>) goes with it.
    if (n == 0 && (chunk[i] == '{' || chunk[i] == '}')) {
      ++i;
      continue;
    }
    if (n == 0) break;
    any = true;
    i += n;
  }
  if (!any) return false;
  while (i < end && kAfter.Has(chunk[i])) ++i;
  return i == end;
}

MarkupPart MarkupPartOf(std::string_view chunk) {
  constexpr CharSet kAround("([\"'"), kAfter(")]\"'.,:;%");
  std::size_t i = 0, end = chunk.size();
  while (i < end && kAround.Has(chunk[i])) ++i;
  std::size_t e = end;
  while (e > i && kAfter.Has(chunk[e - 1])) --e;
  if (e == i + 1 && (chunk[i] == '{' || chunk[i] == '}')) return MarkupPart::Brace;
  if (i == 0 && e == end && chunk.size() >= 3 && chunk[0] == '$' && (Letter(chunk[1]) || chunk[1] == '_') &&
      Span(chunk, 1, NameCode) == end)
    return MarkupPart::Variable;
  if (chunk.size() >= 2 && chunk[0] == '<' && Letter(chunk[1]) &&
      Span(chunk, 1, [](char c) { return Letter(c) || Digit(c); }) == end)
    return MarkupPart::TagStart;
  if (chunk.find('=') != std::string_view::npos && Attribute(chunk, 0) == end) return MarkupPart::Attribute;
  return MarkupPart::None;
}

}  // namespace mixed
