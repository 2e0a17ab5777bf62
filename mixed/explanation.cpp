// SPDX-License-Identifier: MIT
// The explanation of a line's runs: both readings of each, and the evidence.
#include "mixed/splitter.h"

#include <cstdio>
#include <string>

#include "mixed/splitter_parts.h"

namespace mixed {

// Puts into words why each run of a line got its reading. Explain walks the runs beside the chunks
// that Decide left for the same line, and Describe restarts the run's chunk to gather its features
// and price it both ways. This replaces the splitter's current chunk state.
std::string Splitter::Describe(std::string_view line, const Run& run, std::size_t k) {
  // Both readings of the run, as a piece of its chunk.
  const bool thai = run.thai;
  StartChunk(line, chunks_[k].begin, chunks_[k].end);
  const std::size_t b = run.begin - chunks_[k].begin, e = run.end - chunks_[k].begin;
  float t[ThaiFeatureCount], a[AsciiFeatureCount] = {};
  thai_.Features(b, e, t);
  // The array starts at zero and the sign is set by hand because the product below, unlike the one
  // in SegmentCost, covers the one-sign features too.
  if (const int one_sign = latin_.Features(b, e, a); one_sign >= 0) a[one_sign] = 1;
  const float thai_cost = Dot(weights_.data() + ThaiOffset(e - b), t, ThaiFeatureCount);
  const float ascii_cost = Dot(weights_.data() + AsciiOffset(e - b), a, AsciiFeatureCount);
  std::string why(thai ? "Thai \"" : "ASCII \"");
  why.append(line.substr(run.begin, run.end - run.begin)).append("\" (");
  const int breaks = static_cast<int>(t[ThaiBreaks]);
  why.append(breaks == 0 ? "keeps the Thai rules"
                         : std::to_string(breaks) + (breaks == 1 ? " break" : " breaks") + " of the Thai rules");
  if (t[ThaiLetters] > 0 && thai_.hasDictionary())
    why.append(", ")
        .append(std::to_string(static_cast<int>(t[ThaiInWords])))
        .append(" of ")
        .append(std::to_string(static_cast<int>(t[ThaiLetters])))
        .append(" letters in ")
        .append(std::to_string(static_cast<int>(t[ThaiWords])))
        .append(" dictionary words");
  // A recognised shape replaces the word counts.
  if (const char* shape = LatinEvidence::Shape(chunk_text_.substr(b, e - b))) {
    why.append(", ").append(shape);
  } else {
    const int runs = static_cast<int>(a[AsciiWords]);
    if (runs > 0)
      why.append(", ")
          .append(std::to_string(static_cast<int>(a[AsciiKnown])))
          .append(" of ")
          .append(std::to_string(runs))
          .append(" words in the word list");
  }
  char costs[96];
  std::snprintf(costs, sizeof costs, "; Thai %.1f, ASCII %.1f", static_cast<double>(thai_cost),
                static_cast<double>(ascii_cost));
  why.append(costs);
  // The run's own reading was the dearer one, so the rest of the line decided. The unrounded costs
  // are compared: 4.04 against 4.01 adds the note though both print as 4.0; equal costs add
  // nothing.
  if (thai ? thai_cost > ascii_cost : ascii_cost > thai_cost) why.append(", taken with its neighbours");
  return why.append(")");
}

std::string Splitter::Explain(std::string_view line) {
  std::vector<Run> runs;
  Decide(line, runs, {});
  return Explain(line, runs);
}

std::string Splitter::Explain(std::string_view line, const std::vector<Run>& runs) {
  // The runs come in the order of the chunks they are cut from: one walk over both.
  std::string why;
  // k only moves forward, so the runs must be in order. With chunks 0 to 4 and 5 to 9, a run at 5
  // moves k to 1, and a second run in that chunk leaves it there.
  std::size_t k = 0;
  for (const Run& r : runs) {
    while (k + 1 < used_ && chunks_[k].end <= r.begin) ++k;
    if (!why.empty()) why.append(" | ");
    why.append(Describe(line, r, k));
  }
  return why;
}

}  // namespace mixed
