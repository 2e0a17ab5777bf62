// SPDX-License-Identifier: MIT
// The splitter made, its weights, and the readings of a line for fitting them.
#include "mixed/splitter.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "mixed/chunk_cache.h"
#include "mixed/pieces.h"
#include "mixed/splitter_parts.h"
#include "mixed/weights.h"

namespace mixed {

Splitter::Splitter(const Options& options)
    : thai_(options.dictionary), latin_(options.word_list), cache_(std::make_unique<ChunkCache>()),
      document_weight_(options.document_evidence) {
  // The tests check that the weights file has a weight for every feature; while it is
  // being made again for new features, the missing ones are 0.
  if (latin_.words() > 0)
    std::copy_n(kWeightsWithWordList, std::min<std::size_t>(std::size(kWeightsWithWordList), kFeatureCount),
                weights_.begin());
  else
    std::copy_n(kWeightsLetterPairsOnly, std::min<std::size_t>(std::size(kWeightsLetterPairsOnly), kFeatureCount),
                weights_.begin());
}

Splitter::~Splitter() = default;

void Splitter::SetWeights(const FeatureVector& weights) {
  weights_ = weights;
  cache_stale_ = true;
}

void Splitter::Readings(std::string_view line, std::vector<ChunkReadings>& chunks) {
  chunks.clear();
  struct Piece {
    std::size_t begin, end;
    bool thai;
    std::array<float, std::max<int>(ThaiFeatureCount, AsciiFeatureCount)> features;
  };
  std::vector<Piece> pieces;
  // The chunks as the converter finds them, with what their shapes decide.
  ahead_line_ = nullptr;
  Collect(line, chunks_, used_);
  for (std::size_t k = 0; k < used_; ++k) {
    const Chunk& c = chunks_[k];
    const std::size_t e = c.end;
    ChunkReadings& chunk = chunks.emplace_back();
    chunk.begin = c.begin;
    chunk.end = e;
    const std::string_view text = line.substr(c.begin, e - c.begin);
    if (c.by_shape) {
      // Read by its shape: its one reading, standing aside, weighs nothing.
      Reading& r = chunk.readings.emplace_back();
      r.cut[1] = static_cast<std::uint32_t>(text.size());
      r.pieces = 1;
      r.aside = true;
      continue;
    }
    if (c.abbreviation) {
      // A Thai abbreviation: its one reading, Thai at both ends for its neighbours.
      Reading& r = chunk.readings.emplace_back();
      for (std::uint32_t at = 0; at < text.size() && r.pieces < 9;) {
        const bool thai = text[at] != '.';
        std::uint32_t to = at;
        while (to < text.size() && (text[to] != '.') == thai) ++to;
        if (thai) r.thai |= static_cast<std::uint16_t>(1u << r.pieces);
        r.cut[++r.pieces] = to;
        at = to;
      }
      r.ends_thai = true;
      continue;
    }
    StartChunk(line, chunk.begin, chunk.end);
    pieces.clear();
    auto add = [&](FeatureVector& totals, std::size_t b, std::size_t e, bool thai) {
      auto it = std::find_if(pieces.begin(), pieces.end(),
                             [&](const Piece& p) { return p.begin == b && p.end == e && p.thai == thai; });
      if (it == pieces.end()) {
        Piece& p = pieces.emplace_back(Piece{b, e, thai, {}});
        if (thai) thai_.Features(b, e, p.features.data());
        else if (const int one_sign = latin_.Features(b, e, p.features.data()); one_sign >= 0)
          p.features[static_cast<std::size_t>(one_sign)] = 1;
        it = pieces.end() - 1;
      }
      const int offset = thai ? ThaiOffset(e - b) : AsciiOffset(e - b);
      const int count = thai ? static_cast<int>(ThaiFeatureCount) : static_cast<int>(AsciiFeatureCount);
      for (int f = 0; f < count; ++f) totals[offset + f] += it->features[f];
    };
    ForEachOption([&](const Choice& option) {
      // A format code is never Thai: the converter gives such a reading no cost.
      bool never = false;
      ForEachSegment(option, [&](std::size_t b, std::size_t e, bool thai) { never |= thai && OverlapsFormatCode(b, e); });
      if (never) return;
      Reading& r = chunk.readings.emplace_back();
      std::copy(std::begin(option.cut), std::end(option.cut), std::begin(r.cut));
      r.pieces = option.pieces;
      r.thai = option.thai;
      ForEachSegment(option, [&](std::size_t b, std::size_t e, bool thai) { add(r.features, b, e, thai); });
      SwitchFeatures(option, chunk_text_, r.features.data() + kJoinOffset);
    });
    SegmentCost(0, chunk_text_.size(), false);  // tells whether the chunk may stand aside
    // As the decision asks it: of the next chunk, glued or after a space.
    if (const int colon = k + 1 < used_ ? ColonBeforeShape(line, e, chunks_[k + 1].begin, chunks_[k + 1].end) : 0)
      for (Reading& r : chunk.readings)
        if (r.lastThai()) r.features[colon] = 1;
    if (chunk_stands_aside_) {
      Reading& r = chunk.readings.emplace_back();
      r.cut[1] = static_cast<std::uint32_t>(chunk_text_.size());
      r.pieces = 1;
      r.aside = true;
      add(r.features, 0, chunk_text_.size(), false);
      r.features[kJoinOffset + Aside] = 1;
    }
  }
}

}  // namespace mixed
