// SPDX-License-Identifier: MIT
#include "mixed/abbreviations.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "convert/tables.h"

namespace mixed {
namespace {

// Common Thai abbreviations with their full stops, in UTF-8.
constexpr const char* kAbbreviations[] = {
    // The months.
    "ม.ค.", "ก.พ.", "มี.ค.", "เม.ย.", "พ.ค.", "มิ.ย.", "ก.ค.", "ส.ค.", "ก.ย.", "ต.ค.", "พ.ย.", "ธ.ค.",
    // The days of the week (จ. and อ. stand with the places, ศ. with the titles).
    "อา.", "พ.", "พฤ.", "ส.",
    // Eras and time.
    "พ.ศ.", "ค.ศ.", "จ.ศ.", "ร.ศ.", "น.", "ชม.", "วิ.", "ว.ด.ป.",
    // Titles and ranks.
    "ดร.", "ผศ.", "รศ.", "ศ.", "นพ.", "พญ.", "ทพ.", "ภก.", "น.ส.", "ด.ช.", "ด.ญ.", "ม.ร.ว.", "ม.ล.", "ม.จ.",
    "พล.อ.", "พ.ต.อ.", "พ.ต.ท.", "ร.ต.อ.", "จ.ส.อ.", "ผอ.", "รมว.", "รมต.", "ส.ส.", "ส.ว.", "นศ.",
    "พ.อ.", "พ.ท.", "พ.ต.", "ร.อ.", "ร.ท.", "ร.ต.", "วท.บ.", "วท.ม.", "ศศ.บ.", "ศศ.ม.", "บธ.บ.", "ปร.ด.",
    // Places, addresses, bodies.
    "กทม.", "จ.", "อ.", "ต.", "ถ.", "ซ.", "ม.", "ร.ร.", "รพ.", "ร.พ.", "บจก.", "หจก.", "บมจ.", "สนง.", "ครม.",
    "ป.ป.ช.", "ก.ล.ต.", "พ.ร.บ.", "ร.ธ.น.", "ตร.", "โทร.",
    // Units.
    "กม.", "ซม.", "มม.", "กก.", "ก.ก.", "ก.", "ตร.ม.", "ลบ.ม.", "ล.", "บ.", "มล.", "มก.", "ตร.กม.", "ตร.ซม.", "ลบ.ซม.",
};

// The keys of a Thai abbreviation, its full stops as '*'; empty when one of its
// characters has no key.
std::string Keys(std::string_view utf8) {
  std::string keys;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      keys.push_back(c == '.' ? '*' : static_cast<char>(tis::kTables.TISToKey(c)));
      ++i;
      continue;
    }
    // U+0E01..U+0E7F, three bytes: TIS-620 0xA1.. in order.
    const unsigned u = (c & 0x0F) << 12 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F) << 6 |
                       (static_cast<unsigned char>(utf8[i + 2]) & 0x3F);
    const std::uint8_t key = tis::kTables.TISToKey(static_cast<std::uint8_t>(u - 0x0E00 + 0xA0));
    if (key == tis::kNoCounterpart) return {};
    keys.push_back(static_cast<char>(key));
    i += 3;
  }
  return keys;
}

struct Table {
  std::vector<std::string> keys;  // sorted
  struct Less {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a < b; }
  };
  Table() {
    for (const char* a : kAbbreviations)
      if (std::string k = Keys(a); !k.empty()) keys.push_back(std::move(k));
    std::sort(keys.begin(), keys.end());
  }
};

}  // namespace

bool IsEnglishAbbreviation(std::string_view chunk) {
  constexpr std::string_view kAbbreviations[] = {
      "e.g.", "i.e.", "etc.", "a.m.", "p.m.", "A.M.", "P.M.", "vs.", "cf.", "U.S.", "U.K.", "Mr.", "Mrs.", "Ms.",
      "Dr.", "Jr.", "Sr.", "No.", "Inc.", "Ltd.", "Co.", "Corp.", "approx.", "Fig.", "Vol.", "Ed.", "pp."};
  while (!chunk.empty() && chunk.front() == '(') chunk.remove_prefix(1);
  while (!chunk.empty() && (chunk.back() == ',' || chunk.back() == ';' || chunk.back() == ':' || chunk.back() == ')'))
    chunk.remove_suffix(1);
  if (chunk.size() < 3 || chunk.back() != '.') return false;
  for (const std::string_view a : kAbbreviations)
    if (a.size() == chunk.size() && a[0] == chunk[0] && a == chunk) return true;
  return false;
}

bool IsOneLetterAbbreviation(char key) {
  if (!((key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z'))) return false;
  const char keys[] = {key, '*'};
  return IsThaiAbbreviation(std::string_view(keys, 2));
}

bool IsThaiAbbreviation(std::string_view chunk) {
  constexpr std::size_t kLongest = 16;
  if (chunk.size() < 2 || chunk.size() > kLongest || (chunk.back() != '.' && chunk.back() != '*')) return false;
  bool ascii_stop = false;
  std::size_t letters = 0, between = 0;
  char keys[kLongest];
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    const char c = chunk[i];
    const bool stop = c == '.' || c == '*';
    ascii_stop |= c == '.';
    letters += !stop;
    // No abbreviation of the list has more than four codes between full stops (a word
    // before a sentence's full stop mostly has).
    between = stop ? 0 : between + 1;
    if (between > 4) return false;
    keys[i] = stop ? '*' : c;
  }
  // One letter with an ASCII full stop is ASCII where its key is a letter or a digit (a.,
  // 8., a list's 1.); at the key of a sign (ล. at '[', ม. at ',') it is no ASCII.
  if (ascii_stop && letters < 2) {
    const char key = chunk[0];
    const bool alnum = (key >= '0' && key <= '9') || ((key | 0x20) >= 'a' && (key | 0x20) <= 'z');
    if (chunk.size() != 2 || alnum || std::string_view(")]}\"'`!?:;").find(key) != std::string_view::npos) return false;
  }
  static const Table table;
  // One abbreviation, or several glued (ผศ.ดร.): each ends at a full stop. A unit may
  // follow the font's solidus, at the key of 2, with the font's full stop ({0}/กม.).
  const std::string_view all(keys, chunk.size());
  const std::size_t first = all[0] == '2' && !ascii_stop ? 1 : 0;
  bool ends[kLongest + 1] = {};
  ends[first] = true;
  for (std::size_t i = first; i < all.size(); ++i) {
    if (!ends[i]) continue;
    // Two joined by the font's solidus, at the key of 2: กม./ชม.
    if (i > first && all[i] == '2' && i + 1 < all.size()) ends[i + 1] = true;
    for (std::size_t j = i + 2; j <= all.size(); ++j)
      if (all[j - 1] == '*' && std::binary_search(table.keys.begin(), table.keys.end(), all.substr(i, j - i), Table::Less{}))
        ends[j] = true;
  }
  return ends[all.size()];
}

}  // namespace mixed
