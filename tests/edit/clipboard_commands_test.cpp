// SPDX-License-Identifier: MIT
// Copy as TIS and Paste TIS against the fake desktop.
#include <gtest/gtest.h>

#include <optional>

#include "edit/clipboard_commands.h"
#include "support/fake_desktop.h"
#include "support/expected_tables.h"
#include "support/expected_texts.h"
#include "support/hex.h"

namespace {

using test_support::Hex;
namespace expected = test_support::expected;
namespace fake = test_support::fake;

// Runs PasteTIS and CopyAsTIS on an editor wired to fakes for the window, text area, message boxes
// and clipboard. A test sets the text area and clipboard fields directly, calls one command and
// then reads back the fields, the editor state and the shared log of captions and warnings. The
// table-driven tests check the outcome of a command, while the EventOrder rows compare the whole
// log and so fix the order of progress, warnings and the restored caption. Paste folds the text
// and then converts it; copy only converts.
const std::string kCaption = expected::Caption("THAI.TXT");
// Log entries keep their prefix when they are read back, so the expected strings carry it too.
const std::string kUnconvertible = std::string("warning: ") + expected::kUnconvertible;
const std::string kNoThai = std::string("warning: ") + expected::kNoThaiOnClipboard;
const std::string kClipboardTooLarge = std::string("warning: ") + expected::kClipboardTooLarge;
const std::string kTextTooLarge = std::string("warning: ") + expected::kTextTooLarge;

// "สวัสดี\nครับ" in TIS-620 and as keymapped codes.
const std::string kThaiTIS = "\xCA\xC7\xD1\xCA\xB4\xD5\r\n\xA4\xC3\xD1\xBA";
const std::string kThaiKeys = "l;ylfu\r\n8iy@";

// A document loaded from a file whose load lost data, not modified since.
class ClipboardCommands : public testing::Test {
 protected:
  // The data-lost flag starts as true because a command that wrongly cleared it could not be
  // noticed from false. The content is assigned straight to the fake's field after loading, so it
  // is the text that a refused paste must leave behind.
  void SetUp() override {
    fake::Load(d.editor, "/home/user/THAI.TXT", true);
    d.textArea.text = kBefore;
  }
  std::vector<std::string> Warnings() const { return d.log.With("warning: "); }
  // Holds after success and failure alike: progress overwrites the caption, so each command has to
  // put the file's caption back, and neither may change the file name or the data-lost flag.
  void ExpectCaptionRestoredAndFileStateKept() {
    EXPECT_EQ(d.window.caption, kCaption);
    EXPECT_EQ(d.state().FileName, "/home/user/THAI.TXT");
    EXPECT_TRUE(d.state().DataLost);
  }

  const std::string kBefore = "k;l\r\nd";
  fake::Desktop d;
};

// One paste and its outcome. The two optionals tell an empty string from nullopt: an empty result
// means the area was emptied, which counts as a change, while nullopt means the paste was refused.
// The failure flags come last with defaults, so a row that needs only failSetText must also spell
// out failClipboard as false.
struct PasteCase {
  const char* name;
  std::optional<std::string> clipboard;  // nullopt: the clipboard holds no text
  std::optional<std::string> result;     // the area afterwards; nullopt: unchanged
  std::vector<std::string> warnings;
  bool failClipboard = false;
  bool failSetText = false;
  // GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the
  // bytes of the struct.
  friend void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.name; }
};

// WithParamInterface rather than TestWithParam, because the fixture already derives from
// testing::Test and TestWithParam would bring in a second copy of that base.
class PasteTIS : public ClipboardCommands, public testing::WithParamInterface<PasteCase> {};

TEST_P(PasteTIS, ReplacesTheContentOrLeavesIt) {
  const PasteCase& c = GetParam();
  d.clipboard.text = c.clipboard;
  d.clipboard.fail = c.failClipboard;
  d.textArea.failSetText = c.failSetText;
  tis::PasteTIS(d.editor);

  // Only nullopt falls back to the old content; an expected empty string stays empty.
  const std::string expected = c.result.value_or(kBefore);
  EXPECT_EQ(d.textArea.text, expected) << "got " << Hex(d.textArea.text) << "want " << Hex(expected);
  EXPECT_EQ(Warnings(), c.warnings);
  // A replaced content marks the document as modified even when the new content is empty; a
  // refused paste must leave the mark unset.
  EXPECT_EQ(d.state().Modified, c.result.has_value());
  ExpectCaptionRestoredAndFileStateKept();
  if (c.result) {
    // One step that Undo takes back.
    d.textArea.Undo();
    EXPECT_EQ(d.textArea.text, kBefore);
  }
  // The commands never touch the clipboard's content.
  EXPECT_EQ(d.clipboard.text, c.clipboard);
}

