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
  kThaiBias,          // 1 for each piece
  kThaiCodes,         // codes in the piece
  kThaiLetters,       // Thai consonants, vowels and marks
  kThaiDigits,        // Thai digits
  kThaiSigns,         // codes that stand for ASCII signs (W Z X { * 2 M)
  kThaiBreaks,        // places where the WTT 2.0 input rules reject a character
  kThaiPairs,         // -log P under the character-pair model of the dictionary's words, nats
  kThaiNotLookedUp,   // letters, but a break of the rules: the dictionary is not asked
  kThaiWords,         // dictionary words (two or more letters) on the best cut of its letters
  kThaiInWords,       // letters inside those words
  kThaiOutside,       // letters outside any dictionary word
  kThaiOutsideRuns,   // stretches of such letters
  kThaiFirstOutside,  // its first letter is outside the words
  kThaiLastOutside,   // its last letter is outside the words
  kThaiLoneFirst,     // its first letter is outside the words, and the next one inside a word
  kThaiLoneLast,      // its last letter is outside the words, and the one before inside a word
  kThaiShortWords,    // dictionary words of two or three letters
  kThaiLongWordLetters,  // letters in dictionary words of four or more
  kThaiOneCode,       // the piece is one code
  kThaiTwoCodes,      // the piece is two codes
  kThaiDigitsAndLetters,  // Thai digits and letters in one piece
  kThaiNumber,        // Thai digits, with commas, full stops or solidi between them
  kThaiFeatureCount
};

// A piece read as real ASCII.
enum AsciiFeature : int {
  kAsciiBias,
  kAsciiCodes,
  kAsciiKnown,            // letter runs found in the word list
  kAsciiKnownLetters,
  kAsciiUnknown,          // letter runs not in the word list
  kAsciiUnknownLetters,
  kAsciiUnknownPairs,     // -log P of the unknown runs under the English letter-pair model, nats
  kAsciiCapitalised,      // Thai, Firefox: a capital, then small letters
  kAsciiCapitals,         // VPN, THE: capitals only, two or more
  kAsciiCaseChanges,      // tHai, iPhone: changes of case after the first letter
  kAsciiOneLetter,        // letter runs of one letter
  kAsciiLoneLetter,       // the piece is one letter, not the words a and I
  kAsciiDigits,
  kAsciiLetterBesideDigit,
  kAsciiPunctuation,      // . , : ; ! ?
  kAsciiBrackets,         // ( ) [ ] " '
  kAsciiJoiners,          // - / _ @ & +
  kAsciiOtherSigns,       // # $ % ^ * = { } | \ ` ~ < >
  kAsciiSignInsideWord,   // a sign other than a joiner or full stop between two letters
  kAsciiSignBeforeLetter, // the piece starts with a sign, not a bracket, before a letter or digit
  kAsciiUrl,              // with a scheme or www.
  kAsciiHostPath,         // example.org/page
  kAsciiEmail,
  kAsciiNumber,           // 12, 1,234.50, 3.5%, 25/12/2024, 10:30
  kAsciiFileName,         // readme.txt, /usr/share/dict
  kAsciiIdentifier,       // snake_case, getValue(), utf8, --help
  kAsciiOneCode,
  kAsciiTwoCodes,
  kAsciiSignsOnly,        // no letter or digit
  kAsciiOneSign,          // the piece is the one sign kSigns[i - kAsciiOneSign], for each sign
  kAsciiFeatureCount = kAsciiOneSign + 32
};

// How pieces join: changes of reading, and chunks that stand aside.
enum JoinFeature : int {
  kSwitchInChunk,   // the reading changes between two pieces of one chunk
  kSwitchToOpening,    // ...from Thai to an ASCII piece that starts with ( [ { < " ' `
  kSwitchFromClosing,  // ...to Thai from an ASCII piece that ends with . , : ; ! ? ) ] } > %
  kSwitchAtAlnum,      // ...where the ASCII side has a letter or digit
  kSwitchAtRareSign,   // ...where the ASCII side has a sign other than ( ) [ ] " ' . , : ; ! ? % - /
  kSwitchInNumber,     // ...at an ASCII sign between two Thai digits
  kSwitchAtSpace,   // the reading changes from one chunk to the next
  kAside,           // a number, URL or e-mail address read as ASCII, taking no part in its
                    // neighbours' context
  kJoinFeatureCount
};

// The 32 ASCII signs, in the order of the features kAsciiOneSign...
inline constexpr char kSigns[] = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
static_assert(sizeof kSigns == 33);

// All weights, or all feature totals of a line's reading, in one vector: the Thai ones,
// the Thai ones of short pieces (up to kLongestShortPiece codes, which have weights of
// their own), the same two for ASCII, then the joins.
inline constexpr std::size_t kLongestShortPiece = 3;
inline constexpr int kThaiOffset = 0;
inline constexpr int kThaiShortOffset = kThaiOffset + kThaiFeatureCount;
inline constexpr int kAsciiOffset = kThaiShortOffset + kThaiFeatureCount;
inline constexpr int kAsciiShortOffset = kAsciiOffset + kAsciiFeatureCount;
inline constexpr int kJoinOffset = kAsciiShortOffset + kAsciiFeatureCount;
inline constexpr int kFeatureCount = kJoinOffset + kJoinFeatureCount;
using FeatureVector = std::array<float, kFeatureCount>;

// Where the weights of a piece of `codes` codes start.
constexpr int ThaiOffset(std::size_t codes) { return codes <= kLongestShortPiece ? kThaiShortOffset : kThaiOffset; }
constexpr int AsciiOffset(std::size_t codes) {
  return codes <= kLongestShortPiece ? kAsciiShortOffset : kAsciiOffset;
}

// The name of feature i of FeatureVector, for the weights file.
std::string FeatureName(int i);

}  // namespace mixed
