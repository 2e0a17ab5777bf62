// SPDX-License-Identifier: MIT
#include "convert/converters.h"

#include <algorithm>
#include <cstddef>

#include "convert/code_maps.h"
#include "convert/progress.h"

namespace tis {
namespace {

using detail::CodeMap;

// The plain lookup loop. `in` and `out` never overlap: the result is a string of its own.
void MapSpan(const CodeMap& map, const unsigned char* __restrict in, unsigned char* __restrict out,
             std::size_t count) {
  for (std::size_t j = 0; j < count; ++j) out[j] = map[in[j]];
}

// Whether a converted span met a code without counterpart: the space came out for a
// code other than the space (see detail::SpaceMarksNoCounterpart). No early exit, so
// that the compiler can vectorise the scan.
bool MetNoCounterpart(const unsigned char* in, const unsigned char* out, std::size_t count) {
  unsigned char met = 0;
  for (std::size_t j = 0; j < count; ++j) met |= (out[j] == 0x20) & (in[j] != 0x20);
  return met != 0;
}

// Whether any code is above 160. Thai text has one near its start.
bool HoldsThai(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 160; });
}

// One code out per code in through `map`, with the progress caption and one warning
// at the first code without counterpart.
std::string Convert(std::string_view text, const CodeMap& map, ConversionObserver& observer,
                    bool& unconvertible) {
  detail::CheckLength(text);
  unconvertible = false;
  std::string result(text.size(), '\0');
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  auto* out = reinterpret_cast<unsigned char*>(result.data());
  bool warned = false;
  detail::ForEachProgressSpan(text.size(), ConversionStage::ConvertingCodes, observer,
                              [&](std::size_t begin, std::size_t end) {
                                MapSpan(map, in + begin, out + begin, end - begin);
                                if (warned || !MetNoCounterpart(in + begin, out + begin, end - begin))
                                  return;
                                warned = true;
                                observer.WarnUnconvertible();
                                unconvertible = true;
                              });
  return result;
}

}  // namespace

std::string ToTIS(std::string_view keymapped, ConversionObserver& observer, bool& unconvertible) {
  return Convert(keymapped, detail::kToTISMap, observer, unconvertible);
}

std::string FromTIS(std::string_view tis620, ConversionObserver& observer, bool& unconvertible) {
  std::string result = Convert(tis620, detail::kFromTISMap, observer, unconvertible);
  if (!HoldsThai(tis620)) result.clear();
  return result;
}

std::string FoldClipboard(std::string_view text, ConversionObserver& observer) {
  detail::CheckLength(text);
  std::string result(text.size(), '\0');
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  auto* out = reinterpret_cast<unsigned char*>(result.data());
  detail::ForEachProgressSpan(text.size(), ConversionStage::CheckingClipboard, observer,
                              [&](std::size_t begin, std::size_t end) {
                                MapSpan(detail::kFoldMap, in + begin, out + begin, end - begin);
                              });
  return result;
}

}  // namespace tis