// One code over the limit and Thai throughout, so only the length can cause the refusal.
const std::string kTooLong(expected::kLongestText + 1, '\xA1');

// A blank result is not what triggers the no-Thai message: 0xFF alone becomes a space and still
// replaces the content, while "Hello" is refused. The rows LongestText and TooLong sit on both
// sides of the limit. A text that is too long, a failing clipboard and an area that refuses the
// text all end in the same warning with the old content in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasteTIS,
    testing::Values(
        PasteCase{"ThaiWithLineBreaks", kThaiTIS, kThaiKeys, {}},
        // Vendor codes of the low and shifted MAI EK fold onto MAI EK, which is `j`.
        PasteCase{"VendorMaiEkCodesArriveAsMaiEk", "\xA1\x86\xA1\x8B\xA1\x9B", "djdjdj", {}},
        PasteCase{"AsciiLettersOnly", "Hello", std::nullopt, {kUnconvertible, kNoThai}},
        PasteCase{"SpacesAndLineBreaksOnly", "  \r\n \r\n", std::nullopt, {kNoThai}},
        PasteCase{"NoTextEmptiesTheArea", std::nullopt, "", {}},
        PasteCase{"EmptyTextEmptiesTheArea", "", "", {}},
        PasteCase{"SingleFFIsASpace", "\xFF", " ", {kUnconvertible}},
        // What a character without an 8-bit code becomes: warned about, never a letter.
        PasteCase{"ForeignCodeAmongThaiIsASpace", "\xA1\x7F\xA1", "d d", {kUnconvertible}},
        PasteCase{"LongestText", std::string(expected::kLongestText, '\xA1'),
                  std::string(expected::kLongestText, 'd'), {}},
        PasteCase{"TooLong", kTooLong, std::nullopt, {kClipboardTooLarge}},
        PasteCase{"ClipboardFails", kThaiTIS, std::nullopt, {kClipboardTooLarge}, true},
        PasteCase{"AreaRefusesTheText", kThaiTIS, std::nullopt, {kClipboardTooLarge}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClipboardCommands, PasteTISShowsFoldingThenConversionProgress) {
  d.clipboard.text = kThaiTIS;
  tis::PasteTIS(d.editor);
  const auto captions = d.log.With("caption: ");
  // The size check guards the index size() - 2 below. The last entry is the restored caption, so
  // the one before it is the final caption of the conversion.
  ASSERT_GE(captions.size(), 3u);
  // rfind with start position 0 can match only at the beginning, which makes this a prefix test
  // that leaves the percentage open.
  EXPECT_EQ(captions.front().rfind(std::string("caption: ") + expected::kCheckingClipboardLabel + " ", 0), 0u)
      << captions.front();
  EXPECT_EQ(captions[captions.size() - 2].rfind(std::string("caption: ") + expected::kConvertingLabel + " ", 0),
            0u)
      << captions[captions.size() - 2];
  EXPECT_EQ(captions.back(), "caption: " + kCaption);
}

// The length is checked before folding starts, so the only caption logged is the restored one.
TEST_F(ClipboardCommands, PasteTISOfATooLongTextShowsNoProgress) {
  d.clipboard.text = kTooLong;
  tis::PasteTIS(d.editor);
  EXPECT_EQ(d.log.With("caption: "), std::vector<std::string>{"caption: " + kCaption});
}

// Everything the user sees, in order: the progress captions, the warnings among them, and
// the caption restored last.
struct OrderCase {
  const char* name;
  bool paste;           // Paste TIS of `text` on the clipboard, else Copy as TIS of `text`
  std::string text;
  std::vector<std::string> seen;
  bool unconvertible;   // afterwards; it starts as the opposite, unless the text is too long
  friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }
};

// The percentage is passed as text, so the rows state the rounded value themselves instead of
// repeating the calculation under test.
std::string Fold(const char* percent) {
  return std::string("caption: ") + expected::kCheckingClipboardLabel + " " + percent + "%";
}
std::string Conv(const char* percent) {
  return std::string("caption: ") + expected::kConvertingLabel + " " + percent + "%";
}

// 250 codes, so that the captions come before the codes 1, 101, 201 and 250.
std::string ThaiWithLetterAt(std::size_t position) {
  // The position counts from 1, as the progress captions do, and must lie in 1..250. Position 150
  // writes index 149, which falls between the captions for codes 101 (40%) and 201 (80%).
  std::string text(250, '\xA1');
  text[position - 1] = 'a';
  return text;
}

class EventOrder : public ClipboardCommands, public testing::WithParamInterface<OrderCase> {};

