// SPDX-License-Identifier: MIT
// The decision of a line: each chunk's readings (from the cache, or priced now), then the
// cheapest sequence of them across the line.
#include "mixed/splitter.h"

#include <vector>

#include "mixed/abbreviations.h"
#include "mixed/chunk_cache.h"
#include "mixed/document_evidence.h"
#include "mixed/format_codes.h"
#include "mixed/splitter_parts.h"

namespace mixed {

int Splitter::ColonBeforeShape(std::string_view line, std::size_t end, std::size_t next, std::size_t next_end) {
  // Not before a number: a Thai word ending in NGO NGU before a number is common.
  const char first = line[next];
  if (end == 0 || line[end - 1] != ':') return 0;
  const std::string_view text = line.substr(next, next_end - next);
  if (((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')) &&
      LatinEvidence::AsideShape(text) != LatinEvidence::Aside::None)
    return kJoinOffset + ThaiColonBeforeShape;
  if (MayStartFormatCode(first) && IsFormatCodeChunk(text)) return kJoinOffset + ThaiColonBeforeCode;
  // A placeable written with spaces inside: { $error }.
  if (text == "{" && next_end + 2 < line.size() && line[next_end] == ' ' && StartsPlaceableBody(line[next_end + 1]))
    return kJoinOffset + ThaiColonBeforeCode;
  return 0;
}

const Splitter::Choice& Splitter::PiecesOf(std::string_view line, Chunk& c, int reading) {
  Choice& choice = c.best[reading >> 1][reading & 1];
  if (choice.pieces == ChunkCache::kNotExpanded)
    ChunkCache::Expand(c.kept[reading >> 1][reading & 1], c.end - c.begin, choice);
  if (choice.pieces == ChunkCache::kMorePieces) {
    StartChunk(line, c.begin, c.end);  // the cache kept only the cost of this choice
    Evaluate(c);
  }
  return choice;
}

void Splitter::Decide(std::string_view line, std::vector<Run>& runs, std::string_view next) {
  runs.clear();
  if (cache_stale_) {
    cache_->Clear();
    cache_stale_ = false;
  }
  // The chunks, found when the line was announced as the next one, or now; then those
  // of the next line, whose cache entries are asked of memory while this one is read.
  if (ahead_line_ == line.data() && ahead_size_ == line.size()) {
    std::swap(chunks_, ahead_);
    used_ = ahead_used_;
  } else {
    Collect(line, chunks_, used_);
  }
  ahead_line_ = next.empty() ? nullptr : next.data();
  ahead_size_ = next.size();
  if (ahead_line_) Collect(next, ahead_, ahead_used_);
  for (std::size_t k = 0; k < used_; ++k) {
    Chunk& c = chunks_[k];
    ++chunks_seen_;
    if (c.by_shape) {
      for (auto& row : c.best) row[0].cost = row[1].cost = kNever;
      c.aside = 0;
      continue;
    }
    chunk_text_ = line.substr(c.begin, c.end - c.begin);
    if (c.abbreviation) {
      // Its one reading: the letters and the font's full stops Thai, ASCII full stops
      // ASCII; Thai for its neighbours at both ends.
      for (auto& row : c.best) row[0].cost = row[1].cost = kNever;
      c.aside = kNever;
      Choice& choice = c.best[1][1];
      choice = Choice{};
      choice.cost = 0;
      for (std::uint32_t at = 0; at < chunk_text_.size();) {
        const bool thai = chunk_text_[at] != '.';
        std::uint32_t e = at;
        while (e < chunk_text_.size() && (chunk_text_[e] != '.') == thai) ++e;
        if (choice.pieces == Choice::kMostPieces) break;
        if (thai) choice.thai |= static_cast<std::uint16_t>(1u << choice.pieces);
        choice.cut[++choice.pieces] = e;
        at = e;
      }
      if (choice.cut[choice.pieces] == chunk_text_.size()) continue;
      c.abbreviation = false;  // more pieces than a choice holds: read as any chunk
      c.hash = ChunkCache::HashOf(line, c.begin, c.end, c.head);
    }
    if (cache_->Find(chunk_text_, c.hash, c)) {
      ++cache_hits_;
      continue;
    }
    StartChunk(line, c.begin, c.end);
    Evaluate(c);
    cache_->Keep(chunk_text_, c.hash, c);
  }

  // What the input showed of these chunks before: where a chunk took one reading inside
  // a context that agreed with it, its other readings cost more here, by the number of
  // such occurrences.
  if (document_weight_ > 0)
    for (std::size_t k = 0; k < used_; ++k) {
      Chunk& c = chunks_[k];
      int cell = 0;
      const int strength = c.by_shape || c.abbreviation ? 0 : document_.Find(c.hash, cell);
      if (strength == 0) continue;
      const float extra = document_weight_ * static_cast<float>(strength);
      for (int f = 0; f < 2; ++f)
        for (int l = 0; l < 2; ++l)
          if (f * 2 + l != cell) c.best[f][l].cost += extra;
      if (cell != DocumentEvidence::kAside) c.aside += extra;
    }

  // Across the line: the cheapest sequence, with a cost at each change at a space. The
  // state is the reading of the last piece of the last chunk that did not stand aside.
  const std::size_t n = used_;
  const float switch_at_space = weights_[kJoinOffset + SwitchAtSpace];
  // An aside chunk after ASCII: the ASCII label of a URL, e-mail address or number.
  const float aside_after_ascii = weights_[kJoinOffset + AsideAfterAscii];

  std::vector<ViterbiStep>& steps = viterbi_;
  steps.resize(n);
  float none = 0;  // every chunk so far standing aside: no state yet, no change of reading
  for (std::size_t k = 0; k < n; ++k) {
    const Chunk& c = chunks_[k];
    const int colon_feature = k + 1 < n ? ColonBeforeShape(line, c.end, chunks_[k + 1].begin, chunks_[k + 1].end) : 0;
    const float colon = colon_feature ? weights_[colon_feature] : 0.0f;
    for (int l = 0; l < 2; ++l) {
      ViterbiStep& s = steps[k];
      s.total[l] = kNever;
      s.cell[l] = 0;
      s.from[l] = 2;
      for (int f = 0; f < 2; ++f) {
        const float own = c.best[f][l].cost + (l ? colon : 0.0f);
        float cost = own + none;
        if (cost < s.total[l]) {
          s.total[l] = cost;
          s.cell[l] = static_cast<std::int8_t>(f * 2 + l);
          s.from[l] = 2;
        }
        for (int pl = 0; pl < (k ? 2 : 0); ++pl) {
          cost = own + steps[k - 1].total[pl] + (pl != f ? switch_at_space : 0);
          if (cost < s.total[l]) {
            s.total[l] = cost;
            s.cell[l] = static_cast<std::int8_t>(f * 2 + l);
            s.from[l] = static_cast<std::int8_t>(pl);
          }
        }
      }
      const float aside = k ? c.aside + steps[k - 1].total[l] + (l == 0 ? aside_after_ascii : 0) : kNever;
      if (aside < s.total[l]) {
        s.total[l] = aside;
        s.cell[l] = -1;
        s.from[l] = static_cast<std::int8_t>(l);
      }
    }
    none += c.aside;
  }
  chosen_.assign(n, -1);
  if (n) {
    int l = steps[n - 1].total[1] < steps[n - 1].total[0];
    if (none <= steps[n - 1].total[l]) l = 2;  // the whole line stands aside
    for (std::size_t k = n; k-- > 0 && l != 2;) {
      chosen_[k] = steps[k].cell[l];
      l = steps[k].from[l];
    }
  }
  // Thai words of one letter that the readings hardly tell from ASCII, decided by their
  // neighbours (those that stand aside do not count):
  // - ณ ("at"), at the key of I: a lone I read as ASCII with Thai after it, and Thai or
  //   the line's start before it, is ณ (ณ วันที่, ภาพเมื่อ %1$S ณ เวลา %2$S); the English
  //   pronoun has no place inside Thai;
  // - a Thai abbreviation of one letter typed with an ASCII full stop (ศ. ส., the days in
  //   a list of days) between Thai, or alone; chunks of ASCII signs alone (| -) between
  //   do not count either, nor a placeholder, which stands aside ({0} ก.). An English
  //   initial (L.) stands beside English.
  for (std::size_t k = 0; k < n; ++k) {
    const Chunk& c = chunks_[k];
    const std::size_t size = c.end - c.begin;
    if (size > 2 || chosen_[k] != 0) continue;
    if (size == 1 && line[c.begin] == 'I' && c.best[1][1].cost != kNever) {
      std::size_t before = k, after = k + 1;
      while (before > 0 && chosen_[before - 1] < 0) --before;
      while (after < n && chosen_[after] < 0) ++after;
      if (after < n && (chosen_[after] >> 1) && (before == 0 || (chosen_[before - 1] & 1))) chosen_[k] = 3;
      continue;
    }
    if (size != 2 || line[c.begin + 1] != '.' || !IsOneLetterAbbreviation(line[c.begin])) continue;
    auto passes = [&](std::size_t j) {
      if (chosen_[j] < 0) return true;
      if (chosen_[j] != 0) return false;
      for (std::size_t i = chunks_[j].begin; i < chunks_[j].end; ++i)
        if (IsAlnum(line[i])) return false;
      return true;
    };
    std::size_t before = k, after = k + 1;
    while (before > 0 && passes(before - 1)) --before;
    while (after < n && passes(after)) ++after;
    if ((before == 0 || (chosen_[before - 1] & 1)) && (after == n || (chosen_[after] >> 1))) {
      // The letter Thai, the full stop as it was.
      Choice& choice = chunks_[k].best[1][0];
      choice = Choice{};
      choice.cost = 0;
      choice.pieces = 2;
      choice.thai = 1;
      choice.cut[1] = 1;
      choice.cut[2] = 2;
      chosen_[k] = 2;
    }
  }
  // A comma ends no line of Thai, ม does: the line's last chunk read as Thai and then an
  // ASCII comma is read as Thai to its end where it can be (อเมริกา/โน, is อเมริกา/โนม).
  if (n > 0 && chosen_[n - 1] >= 0 && (chosen_[n - 1] & 1) == 0) {
    Chunk& c = chunks_[n - 1];
    const std::size_t size = c.end - c.begin;
    const int starts = chosen_[n - 1] >> 1;
    if (size >= 2 && line[c.end - 1] == ',' && c.best[starts][1].cost != kNever) {
      const Choice& choice = PiecesOf(line, c, chosen_[n - 1]);
      if (choice.pieces >= 2 && choice.cut[choice.pieces - 1] == size - 1 && (choice.thai >> (choice.pieces - 2) & 1))
        chosen_[n - 1] = starts << 1 | 1;
    }
  }
  // What this line shows for the lines after it: each chunk read as its neighbours on
  // both sides (that did not stand aside) were.
  for (std::size_t k = 0, before = n; document_weight_ > 0 && k < n; ++k) {
    if (chosen_[k] < 0) continue;
    std::size_t after = k + 1;
    while (after < n && chosen_[after] < 0) ++after;
    const Chunk& c = chunks_[k];
    const bool agrees = (before < n || after < n) && (before == n || (chosen_[before] & 1) == (chosen_[k] >> 1)) &&
                        (after == n || (chosen_[after] >> 1) == (chosen_[k] & 1));
    if (agrees && !c.by_shape && !c.abbreviation && c.hash) document_.Note(c.hash, chosen_[k]);
    before = k;
  }
  for (std::size_t k = 0; k < n; ++k) {
    Chunk& c = chunks_[k];
    if (chosen_[k] < 0) {
      runs.push_back(Run{c.begin, c.end, false});
      continue;
    }
    ForEachSegment(PiecesOf(line, c, chosen_[k]), [&](std::size_t b, std::size_t e, bool thai) {
      runs.push_back(Run{c.begin + b, c.begin + e, thai});
    });
  }
}

void Splitter::Split(std::string_view line, std::vector<Run>& runs, std::string_view next) {
  Decide(line, runs, next);
}

}  // namespace mixed
