// SPDX-License-Identifier: MIT
// What the splitter knows of a piece of a line under each reading, as numbers: the
// reading's cost is the dot product of these with weights fitted on a tuning corpus
// (mixed/weights.h, written by bench/mixed/mixed_train).
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace mixed {

// A piece read as keymapped Thai.
enum ThaiFeature : int {
  ThaiBias,          // 1 for each piece
  ThaiCodes,         // codes in the piece
  ThaiLetters,       // Thai consonants, vowels and marks
  ThaiDigits,        // Thai digits
  ThaiSigns,         // codes that stand for ASCII signs (W Z X { * 2 M)
  ThaiBreaks,        // places where the WTT 2.0 input rules reject a character
  ThaiPairs,         // -log P under the character-pair model of the dictionary's words, nats
  ThaiNotLookedUp,   // letters, but a break of the rules: the dictionary is not asked
  ThaiWords,         // dictionary words (two or more letters) on the best cut of its letters
  ThaiInWords,       // letters inside those words
  ThaiOutside,       // letters outside any dictionary word
  ThaiOutsideRuns,   // stretches of such letters
  ThaiFirstOutside,  // its first letter is outside the words
  ThaiLastOutside,   // its last letter is outside the words
  ThaiLoneFirst,     // its first letter is outside the words, and the next one inside a word
  ThaiLoneLast,      // its last letter is outside the words, and the one before inside a word
  ThaiShortWords,    // dictionary words of two or three letters
  ThaiLongWordLetters,  // letters in dictionary words of four or more
  ThaiOneCode,       // the piece is one code
  ThaiTwoCodes,      // the piece is two codes
  ThaiDigitsAndLetters,  // Thai digits and letters in one piece
  ThaiNumber,        // Thai digits, with commas, full stops or solidi between them
  ThaiCommonWords,   // of the dictionary words, those most used in interface text (ค่า, ของ)
  ThaiWordRarity,    // over the dictionary words, log2 of the rank of each in that list
                     // (the rarest of them about 10, one outside it 11): ค่า 4.5, ค่าง 11
  ThaiFeatureCount
};

// A piece read as real ASCII.
enum AsciiFeature : int {
  AsciiBias,
  AsciiCodes,
  // Every letter run has its letter-pair evidence; the word list adds to it for the runs
  // it holds (and their inflections and compounds), and takes nothing away from the
  // others: a word the list lacks is scored as without the list.
  AsciiKnown,            // letter runs found in the word list
  AsciiKnownLetters,
  AsciiWords,            // letter runs
  AsciiWordLetters,
  AsciiWordPairs,        // -log P of the letter runs under the English letter-pair model, nats
  AsciiKnownStem,        // not in the list, but a listed word with an English ending or prefix
  AsciiKnownParts,       // not in the list, but two listed words of three letters or more
  AsciiCapitalised,      // Thai, Firefox: a capital, then small letters
  AsciiCapitals,         // VPN, THE: capitals only, two or more
  AsciiCaseChanges,      // tHai, iPhone: changes of case after the first letter
  AsciiFinalCapital,     // letter runs that end in a capital after a small letter: rare in
                         // Latin text (kB, LaTeX), common in keymapped Thai, whose THANTHAKHAT
                         // is at N (gonviN เนอร์)
  AsciiOneLetter,        // letter runs of one letter
  AsciiLoneLetter,       // the piece is one letter, not the words a and I
  AsciiDigits,
  AsciiLetterBesideDigit,
  AsciiPunctuation,      // . , : ; ! ?
  AsciiBrackets,         // ( ) [ ] " '
  AsciiJoiners,          // - / _ @ & +
  AsciiOtherSigns,       // # $ % ^ * = { } | \ ` ~ < >
  AsciiSignInsideWord,   // a sign other than a joiner or full stop between two letters
  AsciiSignBeforeLetter, // the piece starts with a sign, not a bracket, before a letter or digit
  AsciiUrl,              // with a scheme or www.
  AsciiHostPath,         // example.org/page
  AsciiEmail,
  AsciiNumber,           // 12, 1,234.50, 3.5%, 25/12/2024, 10:30
  AsciiFileName,         // readme.txt, /usr/share/dict
  AsciiIdentifier,       // snake_case, getValue(), utf8, --help
  AsciiOneCode,
  AsciiTwoCodes,
  AsciiSignsOnly,        // no letter or digit
  AsciiOneSign,          // the piece is the one sign kSigns[i - AsciiOneSign], for each sign
  AsciiFeatureCount = AsciiOneSign + 32
};

// How pieces join: changes of reading, and chunks that stand aside.
enum JoinFeature : int {
  SwitchInChunk,   // the reading changes between two pieces of one chunk
  SwitchToOpening,    // ...from Thai to an ASCII piece that starts with ( [ { < " ' `
  SwitchFromClosing,  // ...to Thai from an ASCII piece that ends with . , : ; ! ? ) ] } > %
  SwitchAtAlnum,      // ...where the ASCII side has a letter or digit
  SwitchAtRareSign,   // ...where the ASCII side has a sign other than ( ) [ ] " ' . , : ; ! ? % - /
  SwitchInNumber,     // ...at an ASCII sign between two Thai digits
  SwitchAtSpace,   // the reading changes from one chunk to the next
  Aside,           // a number, URL or e-mail address read as ASCII, taking no part in its
                    // neighbours' context
  AsideAfterAscii,    // ...after a chunk whose last piece is ASCII (a label's colon: "Site: URL")
  ThaiColonBeforeShape,  // a chunk ending in a colon read as Thai (NGO NGU), before a chunk
                         // with the shape of a URL or e-mail address
  ThaiColonBeforeCode,   // ...before a format code (ชื่อ: %s)
  SwitchInBrackets,   // Thai inside a chunk between an ASCII opening bracket or quotation
                      // mark and its closing one: (แนะนำ), "แนะนำ"
  JoinFeatureCount
};

// The 32 ASCII signs, in the order of the features AsciiOneSign...
inline constexpr char kSigns[] = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
static_assert(sizeof kSigns == 33);

// All weights, or all feature totals of a line's reading, in one vector: the Thai ones,
// the Thai ones of short pieces (up to kLongestShortPiece codes, which have weights of
// their own), the same two for ASCII, then the joins.
inline constexpr std::size_t kLongestShortPiece = 3;
inline constexpr int kThaiOffset = 0;
inline constexpr int kThaiShortOffset = kThaiOffset + ThaiFeatureCount;
inline constexpr int kAsciiOffset = kThaiShortOffset + ThaiFeatureCount;
inline constexpr int kAsciiShortOffset = kAsciiOffset + AsciiFeatureCount;
inline constexpr int kJoinOffset = kAsciiShortOffset + AsciiFeatureCount;
inline constexpr int kFeatureCount = kJoinOffset + JoinFeatureCount;
using FeatureVector = std::array<float, kFeatureCount>;

// Where the weights of a piece of `codes` codes start.
constexpr int ThaiOffset(std::size_t codes) { return codes <= kLongestShortPiece ? kThaiShortOffset : kThaiOffset; }
constexpr int AsciiOffset(std::size_t codes) {
  return codes <= kLongestShortPiece ? kAsciiShortOffset : kAsciiOffset;
}

// The name of feature i of FeatureVector, for the weights file.
std::string FeatureName(int i);

}  // namespace mixed
