// SPDX-License-Identifier: MIT
// The clipboard commands through the real Qt clipboard and the real Qt text area: what
// other programs see of Copy as TIS, and what Paste TIS makes of their Unicode text.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTextCursor>
#include <QMimeData>

#include "document/document.h"
#include "edit/clipboard_commands.h"
#include "support/fake_desktop.h"
#include "platform/qt/clipboard.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/text_area.h"
#include "support/expected_texts.h"
#include "support/hex.h"

namespace {

using test_support::Hex;
using platform::qt::kTISMimeType;
namespace fake = test_support::fake;

QClipboard& Board() { return *QGuiApplication::clipboard(); }

// Offers `text` as another program does: Unicode text only.
void OfferUnicode(std::u32string_view text) { Board().setText(platform::qt::FromU32(text)); }

std::u32string BoardText() { return platform::qt::ToU32(Board().text()); }

std::string HexU(std::u32string_view s) {
  std::string out;
  char buf[12];
  for (char32_t ch : s) {
    std::snprintf(buf, sizeof buf, "U+%04X ", unsigned(ch));
    out += buf;
  }
  return out;
}

// The Windows Thai punctuation and the Unicode characters that stand for it.
const std::pair<unsigned char, char32_t> kPunctuation[] = {
    {0x85, 0x2026}, {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D},
    {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014}, {0xA0, 0x00A0},
};

TEST(QtClipboard, EveryThaiCodeAndTheWindowsThaiPunctuationRoundTrip) {
  platform::qt::Clipboard clipboard;
  std::string all;
  std::u32string allUnicode;
  auto check = [&](std::string codes, std::u32string unicode) {
    clipboard.SetTISText(codes);
    EXPECT_EQ(BoardText(), unicode) << Hex(codes) << "gave " << HexU(BoardText());
    EXPECT_EQ(Board().mimeData()->data(kTISMimeType).toStdString(), codes) << Hex(codes);
    EXPECT_EQ(clipboard.Text(), codes) << Hex(codes);
    OfferUnicode(unicode);
    ASSERT_FALSE(Board().mimeData()->hasFormat(kTISMimeType));
    EXPECT_EQ(clipboard.Text(), codes) << HexU(unicode) << "gave " << Hex(clipboard.Text());
    all += codes;
    allUnicode += unicode;
  };
  for (int c = 0xA1; c <= 0xFB; ++c)
    if (c < 0xDB || c > 0xDE) check(std::string(1, char(c)), std::u32string(1, char32_t(0x0E00 + c - 0xA0)));
  for (const auto& [code, unicode] : kPunctuation) check(std::string(1, char(code)), std::u32string(1, unicode));
  // Line breaks: the platform's own on the way out.
  check("\xA1\r\n\xA2", U"ก\nข");
  check(all, allUnicode);
}

TEST(QtClipboard, TextFromOtherProgramsBecomesCodes) {
  platform::qt::Clipboard clipboard;
  const struct {
    std::u32string unicode;
    std::string codes;
  } rows[] = {
      {U"ก\r\nข\nค", "\xA1\r\n\xA2\r\n\xA4"},
      // Positional variants of older Thai fonts become the vendor codes that fold.
      {U"\uF700\uF701\uF705\uF70A\uF70F\uF710\uF713\uF71A", "\x80\x81\x86\x8B\x90\x98\x9B\xFE"},
      // Latin-1, Japanese, an emoji: one foreign code each, never a Thai letter.
      {U"éあ\U0001F600", "\x7F\x7F\x7F"},
      {U"abc 123", "abc 123"},
  };
  for (const auto& row : rows) {
    OfferUnicode(row.unicode);
    EXPECT_EQ(clipboard.Text(), row.codes) << HexU(row.unicode) << "gave " << Hex(clipboard.Text());
  }
}

TEST(QtClipboard, NoTextIsTheEmptyText) {
  platform::qt::Clipboard clipboard;
  Board().clear();
  EXPECT_EQ(clipboard.Text(), "");
  auto* image = new QMimeData;
  image->setData("image/png", QByteArray("\x89PNG", 4));
  Board().setMimeData(image);
  EXPECT_EQ(clipboard.Text(), "");
}

// An editor on the real Qt text area and clipboard; window and messages are recorded.
class QtClipboardCommands : public testing::Test {
 protected:
  QtClipboardCommands() {
    area.onChanged = [this] { tis::OnTextChanged(editor); };
    editor.Named("/tmp/THAI.TXT");
  }
  std::vector<std::string> Warnings() const { return log.With("warning: "); }

