// SPDX-License-Identifier: MIT
// The splitter on lines of keymapped Thai mixed with real ASCII. Each row gives the
// line as its bytes stand and the text it must become, in UTF-8: the Thai runs
// converted, everything else as it was. The keymapped forms below were typed from the
// keyboard of the keymapped font (ก at d, า at k, ใ at '.', the full stop at '*').
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mixed/splitter.h"
#include "mixed/weights.h"
#include "support/hex.h"
#include "tisconv/byte_tables.h"

namespace {

mixed::Splitter& SharedSplitter() {
  static mixed::Splitter splitter;
  return splitter;
}

// The line with its Thai runs converted to UTF-8 and every other byte copied.
std::string Converted(mixed::Splitter& splitter, const std::string& line) {
  std::vector<mixed::Run> runs;
  splitter.Split(line, runs);
  std::string out;
  std::size_t at = 0;
  for (const auto& r : runs) {
    EXPECT_LE(at, r.begin) << "runs out of order";
    EXPECT_LT(r.begin, r.end) << "empty run";
    out.append(line, at, r.begin - at);
    for (std::size_t i = r.begin; i < r.end; ++i) {
      const auto c = static_cast<unsigned char>(line[i]);
      EXPECT_TRUE(c > 0x20 && c < 0x7F) << "a run holds " << test_support::Hex(line.substr(i, 1));
      if (!r.thai) {
        out.push_back(line[i]);
        continue;
      }
      const auto& e = tisconv::kKeymapToUtf8[c];
      out.append(reinterpret_cast<const char*>(e.bytes.data()), e.length);
    }
    at = r.end;
  }
  return out.append(line, at, std::string::npos);
}

struct Case {
  const char* name;
  const char* line;      // keymapped Thai and real ASCII
  const char* expected;  // UTF-8
};

const Case kCases[] = {
    // Whole lines of one kind.
    {"ThaiSentence", "dki9yh:8jk.oit@@", "การตั้งค่าในระบบ"},
    {"EnglishSentence", "For example, if you distribute copies of the library",
     "For example, if you distribute copies of the library"},
    {"EnglishInCapitals", "THE SOFTWARE IS PROVIDED AS IS", "THE SOFTWARE IS PROVIDED AS IS"},
    // Latin names and words inside Thai, and Thai inside English.
    {"BrandInThai", "dki9yh:8jk Firefox .oit@@", "การตั้งค่า Firefox ในระบบ"},
    {"AbbreviationInThai", "gxbf VPN lesiy@Fxicdi,", "เปิด VPN สำหรับโปรแกรม"},
    {"ThaiWordInEnglish", "the word 4kKkwmp means Thai", "the word ภาษาไทย means Thai"},
    // Numbers, dates, URLs, e-mail addresses and file names stay ASCII; the Thai
    // around them is still Thai.
    {"NumberBetweenThai", "ik8k 1,250 @km", "ราคา 1,250 บาท"},
    {"DateAfterThai", ";yomuj 25/12/2024", "วันที่ 25/12/2024"},
    {"UrlAfterThaiAndColon", "g;H@w+9N: https://www.example.com/page", "เว็บไซต์: https://www.example.com/page"},
    {"EmailAfterThai", "9bf9jv somchai@example.co.th", "ติดต่อ somchai@example.co.th"},
    {"FileNameAfterThai", "gxbfwa[N readme.txt", "เปิดไฟล์ readme.txt"},
    // Keymapped Thai that has the shape of an e-mail address (บ at @, ใ at the full
    // stop) but keeps the Thai rules is still read as Thai.
    {"ThaiInTheShapeOfAnEmail", "xbfdyhogonhvsk@osohk.fq", "ปิดกั้นเนื้อหาบนหน้าใดๆ"},
    // The keymapped signs: the full stop at '*', parentheses at Z and X, ๆ at q alone.
    {"KeymappedFullStop", "gxbfwa[N*", "เปิดไฟล์."},
    // ASCII signs the keymapped font has no code for, glued to Thai: a colon after a
    // label (not ง), solidi in a date written in Thai digits (not ฝ).
    {"ColonAfterThaiLabel", "^njvwa[N:", "ชื่อไฟล์:"},
    // Before a URL or an e-mail address a colon ends a label (ทา:, not ทาง); before a
    // number it may well be NGO NGU ending a word.
    {"ColonOfALabelBeforeAUrl", "mk: https://www.example.com/page", "ทา: https://www.example.com/page"},
    {"NgoNguBeforeANumber", "9Ykcsoj: 5", "ตําแหน่ง 5"},
    {"ThaiDateWithLatinSolidi", "#(/\"#/#()~", "๒๕/๑๒/๒๕๖๗"},
    // SARA AM typed as NIKHAHIT and SARA AA (Y then k) is Thai as the dictionary knows it.
    {"LegacySaraAm", "9Ykcsoj:", "ตําแหน่ง"},
    // English words the word list lacks (inflections, compounds, licence jargon) are
    // still English.
    {"EnglishWordsTheListLacks", "The licensor may relicense it and sublicense the noninfringement",
     "The licensor may relicense it and sublicense the noninfringement"},
    // Short names and abbreviations the list lacks, between English words: their letter
    // pairs speak for them as they would without the list.
    {"ShortNameInEnglish", "With this option, only the po directory will be considered.",
     "With this option, only the po directory will be considered."},
    {"AbbreviationInEnglish", "symbol sym used by binary found in none of the libraries.",
     "symbol sym used by binary found in none of the libraries."},
    {"CommandInEnglish", "In actuality, mkfs is simply a front-end for the various filesystem builders",
     "In actuality, mkfs is simply a front-end for the various filesystem builders"},
    // A name put into Thai without spaces.
    {"BrandGluedToThai", "dki9yh:8jkThunderbird.oit@@", "การตั้งค่าThunderbirdในระบบ"},
    {"KeymappedParentheses", "-hv,&[ Z.^h:koX", "ข้อมูล (ใช้งาน)"},
    {"RepetitionMarkAlone", "-hv,&[9jk: q", "ข้อมูลต่าง ๆ"},
    {"ThaiDigits", "r*L* #()~", "พ.ศ. ๒๕๖๗"},
    // Bytes between chunks: tabs, carriage returns and codes above 126 are no part of
    // a run.
    {"TabsAndCarriageReturn", "^njv\tName\r", "ชื่อ\tName\r"},
    {"HighCodeBetweenChunks", "^njv\x80Name", "ชื่อ\x80Name"},
    {"Empty", "", ""},
    {"SpacesOnly", "   ", "   "},
};

class Lines : public testing::TestWithParam<Case> {};

TEST_P(Lines, SplitAsExpected) {
  const Case& c = GetParam();
  EXPECT_EQ(Converted(SharedSplitter(), c.line), c.expected)
      << "line: " << c.line << "\nwhy:  " << SharedSplitter().Explain(c.line);
}

INSTANTIATE_TEST_SUITE_P(Splitter, Lines, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a word list the built-in letter-pair model still keeps English as it is.
TEST(Splitter, WithoutWordListEnglishStaysAscii) {
  mixed::Options options;
  options.word_list = "";
  mixed::Splitter splitter(options);
  EXPECT_EQ(splitter.latin().words(), 0u);
  EXPECT_EQ(Converted(splitter, "dki9yh:8jk Firefox .oit@@ with the software"),
            "การตั้งค่า Firefox ในระบบ with the software");
}

// A line read a second time, from the chunk cache, is cut as the first time, the choices
// of many pieces (kept by their cost alone) too.
TEST(Splitter, CachedChunksAreCutAsBefore) {
  mixed::Splitter splitter;
  for (const Case& c : kCases) {
    const std::string first = Converted(splitter, c.line);
    EXPECT_EQ(Converted(splitter, c.line), first) << c.name;
  }
  EXPECT_GT(splitter.cacheHits(), 0u);
}

// A word the list lacks may still be a listed word with an English ending or prefix, or
// two listed words joined; keymapped Thai read as letters is neither.
TEST(LatinEvidence, WordsNearTheList) {
  using Near = mixed::LatinEvidence::Near;
  const struct {
    const char* word;
    Near near;
  } kWords[] = {
      {"relicensing", Near::Stem},    // re + license + ing, its e dropped
      {"sublicensed", Near::Stem},    // sub + license + d
      {"Licensors", Near::Stem},      // capitalised: license + ors
      {"noninfringement", Near::Stem},
      {"REDISTRIBUTIONS", Near::Stem},  // in capitals
      {"hereunder", Near::Parts},     // here + under
      {"dkiiv", Near::None},          // การรอ
      {"gxbfwa", Near::None},         // เปิดไฟ
      {"lesiy", Near::None},          // สำหรั
      {"xyz", Near::None},            // too short to have parts
      {"reLicense", Near::None},      // a change of case inside
  };
  const mixed::LatinEvidence& latin = SharedSplitter().latin();
  ASSERT_GT(latin.words(), 0u) << "needs the word list (wamerican)";
  for (const auto& w : kWords) {
    EXPECT_FALSE(latin.Knows(w.word)) << w.word << " is listed: not a case of this test";
    EXPECT_EQ(latin.Nearest(w.word), w.near) << w.word;
  }
}

// The weights file holds a weight for every feature: one made before a feature was added
// no longer fits.
TEST(Splitter, BuiltInWeightsFitTheFeatures) {
  EXPECT_EQ(std::size(mixed::kWeightsWithWordList), static_cast<std::size_t>(mixed::kFeatureCount));
  EXPECT_EQ(std::size(mixed::kWeightsLetterPairsOnly), static_cast<std::size_t>(mixed::kFeatureCount));
}

// The readings the weights are fitted on are the ones Split chooses from: the cheapest
// reading of the lattice, with its changes of reading at spaces and the chunks that stand
// aside after ASCII, is what Split returns.
TEST(Splitter, ReadingsLatticeAgreesWithSplit) {
  mixed::Splitter splitter;
  const auto& w = splitter.weights();
  std::vector<mixed::Splitter::ChunkReadings> chunks;
  for (const Case& c : kCases) {
    splitter.Readings(c.line, chunks);
    // States: 0 ASCII, 1 Thai, 2 no chunk yet that does not stand aside.
    struct Best {
      double cost = 1e300;
      std::vector<mixed::Run> runs;
    };
    Best state[3];
    state[2].cost = 0;
    for (const auto& chunk : chunks) {
      Best next[3];
      for (int s = 0; s < 3; ++s) {
        if (state[s].cost >= 1e300) continue;
        for (const auto& r : chunk.readings) {
          double cost = state[s].cost;
          for (int f = 0; f < mixed::kFeatureCount; ++f) cost += w[f] * r.features[f];
          if (!r.aside && s != 2 && s != static_cast<int>(r.firstThai()))
            cost += w[mixed::kJoinOffset + mixed::SwitchAtSpace];
          if (r.aside && s == 0) cost += w[mixed::kJoinOffset + mixed::AsideAfterAscii];
          const int to = r.aside ? s : static_cast<int>(r.lastThai());
          if (cost >= next[to].cost) continue;
          next[to].cost = cost;
          next[to].runs = state[s].runs;
          for (int p = 0; p < r.pieces;) {
            const bool thai = r.thai >> p & 1;
            int q = p;
            while (q + 1 < r.pieces && ((r.thai >> (q + 1) & 1) == thai)) ++q;
            next[to].runs.push_back({chunk.begin + r.cut[p], chunk.begin + r.cut[q + 1], thai});
            p = q + 1;
          }
        }
      }
      for (int s = 0; s < 3; ++s) state[s] = next[s];
    }
    const Best* best = &state[0];
    for (const Best& b : state)
      if (b.cost < best->cost) best = &b;
    std::vector<mixed::Run> runs;
    splitter.Split(c.line, runs);
    ASSERT_EQ(runs.size(), best->runs.size()) << c.name;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].begin, best->runs[i].begin) << c.name;
      EXPECT_EQ(runs[i].end, best->runs[i].end) << c.name;
      EXPECT_EQ(runs[i].thai, best->runs[i].thai) << c.name;
    }
  }
}

// The explanation names each run, its reading and the evidence.
TEST(Splitter, ExplainNamesEachRunAndItsEvidence) {
  const std::string why = SharedSplitter().Explain("dki9yh:8jk Firefox 2024");
  EXPECT_NE(why.find("Thai \"dki9yh:8jk\" (keeps the Thai rules"), std::string::npos) << why;
  EXPECT_NE(why.find("ASCII \"Firefox\" ("), std::string::npos) << why;
  EXPECT_NE(why.find("words in the word list"), std::string::npos) << why;
  EXPECT_NE(why.find("ASCII \"2024\" (") , std::string::npos) << why;
  EXPECT_NE(why.find("number"), std::string::npos) << why;
}

}  // namespace
