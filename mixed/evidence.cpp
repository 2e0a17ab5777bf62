// SPDX-License-Identifier: MIT
// The price of a chunk's pieces under either reading: the Thai and the ASCII evidence,
// and the format codes, which are never Thai.
#include "mixed/splitter.h"

#include "mixed/format_codes.h"
#include "mixed/pieces.h"
#include "mixed/splitter_parts.h"

namespace mixed {

// Prices the pieces of one chunk as Thai or ASCII and keeps the cheapest option for each pairing
// of first and last reading. StartChunk must run first: it scans the text, records the format
// codes and, with a new chunk number, outdates the stored prices. Evaluate then sums SegmentCost
// over each option's segments, which options may share, and adds the joins.
float Splitter::SegmentCost(std::size_t begin, std::size_t end, bool thai) {
  // The segments of this chunk priced so far, by open addressing; slots of an older
  // chunk count as empty.
  const auto key = static_cast<std::uint32_t>(begin) * 0x9E3779B1u ^ static_cast<std::uint32_t>(end) * 0x85EBCA77u;
  std::size_t slot = (key ^ thai) & (kSegmentSlots - 1);
  for (; segments_[slot].chunk == chunk_number_; slot = (slot + 1) & (kSegmentSlots - 1)) {
    const Segment& s = segments_[slot];
    if (s.begin == begin && s.end == end && s.thai == thai) return s.cost;
  }
  float f[std::max<int>(ThaiFeatureCount, AsciiFeatureCount)];
  float cost;
  if (thai && OverlapsFormatCode(begin, end)) {
    cost = kNever;  // a format code is ASCII by its shape
  } else if (thai) {
    thai_.Features(begin, end, f);
    cost = Dot(weights_.data() + ThaiOffset(end - begin), f, ThaiFeatureCount);
  } else {
    // The product stops before the one-sign features: at most one of them is 1, so its weight is
    // added directly.
    const int one_sign = latin_.Features(begin, end, f);
    const float* w = weights_.data() + AsciiOffset(end - begin);
    cost = Dot(w, f, AsciiOneSign) + (one_sign >= 0 ? w[one_sign] : 0.0f);
    if (begin == 0 && end == chunk_text_.size())
      chunk_stands_aside_ = f[AsciiUrl] + f[AsciiHostPath] + f[AsciiEmail] + f[AsciiNumber] > 0;
  }
  // Storing stops short of half the slots, so the probe above always reaches a free one and ends;
  // segments left out are priced again on each call.
  if (++segments_used_ < kSegmentSlots / 2)
    segments_[slot] = Segment{chunk_number_, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), thai, cost};
  return cost;
}

void Splitter::StartChunk(std::string_view line, std::size_t begin, std::size_t end) {
  chunk_text_ = line.substr(begin, end - begin);
  thai_.Scan(chunk_text_);
  latin_.NewChunk(chunk_text_);
  ++chunk_number_;
  segments_used_ = 0;
  chunk_stands_aside_ = false;
  format_codes_used_ = 0;
  for (std::size_t k = 0; k < chunk_text_.size(); ++k) {
    // Position 0 is tried whatever its code: an attribute (name="value") is looked for only there,
    // and starts with a letter.
    if (!MayStartFormatCode(chunk_text_[k]) && chunk_text_[k] != '}' && k > 0) continue;
    if (const std::size_t length = FormatCodeAt(chunk_text_, k)) {
      if (format_codes_used_ < std::size(format_codes_))
        format_codes_[format_codes_used_++] = {static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(k + length)};
      k += length - 1;
    }
  }
}

bool Splitter::OverlapsFormatCode(std::size_t begin, std::size_t end) const {
  for (std::size_t i = 0; i < format_codes_used_; ++i)
    if (format_codes_[i].begin < end && begin < format_codes_[i].end) return true;
  return false;
}

void Splitter::Evaluate(Chunk& c) {
  for (auto& row : c.best) row[0] = row[1] = Choice{};
  ForEachOption([&](const Choice& option) {
    float cost = 0;
    ForEachSegment(option, [&](std::size_t b, std::size_t e, bool thai) { cost += SegmentCost(b, e, thai); });
    if (option.pieces > 1) {
      float joins[JoinFeatureCount] = {};
      SwitchFeatures(option, chunk_text_, joins);
      cost += Dot(weights_.data() + kJoinOffset, joins, JoinFeatureCount);
    }
    // Bit 0 is the first piece, bit pieces - 1 the last: three pieces with thai = 3 (binary 011)
    // go to best[1][0]. On a tie the earlier option stays.
    Choice& best = c.best[option.thai & 1][option.thai >> (option.pieces - 1) & 1];
    if (cost < best.cost) {
      best = option;
      best.cost = cost;
    }
  });
  // Must come before the flag is read: pricing the whole chunk as ASCII is what sets
  // chunk_stands_aside_, now or when an option priced it earlier.
  const float whole = SegmentCost(0, chunk_text_.size(), false);
  c.aside = chunk_stands_aside_ ? whole + weights_[kJoinOffset + Aside] : kNever;
}

}  // namespace mixed