  fake::Log log;
  fake::Window window{log};
  platform::qt::TextArea area;
  fake::Messages messages{log};
  fake::FileDialog dialog{log};
  platform::qt::Clipboard clipboard;
  fake::Diagnostics diagnostics;
  platform::Desktop desktop{window, area, messages, dialog, clipboard, diagnostics};
  tis::Editor editor{desktop};
};

const std::string kUnconvertible = std::string("warning: ") + test_support::expected::kUnconvertible;

TEST_F(QtClipboardCommands, ThaiOfferedAsUnicodeArrivesAsKeymappedCodes) {
  const struct {
    const char* name;
    std::u32string unicode;
    std::string keymapped;
    std::vector<std::string> warnings;
  } rows[] = {
      {"Thai with a line break", U"สวัสดี\nครับ", "l;ylfu\r\n8iy@", {}},
      {"Windows line breaks", U"ก\r\nข", "d\r\n-", {}},
      {"positional variants of MAI EK", U"ก\uF705ก\uF70Aก\uF713", "djdjdj", {}},
      {"variants of THO THAN, YO YING, SARA U", U"\uF700\uF70F\uF718", "`P6", {}},
      {"characters without a code", U"กあéข", "d  -", {kUnconvertible}},
      {"Windows Thai punctuation", U"“ก”", " d ", {kUnconvertible}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    log.entries.clear();
    area.SetText("k");
    editor.LoadSettled();
    OfferUnicode(row.unicode);
    tis::PasteTIS(editor);
    EXPECT_EQ(area.Text(), row.keymapped) << "got " << Hex(area.Text());
    EXPECT_EQ(Warnings(), row.warnings);
    EXPECT_TRUE(editor.state().Modified);
    EXPECT_EQ(window.caption, test_support::expected::Caption("THAI.TXT"));
  }
  // The paste is one step that Undo takes back.
  area.Undo();
  EXPECT_EQ(area.Text(), "k");
}

// Undo after Paste TIS gives back the text as it was, typing just before it included: the
// paste is not merged with the typing, and takes back nothing more.
TEST_F(QtClipboardCommands, UndoAfterPasteTISGivesBackTheTypedText) {
  area.SetText("k");
  area.moveCursor(QTextCursor::End);
  for (const char* key : {"d", "j"}) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(key));
    QCoreApplication::sendEvent(&area, &press);
  }
  ASSERT_EQ(area.Text(), "kdj") << Hex(area.Text());
  OfferUnicode(U"สวัสดี");
  tis::PasteTIS(editor);
  ASSERT_EQ(area.Text(), "l;ylfu") << Hex(area.Text());
  area.Undo();
  EXPECT_EQ(area.Text(), "kdj") << Hex(area.Text());
  area.Undo();
  EXPECT_NE(area.Text(), "l;ylfu") << "a second Undo redid the paste";
}

TEST_F(QtClipboardCommands, CopyAsTISPutsRealThaiOnTheClipboard) {
  area.SetText("l;ylfu\r\n8iy@");
  editor.LoadSettled();
  tis::CopyAsTIS(editor);
  EXPECT_EQ(BoardText(), U"สวัสดี\nครับ") << HexU(BoardText());
  EXPECT_EQ(Board().mimeData()->data(kTISMimeType).toStdString(), "\xCA\xC7\xD1\xCA\xB4\xD5\r\n\xA4\xC3\xD1\xBA");

  // Only the selection, when there is one; a line break counts as two codes.
  area.SetSelection(3, 6);
  tis::CopyAsTIS(editor);
  EXPECT_EQ(BoardText(), U"สดี\nค") << HexU(BoardText());
  EXPECT_TRUE(Warnings().empty());
  EXPECT_FALSE(editor.state().Modified);
  EXPECT_EQ(window.caption, test_support::expected::Caption("THAI.TXT"));
}

TEST_F(QtClipboardCommands, CopyAsTISThenPasteTISAsUnicodeGivesBackEveryCode) {
  std::string codes;
  for (int c = 32; c <= 126; ++c) codes.push_back(static_cast<char>(c));
  codes += "\r\n" + codes;
  area.SetText(codes);
  tis::CopyAsTIS(editor);
  // Another program copies what it pasted: Unicode only, the exact bytes gone.
  OfferUnicode(BoardText());
  area.SetText("k");
  tis::PasteTIS(editor);
  EXPECT_EQ(area.Text(), codes) << Hex(area.Text());
  EXPECT_TRUE(Warnings().empty());
}

}  // namespace
