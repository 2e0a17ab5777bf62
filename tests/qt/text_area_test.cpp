// SPDX-License-Identifier: MIT
// The Qt text area: what the commands see is 8-bit codes; what Qt holds is Thai.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>
#include <QContextMenuEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QUrl>
#include <memory>
#include <random>

#include "platform/qt/qt_text.h"
#include "platform/qt/text_area.h"
#include "platform/text_mapping.h"
#include "support/hex.h"

namespace {

using platform::qt::TextArea;

using test_support::Hex;

std::string Codes(const std::u32string& thai) { return platform::CodesForAreaText(thai); }

TEST(TextArea, EveryByteStringReadsBackIdentical) {
  TextArea area;
  const std::string edges[] = {
      "d\r\n", "\r\r\n", "\n\r", "\r", "\n", std::string(1, '\0'), "\t", "\x7F",
      "\x80\x81\xA0\xA1\xDB\xFA\xFF", "\r\n\r\n", "muj\r\n\r\nk", "",
  };
  for (const auto& codes : edges) {
    area.SetText(codes);
    EXPECT_EQ(area.Text(), codes) << Hex(codes);
    EXPECT_EQ(area.Length(), codes.size()) << Hex(codes);
  }
  std::mt19937 rng(4242);
  std::uniform_int_distribution<int> len(0, 24), byte(0, 255), pick(0, 3);
  for (int n = 0; n < 100000; ++n) {
    std::string codes(len(rng), '\0');
    for (auto& c : codes) c = static_cast<char>(pick(rng) == 0 ? "\r\n"[byte(rng) & 1] : byte(rng));
    area.SetText(codes);
    ASSERT_EQ(area.Text(), codes) << Hex(codes);
  }
}

TEST(TextArea, UndoableReplaceReadsBackAndUndoes) {
  TextArea area;
  area.SetText("dk\r\nf");
  area.ReplaceAllUndoable("\x80muj\r\n");
  EXPECT_EQ(area.Text(), "\x80muj\r\n");
  area.Undo();
  EXPECT_EQ(area.Text(), "dk\r\nf");
}

TEST(TextArea, SelectionCountsCodesAndALineBreakCountsTwo) {
  TextArea area;
  area.SetText("dk\r\nmuj");
  area.SetSelection(4, 3);
  EXPECT_EQ(area.SelectionStart(), 4u);
  EXPECT_EQ(area.SelectionLength(), 3u);
  EXPECT_EQ(area.SelectedText(), "muj");
  area.SetSelection(0, area.Length());
  EXPECT_EQ(area.SelectedText(), "dk\r\nmuj");
  EXPECT_EQ(area.SelectionLength(), 7u);
  EXPECT_THROW(area.SetSelection(8, 0), platform::Failure);
  EXPECT_THROW(area.SetSelection(2, 6), platform::Failure);
  area.SetText("");
  area.SetSelection(0, 0);
  EXPECT_EQ(area.SelectionLength(), 0u);
}

TEST(TextArea, KeysInsertKeymappedCodes) {
  TextArea area;
  area.show();
  QTest::keyClicks(&area, "dW\"");
  EXPECT_EQ(area.Text(), "dW\"");
  EXPECT_EQ(area.toPlainText(), QString::fromUtf8("ก＂๑"));
  // A Thai keyboard layout's character inserts the code that stands for it.
  QKeyEvent thai(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("ข"));
  QApplication::sendEvent(&area, &thai);
  EXPECT_EQ(area.Text(), "dW\"-");
  // Any other character stays visible and counts as one code above 126.
  QKeyEvent kana(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("あ"));
  QApplication::sendEvent(&area, &kana);
  EXPECT_EQ(area.Text(), "dW\"-\x7F");
  EXPECT_TRUE(area.toPlainText().endsWith(QString::fromUtf8("あ")));
}

TEST(TextArea, ArrowMovesOverAClusterAndBackspaceRemovesOneCode) {
  TextArea area;
  area.show();
  area.SetText("muj");  // ที่
  QTextCursor c = area.textCursor();
  c.setPosition(0);
  area.setTextCursor(c);
  QTest::keyClick(&area, Qt::Key_Right);
  EXPECT_EQ(area.CodesBefore(area.textCursor().position()), 3u);
  QTest::keyClick(&area, Qt::Key_Backspace);
  EXPECT_EQ(area.Text(), "mu");
}

TEST(TextArea, EnterAndShiftEnterBothGiveTheLineBreakPair) {
  TextArea area;
  area.show();
  QTest::keyClick(&area, Qt::Key_D);
  QTest::keyClick(&area, Qt::Key_Return);
  QTest::keyClick(&area, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(area.Text(), "d\r\n\r\n");
}

TEST(TextArea, AltBackspaceUndoes) {
  TextArea area;
  area.show();
  QTest::keyClicks(&area, "dk");
  QTest::keyClick(&area, Qt::Key_Backspace, Qt::AltModifier);
  EXPECT_EQ(area.Text(), "");
}

// Long Thai lines wrap only where Qt's Thai line breaking allows a break in the same
// text, and they do wrap inside runs of Thai without spaces.
TEST(TextArea, LongThaiLinesWrapAtThaiWordBoundaries) {
  TextArea area;
  area.resize(220, 400);
  area.show();
  const std::u32string thai =
      U"ประเทศไทยมีภาษาของตนเองและใช้อักษรไทยในการเขียนหนังสือมาเป็นเวลานานแล้ว";
  area.SetText(Codes(thai));
  ASSERT_EQ(area.toPlainText(), QString::fromUcs4(thai.data(), qsizetype(thai.size())));
  QApplication::processEvents();
  const QTextBlock block = area.document()->firstBlock();
  const QTextLayout* layout = block.layout();
  ASSERT_GE(layout->lineCount(), 3);
  const QString text = block.text();
  QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
  for (int i = 1; i < layout->lineCount(); ++i) {
    const int start = layout->lineAt(i).textStart();
    finder.setPosition(start);
    EXPECT_TRUE(finder.isAtBoundary()) << "line " << i << " starts at " << start;
  }
}

TEST(TextArea, PasteWithAnEmptyClipboardDoesNothing) {
  TextArea area;
  area.show();
  area.SetText("dk");
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(&area, Qt::Key_V, Qt::ControlModifier);
  area.Paste();
  QGuiApplication::clipboard()->setMimeData(new QMimeData);
  area.Paste();
  EXPECT_EQ(area.Text(), "dk");
}

TEST(TextArea, PlainCopyAndPasteMoveTheCodesUnchanged) {
  TextArea area;
  area.show();
  const std::string codes = "muj\r\n\x80\xFF\x7F\tf\nh\rk\r\r\n";
  area.SetText(codes);
  area.SetSelection(0, area.Length());
  area.Copy();
  // Other programs see the keymapped codes as ASCII text, every line end as "\n".
  const QString text = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(text.startsWith("muj\n")) << text.toStdString();
  EXPECT_TRUE(text.endsWith("\tf\nh\nk\n\n")) << text.toStdString();
  area.SetText("");
  area.Paste();
  EXPECT_EQ(area.Text(), codes) << Hex(area.Text());
  // Keymapped text copied from another program arrives as those codes.
  QGuiApplication::clipboard()->setText("dk");
  area.SetText("");
  area.Paste();
  EXPECT_EQ(area.Text(), "dk");
}

}  // namespace

namespace {

// The area's own editing keys: Ctrl+Insert copies, Shift+Delete cuts, Shift+Insert pastes.
TEST(TextArea, ClassicEditingKeys) {
  TextArea area;
  area.show();
  area.SetText("dkf");
  area.SetSelection(0, 2);
  QTest::keyClick(&area, Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "dk");
  QTest::keyClick(&area, Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(area.Text(), "f");
  QTest::keyClick(&area, Qt::Key_End);
  QTest::keyClick(&area, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(area.Text(), "fdk");
}

}  // namespace

namespace {

// What an input method commits inserts the codes that draw those characters: Thai as
// its keymapped code, ASCII marks as the Thai keyboard's marks the font has, whatever
// the layout; an ASCII digit or letter, which no code draws, and any other character
// stay visible as one foreign code each.
TEST(TextArea, InputMethodCommitsInsertTheCodesThatDrawThem) {
  TextArea area;
  area.show();
  const struct {
    const char* commit;
    std::string codes;
  } rows[] = {
      {"พ.ศ.", "r*L*"},
      {" ๒๕๖๙, ", " #()|{ "},
      {"(ราคา)", "Zik8kX"},
      {"\"?!/", "WM!2"},
      {"ข", "-"},
      {"1d", "\x7F\x7F"},
      {"あ", "\x7F"},
      // A line end is no key: only the Enter keys insert one.
      {"\n", "\x7F"},
      {"\r", "\x7F"},
  };
  std::string expected;
  for (const auto& row : rows) {
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8(row.commit));
    QApplication::sendEvent(&area, &commit);
    expected += row.codes;
    EXPECT_EQ(area.Text(), expected) << row.commit << ": " << Hex(area.Text());
  }
  EXPECT_TRUE(area.toPlainText().startsWith(QString::fromUtf8("พ．ศ．")));

  // Text still being composed is shown, not yet a part of the text; its commit is.
  QInputMethodEvent composing(QString::fromUtf8("ก."), {});
  QApplication::sendEvent(&area, &composing);
  EXPECT_EQ(area.Text(), expected);
  EXPECT_EQ(area.textCursor().block().layout()->preeditAreaText(), QString::fromUtf8("ก."));
  QInputMethodEvent committed;
  committed.setCommitString(QString::fromUtf8("ก."));
  QApplication::sendEvent(&area, &committed);
  EXPECT_EQ(area.Text(), expected + "d*");
  // A commit that comes with the next text to compose: the commit is inserted as the
  // codes that draw it, and the new text is shown being composed.
  QInputMethodEvent both(QString::fromUtf8("ข"), {});
  both.setCommitString(QString::fromUtf8("ก."));
  QApplication::sendEvent(&area, &both);
  EXPECT_EQ(area.Text(), expected + "d*d*");
  EXPECT_EQ(area.textCursor().block().layout()->preeditAreaText(), QString::fromUtf8("ข"));
}

// The Insert key does not switch to overwriting: typing always inserts.
TEST(TextArea, TypingAfterInsertStillInserts) {
  TextArea area;
  area.show();
  area.SetText("dk");
  area.SetSelection(0, 0);
  QTest::keyClick(&area, Qt::Key_Insert);
  QTest::keyClick(&area, Qt::Key_F);
  EXPECT_FALSE(area.overwriteMode());
  EXPECT_EQ(area.Text(), "fdk");
}

// A drop inserts the codes of the dropped text where it lands, as plain Paste does.
TEST(TextArea, DroppedTextArrivesAsCodes) {
  TextArea area;
  area.resize(300, 200);
  area.show();
  area.SetText("dk");
  QMimeData mime;
  mime.setText("muj");
  const QPoint end(area.viewport()->width() - 5, area.cursorRect().center().y());  // after "dk"
  QDragEnterEvent enter(end, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(area.viewport(), &enter);
  QDropEvent drop(end, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(area.viewport(), &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(area.Text(), "dkmuj") << Hex(area.Text());
}

// The context menu's Paste goes the same way as the key: codes, and nothing at all
// from an empty clipboard.
TEST(TextArea, ContextMenuPaste) {
  TextArea area;
  area.show();
  area.SetText("dk");
  auto paste = [&] {
    std::unique_ptr<QMenu> menu(area.createStandardContextMenu());
    QAction* action = menu->findChild<QAction*>("edit-paste");
    ASSERT_TRUE(action);
    action->trigger();
  };
  QGuiApplication::clipboard()->clear();
  paste();
  EXPECT_EQ(area.Text(), "dk");
  QGuiApplication::clipboard()->setText("f");
  area.SetSelection(2, 0);
  paste();
  EXPECT_EQ(area.Text(), "dkf");
}

}  // namespace

namespace {

// Each paste is one step of its own: Undo takes back the last paste only.
TEST(TextArea, EachPasteIsOneUndoStep) {
  TextArea area;
  area.show();
  QGuiApplication::clipboard()->setText("dk");
  area.Paste();
  area.Paste();
  EXPECT_EQ(area.Text(), "dkdk");
  area.Undo();
  EXPECT_EQ(area.Text(), "dk");
  // So is each replacement of the whole content (Paste TIS).
  area.ReplaceAllUndoable("fh");
  area.ReplaceAllUndoable("muj");
  area.Undo();
  EXPECT_EQ(area.Text(), "fh");
}

}  // namespace

namespace {

// Every line end, whatever its bytes, is a paragraph of its own, and the codes read back
// as loaded, a lone line end counting one code.
TEST(TextArea, EveryLineEndIsAParagraphBreakAndReadsBack) {
  TextArea area;
  area.resize(400, 300);
  area.show();
  // CR LF, lone LF, lone CR, CR CR LF, as files from Windows, Linux and old Macs hold them.
  const std::string codes = "d\r\nk\nf\rh\r\r\nj";
  area.SetText(codes);
  QApplication::processEvents();
  EXPECT_EQ(area.Text(), codes) << Hex(area.Text());
  const char* lines[] = {"d", "k", "f", "h", "", "j"};
  ASSERT_EQ(area.document()->blockCount(), int(std::size(lines)));
  for (int i = 0; i < int(std::size(lines)); ++i) {
    const QTextBlock block = area.document()->findBlockByNumber(i);
    EXPECT_EQ(platform::CodesForAreaText(platform::qt::ToU32(block.text())), lines[i]) << "line " << i;
    ASSERT_TRUE(block.layout());
    EXPECT_EQ(block.layout()->lineCount(), 1) << "line " << i;
  }
  area.SetSelection(4, 1);
  EXPECT_EQ(area.SelectedText(), "\n");
  area.SetSelection(6, 1);
  EXPECT_EQ(area.SelectedText(), "\r");
  area.SetSelection(3, 8);
  EXPECT_EQ(area.SelectionLength(), 8u);
  EXPECT_EQ(area.SelectedText(), "k\nf\rh\r\r\n");
  // Inside the pair 13, 10 is after it.
  area.SetSelection(10, 0);
  EXPECT_EQ(area.SelectionStart(), 11u);
}

// Editing beside a lone carriage return leaves it one, and what is typed or pasted beside
// it stays what it was: nothing takes on its mark.
TEST(TextArea, EditsBesideALoneCarriageReturnKeepEveryLineEnd) {
  TextArea area;
  area.show();
  area.SetText("d\r");
  area.SetSelection(2, 0);
  QTest::keyClicks(&area, "k");
  EXPECT_EQ(area.Text(), "d\rk");
  auto* pasted = new QMimeData;
  pasted->setData(platform::qt::kCodesMimeType, "\nf\r");
  QApplication::clipboard()->setMimeData(pasted);
  area.SetSelection(2, 0);
  area.Paste();
  EXPECT_EQ(area.Text(), "d\r\nf\rk") << Hex(area.Text());
  area.ReplaceAllUndoable("\n\r\n");
  EXPECT_EQ(area.Text(), "\n\r\n");
  area.Undo();
  EXPECT_EQ(area.Text(), "d\r\nf\rk") << Hex(area.Text());
  area.Undo();
  EXPECT_EQ(area.Text(), "d\rk") << Hex(area.Text());
}

// An input method's edit that brings a lone 13 directly before a lone 10 makes them the
// one line end 13, 10 that they are, shown as one break, and one Undo takes it back.
TEST(TextArea, AnInputMethodsEditJoinsTheLineEndsItBringsTogether) {
  TextArea area;
  area.show();
  area.SetText("d\rk\nf");
  area.SetSelection(3, 0);
  QInputMethodEvent replace;
  replace.setCommitString(QString(), -1, 1);  // takes back the character before the cursor
  QApplication::sendEvent(&area, &replace);
  EXPECT_EQ(area.Text(), "d\r\nf") << Hex(area.Text());
  EXPECT_EQ(area.document()->blockCount(), 2);
  area.Undo();
  EXPECT_EQ(area.Text(), "d\rk\nf") << Hex(area.Text());
}

// With a layout that is not the keymapped font's (Thai), a typed character inserts the
// code that draws it; Alt with a key that no menu takes inserts nothing at all.
TEST(TextArea, TypingFollowsTheActiveLayout) {
  TextArea area;
  area.show();
  bool keymapped = false;
  area.readKey = [&](const QKeyEvent&) { return platform::qt::KeyMeaning{keymapped, 0}; };
  auto type = [&](const char* text, Qt::KeyboardModifiers mods = Qt::NoModifier, int key = 0) {
    QKeyEvent press(QEvent::KeyPress, key, mods, QString::fromUtf8(text));
    QApplication::sendEvent(&area, &press);
  };
  type("พ");
  type(".");
  type("(");
  type("?");
  EXPECT_EQ(area.Text(), "r*ZM") << Hex(area.Text());
  keymapped = true;
  type(".");
  EXPECT_EQ(area.Text(), "r*ZM.") << Hex(area.Text());
  for (const char* key : {"q", "d", "1", "ด"}) type(key, Qt::AltModifier);
  EXPECT_EQ(area.Text(), "r*ZM.") << Hex(area.Text());
  QTest::keyClick(&area, Qt::Key_Q, Qt::AltModifier);
  EXPECT_EQ(area.Text(), "r*ZM.") << Hex(area.Text());
}

// A shortcut typed in a layout whose key Qt cannot match reaches the menus by the key's
// Latin character.
TEST(TextArea, ShortcutsOfOtherLayoutsGoToTheMenusByTheirLatinKey) {
  TextArea area;
  area.show();
  std::vector<QKeySequence> asked;
  area.runMenuKey = [&](const QKeySequence& key) {
    asked.push_back(key);
    return key == QKeySequence(Qt::CTRL | Qt::Key_S);
  };
  area.readKey = [](const QKeyEvent& e) {
    return platform::qt::KeyMeaning{false, e.text() == QString::fromUtf8("ห") ? int(Qt::Key_S) : int(Qt::Key_Q)};
  };
  QKeyEvent save(QEvent::KeyPress, 0x0E2B, Qt::ControlModifier, QString::fromUtf8("ห"));
  QApplication::sendEvent(&area, &save);
  EXPECT_TRUE(save.isAccepted());
  QKeyEvent altQ(QEvent::KeyPress, 0x0E46, Qt::AltModifier, QString::fromUtf8("ๆ"));
  QApplication::sendEvent(&area, &altQ);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], QKeySequence(Qt::CTRL | Qt::Key_S));
  EXPECT_EQ(asked[1], QKeySequence(Qt::ALT | Qt::Key_Q));
  EXPECT_EQ(area.Text(), "");
}

// A dropped file is handed on to be opened, after the drop, by the bytes of its path;
// the URL never goes into the text. Of several files the first is taken.
TEST(TextArea, DroppedFilesAreOpenedNotInserted) {
  TextArea area;
  area.resize(300, 200);
  area.show();
  area.SetText("dk");
  std::vector<std::string> opened;
  area.onFileDropped = [&](const std::string& path) { opened.push_back(path); };
  auto drop = [&](const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    mime.setText(urls.isEmpty() ? QString() : urls.first().toString());
    const QPoint at(20, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area.viewport(), &enter);
    QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area.viewport(), &dropped);
    QApplication::processEvents();
    return enter.isAccepted();
  };
  EXPECT_TRUE(drop({QUrl::fromEncoded("file:///tmp/th%E4i%20%FF.TXT"), QUrl::fromLocalFile("/tmp/b.TXT")}));
  EXPECT_FALSE(drop({QUrl("https://example.org/a.TXT")}));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "/tmp/th\xE4i \xFF.TXT");
  EXPECT_EQ(area.Text(), "dk");
}

// No mark at the start of a line is cut off at the area's left edge.
TEST(TextArea, AMarkAtTheStartOfALineIsDrawnWhole) {
  ASSERT_GE(QFontDatabase::addApplicationFont(TISPAD_FONT_FILE), 0);
  TextArea area;
  area.setCursorWidth(0);
  area.resize(300, 120);
  area.show();
  // SARA I, MAI HAN-AKAT and MAITAIKHU alone, the widest marks, each drawn left of its place.
  for (const char* codes : {"b", "Y", "H"}) {
    area.SetText(codes);
    QApplication::processEvents();
    const QImage shot = area.viewport()->grab().toImage();
    int left = shot.width();
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (qGray(shot.pixel(x, y)) < 160) left = std::min(left, x);
    EXPECT_LT(left, shot.width()) << codes << ": nothing drawn";
    EXPECT_GT(left, 0) << codes << ": the mark touches the left edge";
  }
}

}  // namespace

namespace {

// A text loaded, a New (the empty text) or a Paste TIS carries nothing of the text before:
// no line-end mark, no undo step, no scroll position; the caret is at the start.
TEST(TextArea, ALoadCarriesNothingOfTheTextBefore) {
  TextArea area;
  area.resize(300, 120);
  area.show();
  std::string many;
  for (int i = 0; i < 60; ++i) many += "dk\r";
  area.SetText(many);
  QTest::keyClick(&area, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(&area, "f");
  QApplication::processEvents();
  ASSERT_GT(area.verticalScrollBar()->value(), 0);
  ASSERT_TRUE(area.document()->isUndoAvailable());
  for (const std::string& next : {std::string("d\nk\nf"), std::string(""), std::string("h\nj")}) {
    if (next == "h\nj") {
      QTest::keyClick(&area, Qt::Key_End, Qt::ControlModifier);
      area.ReplaceAllUndoable(next);
    } else {
      area.SetText(next);
      EXPECT_FALSE(area.document()->isUndoAvailable()) << Hex(next);
    }
    QApplication::processEvents();
    EXPECT_EQ(area.Text(), next) << Hex(next);
    EXPECT_EQ(area.verticalScrollBar()->value(), 0) << Hex(next);
    EXPECT_EQ(area.textCursor().position(), 0) << Hex(next);
    // Typed after the load, a line end and a key are what they are.
    QTest::keyClick(&area, Qt::Key_Return);
    QTest::keyClicks(&area, "m");
    EXPECT_EQ(area.Text(), "\r\nm" + next) << Hex(area.Text());
    area.SetText(many);
    QTest::keyClick(&area, Qt::Key_End, Qt::ControlModifier);
  }
}

}  // namespace

namespace {

// The area's context menu: the entries of Qt's own, Paste always offered (it reads the
// clipboard only when chosen), and its Paste inserting the clipboard's codes.
TEST(TextArea, ContextMenuOffersPasteAndPastesCodes) {
  TextArea area;
  area.resize(300, 200);
  area.show();
  area.SetText("dk");
  area.SetSelection(0, 1);
  QGuiApplication::clipboard()->setText("f");
  QStringList entries;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    QAction* paste = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      entries << action->objectName() + (action->isEnabled() ? "+" : "-");
      if (action->objectName() == "edit-paste") paste = action;
    }
    ASSERT_TRUE(paste);
    paste->trigger();
    menu->close();
  });
  QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(5, 5), area.viewport()->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(area.viewport(), &open);
  EXPECT_EQ(entries.join(" ").toStdString(),
            "edit-undo- edit-redo- edit-cut+ edit-copy+ edit-paste+ edit-delete+ select-all+");
  EXPECT_EQ(area.Text(), "fk") << Hex(area.Text());
}

}  // namespace
