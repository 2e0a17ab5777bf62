// SPDX-License-Identifier: MIT
#include "mixed/features.h"

#include <cstdio>

namespace mixed {
namespace {

// Turns an index into the weight vector into a readable name. The tables follow the enums of
// features.h by position, so a feature added or moved there must change here as well: a surplus
// name does not compile, but a missing one leaves a null pointer at the end. FeatureName finds the
// block, and AsciiName builds the names of the single signs.
constexpr const char* kThaiNames[ThaiFeatureCount] = {
    "Bias", "Codes", "Letters", "Digits", "Signs", "Breaks", "Pairs", "NotLookedUp", "Words", "InWords", "Outside",
    "OutsideRuns", "FirstOutside", "LastOutside", "LoneFirst", "LoneLast", "ShortWords", "LongWordLetters",
    "OneCode", "TwoCodes", "DigitsAndLetters", "Number", "CommonWords", "WordRarity",
};
constexpr const char* kAsciiNames[AsciiOneSign] = {
    "Bias", "Codes", "Known", "KnownLetters", "Words", "WordLetters", "WordPairs", "KnownStem", "KnownParts",
    "Capitalised",
    "Capitals", "CaseChanges", "FinalCapital", "OneLetter", "LoneLetter", "Digits", "LetterBesideDigit", "Punctuation",
    "Brackets", "Joiners", "OtherSigns", "SignInsideWord", "SignBeforeLetter", "Url", "HostPath", "Email",
    "Number", "FileName", "Identifier", "OneCode", "TwoCodes", "SignsOnly",
};
constexpr const char* kJoinNames[JoinFeatureCount] = {
    "SwitchInChunk", "SwitchToOpening", "SwitchFromClosing", "SwitchAtAlnum", "SwitchAtRareSign",
    "SwitchInNumber", "SwitchAtSpace", "Aside", "AsideAfterAscii",
    "ThaiColonBeforeShape", "ThaiColonBeforeCode", "SwitchInBrackets",
};

std::string AsciiName(int i) {
  // The first index past the table gives "OneSign ! (0x21)".
  if (i < AsciiOneSign) return kAsciiNames[i];
  // The code too: a name must not end a comment line with a backslash.
  const char sign = kSigns[i - AsciiOneSign];
  char name[32];
  std::snprintf(name, sizeof name, "OneSign %c (0x%02X)", sign, static_cast<unsigned>(sign));
  return name;
}

}  // namespace

// The tests go up through the blocks, so each needs only its upper bound. With 24 Thai features,
// 26 is entry 2 of the short block: "ShortThaiLetters". i must be from 0 to kFeatureCount - 1.
std::string FeatureName(int i) {
  if (i < kThaiShortOffset) return std::string("Thai") + kThaiNames[i - kThaiOffset];
  if (i < kAsciiOffset) return std::string("ShortThai") + kThaiNames[i - kThaiShortOffset];
  if (i < kAsciiShortOffset) return "Ascii" + AsciiName(i - kAsciiOffset);
  if (i < kJoinOffset) return "ShortAscii" + AsciiName(i - kAsciiShortOffset);
  return kJoinNames[i - kJoinOffset];
}

}  // namespace mixed