TEST_P(EventOrder, CaptionsWarningsAndMessagesComeInOrder) {
  const OrderCase& c = GetParam();
  const bool tooLong = c.text.size() > expected::kLongestText;
  // Starting from the opposite value proves that the command writes the flag. A text that is too
  // long is refused before conversion, so there the flag starts at the expected value and must
  // simply survive.
  d.editor.unconvertible() = tooLong ? c.unconvertible : !c.unconvertible;
  if (c.paste) {
    d.clipboard.text = c.text;
    tis::PasteTIS(d.editor);
  } else {
    d.textArea.text = c.text;
    tis::CopyAsTIS(d.editor);
  }
  // Compares the complete log, so an additional caption or warning fails the test as well as a
  // misplaced one.
  EXPECT_EQ(d.log.entries, c.seen);
  EXPECT_EQ(d.state().Unconvertible, c.unconvertible);
}

// In "Hello" the first of five codes gives 20%, its letter is then warned about, and the other
// four letters add no further warning before 100%. With 250 codes, a letter at the last position
// is warned about after the 100% caption, because a caption precedes the code it counts. The copy
// that is too long consists of 0x80 codes, yet no unconvertible warning appears: the length check
// comes first.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventOrder,
    testing::Values(
        OrderCase{"PasteLettersOnly", true, "Hello",
                  {Fold("20"), Fold("100"), Conv("20"), kUnconvertible, Conv("100"), kNoThai, "caption: " + kCaption},
                  true},
        OrderCase{"PasteSpacesOnly", true, " \r\n ",
                  {Fold("25"), Fold("100"), Conv("25"), Conv("100"), kNoThai, "caption: " + kCaption}, false},
        OrderCase{"PasteWarnsWhereTheLetterIs", true, ThaiWithLetterAt(150),
                  {Fold("0"), Fold("40"), Fold("80"), Fold("100"), Conv("0"), Conv("40"), kUnconvertible,
                   Conv("80"), Conv("100"), "caption: " + kCaption},
                  true},
        OrderCase{"PasteWarnsAfterTheLastCaption", true, ThaiWithLetterAt(250),
                  {Fold("0"), Fold("40"), Fold("80"), Fold("100"), Conv("0"), Conv("40"), Conv("80"),
                   Conv("100"), kUnconvertible, "caption: " + kCaption},
                  true},
        OrderCase{"PasteTooLongShowsOnlyTheMessage", true, std::string(expected::kLongestText + 1, 'a'),
                  {kClipboardTooLarge, "caption: " + kCaption}, true},
        OrderCase{"CopyOneHighCode", false, "\x80", {Conv("100"), kUnconvertible, "caption: " + kCaption}, true},
        OrderCase{"CopyThai", false, "d", {Conv("100"), "caption: " + kCaption}, false},
        OrderCase{"CopyTooLongShowsOnlyTheMessage", false, std::string(expected::kLongestText + 1, '\x80'),
                  {kTextTooLarge, "caption: " + kCaption}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Whether the clipboard holds text is asked again after the conversion: the warning box
// may have let another program take the clipboard in the meantime.
TEST_F(ClipboardCommands, PasteTISReadsTheClipboardAgainBeforeTheNoThaiMessage) {
  // Stands in for another program that takes the clipboard while the warning box is open: the
  // warning is logged as usual, then the clipboard text is reset to nullopt.
  struct EmptyingMessages : fake::Messages {
    using fake::Messages::Messages;
    void Warning(const std::string& text) override {
      fake::Messages::Warning(text);
      if (clipboard) clipboard->reset();
    }
    std::optional<std::string>* clipboard = nullptr;
  } messages{d.log};
  // The pointer is set after construction because the inherited constructors take only the base's
  // arguments.
  messages.clipboard = &d.clipboard.text;
  platform::Desktop desktop{d.window, d.textArea, messages, d.dialog, d.clipboard, d.diagnostics};
  // A second editor is needed because the fixture's own one does not use these messages. It shares
  // the other fakes with the fixture, so the log, area and caption can still be read through d,
  // and it is loaded with the same file state.
  tis::Editor editor{desktop};
  fake::Load(editor, d.state().FileName, d.state().DataLost);
  d.clipboard.text = "Hello";
  tis::PasteTIS(editor);
  // The letters were warned about; by then the clipboard held no text, so the area is
  // emptied as for an empty clipboard, and no no-Thai message follows.
  EXPECT_EQ(Warnings(), std::vector<std::string>{kUnconvertible});
  EXPECT_EQ(Hex(d.textArea.text), Hex(""));
  EXPECT_EQ(d.window.caption, kCaption);
}

struct CopyCase {
  const char* name;
  std::string text;
  std::size_t selStart, selLength;
  // An expected nullopt means that the text placed there beforehand is still present, not that the
  // clipboard is empty.
  std::optional<std::string> clipboard;  // what the clipboard holds afterwards; nullopt: untouched
  std::vector<std::string> warnings;
  bool failClipboard = false;
  friend void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }
};

class CopyAsTIS : public ClipboardCommands, public testing::WithParamInterface<CopyCase> {};

TEST_P(CopyAsTIS, PutsTheConvertedTextOnTheClipboard) {
  const CopyCase& c = GetParam();
  // A known marker on the clipboard shows whether a refused copy has overwritten or cleared it.
  const std::string untouched = "untouched";
  d.textArea.text = c.text;
  d.textArea.selStart = c.selStart;
  d.textArea.selLength = c.selLength;
  d.clipboard.text = untouched;
  d.clipboard.fail = c.failClipboard;
  tis::CopyAsTIS(d.editor);

  const std::string expected = c.clipboard.value_or(untouched);
  EXPECT_EQ(d.clipboard.text.value_or("(none)"), expected)
      << "got " << Hex(d.clipboard.text.value_or("")) << "want " << Hex(expected);
  EXPECT_EQ(Warnings(), c.warnings);
  // In the refused rows the warning concerns size or the clipboard and says nothing about codes,
  // so the flag is compared with the warnings only when something was copied.
  if (c.clipboard) {
    EXPECT_EQ(d.state().Unconvertible, !c.warnings.empty());
  }
  EXPECT_EQ(d.textArea.text, c.text);
  EXPECT_EQ(d.textArea.selStart, c.selStart);
  EXPECT_EQ(d.textArea.selLength, c.selLength);
  EXPECT_FALSE(d.state().Modified);
  ExpectCaptionRestoredAndFileStateKept();
}

// A selection length of 0 means the whole content, wherever the caret stands. Start 3 and length 6
// take the codes l, f, u, CR, LF and 8, so line breaks count as two codes and pass unchanged.
// Three codes above 126 in one text give three spaces but a single warning. The row
// TooLongSelection selects one code more than the limit from a text that is longer still.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyAsTIS,
    testing::Values(
        CopyCase{"WholeContentWhenNothingIsSelected", kThaiKeys, 3, 0, kThaiTIS, {}},
        CopyCase{"TheSelectionWhenThereIsOne", kThaiKeys, 3, 6, "\xCA\xB4\xD5\r\n\xA4", {}},
        CopyCase{"AsciiEntriesOfTheTable", "*2MWXZ{ !", 0, 0, "./?\")(, !", {}},
        CopyCase{"CodesAbove126BecomeSpacesAfterOneWarning", "d\x7F\x80j\xFF", 0, 0, "\xA1  \xE8 ",
                 {kUnconvertible}},
        // Nothing to copy: the clipboard keeps what the user put there.
        CopyCase{"EmptyAreaLeavesTheClipboard", "", 0, 0, std::nullopt, {}},
        CopyCase{"TooLong", std::string(expected::kLongestText + 1, 'd'), 0, 0, std::nullopt, {kTextTooLarge}},
        CopyCase{"TooLongSelection", std::string(expected::kLongestText + 2, 'd'), 1, expected::kLongestText + 1,
                 std::nullopt, {kTextTooLarge}},
        CopyCase{"ClipboardRefuses", kThaiKeys, 0, 0, std::nullopt, {kTextTooLarge}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClipboardCommands, CopyAsTISShowsConversionProgressThenRestoresTheCaption) {
  d.textArea.text = kThaiKeys;
  tis::CopyAsTIS(d.editor);
  const auto captions = d.log.With("caption: ");
  ASSERT_GE(captions.size(), 2u);
  EXPECT_EQ(captions.front().rfind(std::string("caption: ") + expected::kConvertingLabel + " ", 0), 0u)
      << captions.front();
  EXPECT_EQ(captions.back(), "caption: " + kCaption);
}

// The 95 codes from 32 to 126 appear on both sides of a line break, 192 codes in all. The area is
// set to "k" between the commands, so a paste that did nothing could not pass.
TEST_F(ClipboardCommands, CopyAsTISThenPasteTISGivesBackEveryKeymappedCode) {
  std::string codes;
  for (int c = 32; c <= 126; ++c) codes.push_back(static_cast<char>(c));
  codes += "\r\n" + codes;
  d.textArea.text = codes;
  tis::CopyAsTIS(d.editor);
  d.textArea.text = "k";
  tis::PasteTIS(d.editor);
  EXPECT_EQ(d.textArea.text, codes) << Hex(d.textArea.text);
  EXPECT_TRUE(Warnings().empty());
}

}  // namespace
