// SPDX-License-Identifier: MIT
// The text area against a plain model of its operations: random texts of every kind of
// line end, then random sequences of typing, Enter, Delete, Backspace, selection and
// replacement, Cut, Copy, Paste, Paste TIS, Undo, Redo, Open of another text and New. After
// every step the area's codes equal those of a byte string that went through the same
// operations, and what it shows equals what the codes mean: one paragraph per line, cut
// at every 13 10, lone 10 and lone 13, each showing its line's characters.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <random>
#include <string>
#include <vector>

#include "platform/qt/qt_text.h"
#include "platform/qt/text_area.h"
#include "platform/text_mapping.h"
#include "support/hex.h"

namespace {

using platform::qt::TextArea;
using test_support::Hex;

// The lines of a text of codes, by the rule of the files: 13 10 is one line end, a lone
// 10 or a lone 13 is one too.
std::vector<std::string> Lines(const std::string& codes) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] == '\r' && i + 1 < codes.size() && codes[i + 1] == '\n') {
      lines.emplace_back();
      ++i;
    } else if (codes[i] == '\r' || codes[i] == '\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(codes[i]);
    }
  }
  return lines;
}

// True when `at` falls between the 13 and the 10 of a line end.
bool InsidePair(const std::string& codes, std::size_t at) {
  return at > 0 && at < codes.size() && codes[at - 1] == '\r' && codes[at] == '\n';
}

// The length of the line end that ends just before / starts at `at`; 0 when none.
std::size_t EndBefore(const std::string& codes, std::size_t at) {
  if (at >= 2 && codes.compare(at - 2, 2, "\r\n") == 0) return 2;
  if (at >= 1 && (codes[at - 1] == '\r' || codes[at - 1] == '\n')) return 1;
  return 0;
}
std::size_t EndAt(const std::string& codes, std::size_t at) {
  if (codes.compare(at, 2, "\r\n") == 0) return 2;
  if (at < codes.size() && (codes[at] == '\r' || codes[at] == '\n')) return 1;
  return 0;
}

struct Model {
  std::string codes;
  std::size_t start = 0, length = 0;  // the selection, in codes
  std::string clipboard;
  bool clipboardSet = false;
  std::vector<std::string> past, future;  // what Undo and Redo may return to

  // An edit that Undo can take back.
  void Edit(const std::string& after) {
    if (after == codes) return;
    past.push_back(codes);
    future.clear();
    codes = after;
  }
  void Replace(const std::string& with) {
    std::string after = codes;
    after.replace(start, length, with);
    Edit(after);
    start += with.size();
    length = 0;
  }
  void Remove(std::size_t from, std::size_t count) {
    std::string after = codes;
    after.erase(from, count);
    Edit(after);
    start = from;
    length = 0;
  }
};

class Session {
 public:
  explicit Session(unsigned seed) : rng_(seed) {
    area_.resize(320, 240);
    area_.show();
    QGuiApplication::clipboard()->clear();
  }

  // A text with every kind of line end, often next to each other.
  std::string RandomText(int most) {
    static const std::string pieces[] = {"\r\n", "\n", "\r", "\r", "\n", "d", "k", "f", "m", "u", "j", "Y",
                                         "h", " ", "\t", "A", "\x80", "\xFF", "\x7F", "\x01", "W", "\""};
    std::string text;
    const int n = Pick(0, most);
    for (int i = 0; i < n; ++i) text += pieces[Pick(0, int(std::size(pieces)) - 1)];
    return text;
  }

  void Step() {
    const int op = Pick(0, 21);
    std::string name;
    switch (op) {
      case 0: case 1: case 2: {  // typing
        static const char keys[] = "dkfmujYh W\"1;";
        const char key = keys[Pick(0, int(sizeof keys) - 2)];
        name = std::string("type ") + key;
        QTest::keyClick(&area_, key);
        model_.Replace(std::string(1, key));
        break;
      }
      case 3: {  // the four Enter keys
        const int which = Pick(0, 3);
        name = "enter " + std::to_string(which);
        const Qt::Key key = which & 1 ? Qt::Key_Enter : Qt::Key_Return;
        Qt::KeyboardModifiers mods = which & 1 ? Qt::KeypadModifier : Qt::NoModifier;
        if (which & 2) mods |= Qt::ShiftModifier;
        QTest::keyClick(&area_, key, mods);
        model_.Replace("\r\n");
        break;
      }
      case 4: case 5: {
        name = "backspace";
        const std::size_t at = model_.start;
        QTest::keyClick(&area_, Qt::Key_Backspace);
        if (model_.length) model_.Remove(model_.start, model_.length);
        else if (at > 0) {
          const std::size_t end = EndBefore(model_.codes, at);
          model_.Remove(at - (end ? end : 1), end ? end : 1);
        }
        break;
      }
      case 6: case 7: {
        name = "delete";
        const std::size_t at = model_.start;
        std::size_t count = model_.length;
        if (!count && at < model_.codes.size()) {
          count = EndAt(model_.codes, at);
          if (!count) {
            // How far one character reaches (a Thai letter with its marks) is the
            // area's own shaping; the model takes it from there.
            QTextCursor c = area_.textCursor();
            c.movePosition(QTextCursor::NextCharacter);
            count = area_.CodesBefore(c.position()) - at;
          }
        }
        QTest::keyClick(&area_, Qt::Key_Delete);
        if (count) model_.Remove(at, count);
        break;
      }
      case 8: case 9: case 10: {
        std::size_t a = Pick(0, int(model_.codes.size())), b = Pick(0, int(model_.codes.size()));
        if (InsidePair(model_.codes, a)) ++a;
        if (InsidePair(model_.codes, b)) ++b;
        if (a > b) std::swap(a, b);
        if (Pick(0, 2) == 0) b = a;
        name = "select " + std::to_string(a) + "+" + std::to_string(b - a);
        area_.SetSelection(a, b - a);
        model_.start = a;
        model_.length = b - a;
        break;
      }
      case 11: {
        static const struct {
          const char* name;
          Qt::Key key;
          Qt::KeyboardModifiers mods;
        } moves[] = {{"ctrl+end", Qt::Key_End, Qt::ControlModifier},     {"ctrl+home", Qt::Key_Home, Qt::ControlModifier},
                     {"down", Qt::Key_Down, Qt::NoModifier},             {"up", Qt::Key_Up, Qt::NoModifier},
                     {"end", Qt::Key_End, Qt::NoModifier},               {"right", Qt::Key_Right, Qt::NoModifier},
                     {"shift+left", Qt::Key_Left, Qt::ShiftModifier},    {"shift+down", Qt::Key_Down, Qt::ShiftModifier}};
        const auto& move = moves[Pick(0, int(std::size(moves)) - 1)];
        name = move.name;
        QTest::keyClick(&area_, move.key, move.mods);
        model_.start = area_.SelectionStart();
        model_.length = area_.SelectionLength();
        break;
      }
      case 12:
        name = "cut";
        area_.Cut();
        if (model_.length) {
          model_.clipboard = model_.codes.substr(model_.start, model_.length);
          model_.clipboardSet = true;
          model_.Remove(model_.start, model_.length);
        }
        break;
      case 13:
        name = "copy";
        area_.Copy();
        if (model_.length) {
          model_.clipboard = model_.codes.substr(model_.start, model_.length);
          model_.clipboardSet = true;
        }
        break;
      case 14: case 15:
        name = "paste";
        area_.Paste();
        if (model_.clipboardSet) model_.Replace(model_.clipboard);
        break;
      case 16: {
        const std::string codes = RandomText(8);
        name = "paste TIS " + Hex(codes);
        area_.ReplaceAllUndoable(codes);
        model_.Edit(codes);
        model_.start = model_.length = 0;
        break;
      }
      case 17: case 18: {
        const bool undo = op == 17;
        name = undo ? "undo" : "redo";
        if (undo) area_.Undo(); else area_.redo();
        // Qt takes back a run of typed keys as one step: the area may go back over
        // several states of the model, but only to one of them, in order.
        auto& from = undo ? model_.past : model_.future;
        auto& to = undo ? model_.future : model_.past;
        const std::string now = area_.Text();
        if (now != model_.codes) {
          while (!from.empty() && from.back() != now) {
            to.push_back(model_.codes);
            model_.codes = from.back();
            from.pop_back();
          }
          ASSERT_FALSE(from.empty()) << Log(name) << "the area went to a text that no step had: " << Hex(now);
          to.push_back(model_.codes);
          model_.codes = from.back();
          from.pop_back();
        }
        model_.start = area_.SelectionStart();
        model_.length = area_.SelectionLength();
        break;
      }
      case 19: case 20: {
        const std::string codes = RandomText(12);
        name = "open " + Hex(codes);
        area_.SetText(codes);
        model_.codes = codes;
        model_.past.clear();
        model_.future.clear();
        model_.start = model_.length = 0;
        break;
      }
      default:
        name = "new";
        area_.SetText("");
        model_.codes.clear();
        model_.past.clear();
        model_.future.clear();
        model_.start = model_.length = 0;
        break;
    }
    // A cursor between 13 and 10 that came together is after their line end.
    if (!model_.length && InsidePair(model_.codes, model_.start)) ++model_.start;
    Check(name);
  }

  void Check(const std::string& name) {
    log_.push_back(name);
    const std::string codes = area_.Text();
    ASSERT_EQ(codes, model_.codes) << Log(name) << "area: " << Hex(codes) << "\nmodel: " << Hex(model_.codes);
    ASSERT_EQ(area_.Length(), model_.codes.size()) << Log(name);
    // What is shown: the lines as the widget breaks them, at its paragraph separators
    // and at any line separator inside a paragraph.
    const std::vector<std::string> lines = Lines(model_.codes);
    const QStringList shown = area_.document()->toRawText().split(QRegularExpression("[\u2028\u2029]"));
    ASSERT_EQ(shown.size(), qsizetype(lines.size())) << Log(name) << "codes: " << Hex(codes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const QString line = platform::qt::FromU32(platform::AreaTextForCodes(lines[i]));
      ASSERT_EQ(shown[qsizetype(i)], line) << Log(name) << "line " << i << " of " << Hex(codes);
    }
    // Every line its own paragraph.
    ASSERT_EQ(area_.document()->blockCount(), int(lines.size())) << Log(name) << "codes: " << Hex(codes);
    ASSERT_EQ(area_.SelectionStart(), model_.start) << Log(name) << "codes: " << Hex(codes);
    ASSERT_EQ(area_.SelectionLength(), model_.length) << Log(name) << "codes: " << Hex(codes);
  }

  std::string Log(const std::string& last) const {
    std::string out = "after the steps:";
    for (const auto& s : log_) out += "\n  " + s;
    if (log_.empty() || log_.back() != last) out += "\n  " + last;
    return out + "\n";
  }

  TextArea area_;
  Model model_;

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  std::mt19937 rng_;
  std::vector<std::string> log_;
};

TEST(TextAreaModel, EveryStepMatchesThePlainModel) {
  for (unsigned seed = 1; seed <= 1500; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Session run(seed);
    const std::string first = run.RandomText(12);
    run.area_.SetText(first);
    run.model_.codes = first;
    run.Check("open " + Hex(first));
    for (int step = 0; step < 80 && !testing::Test::HasFatalFailure(); ++step) run.Step();
    if (testing::Test::HasFatalFailure()) return;
  }
}

// The two faults that the model found first, as cases of their own: a lone 13's mark
// carried into the next text loaded, and a lone 13 and a lone 10 that an edit brought
// together shown as two line ends while their codes are one.
TEST(TextAreaModel, KnownSequences) {
  {
    Session run(0);
    run.area_.SetText("d\r");
    QTest::keyClick(&run.area_, Qt::Key_End, Qt::ControlModifier);
    run.area_.SetText("d\nk\n");
    EXPECT_EQ(run.area_.Text(), "d\nk\n") << Hex(run.area_.Text());
    run.area_.SetText("");
    run.area_.ReplaceAllUndoable("f\nh");
    EXPECT_EQ(run.area_.Text(), "f\nh") << Hex(run.area_.Text());
  }
  {
    Session run(0);
    run.area_.SetText("d\rk\n-");  // ก CR ค LF ข
    QTest::keyClick(&run.area_, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&run.area_, Qt::Key_Down);
    QTest::keyClick(&run.area_, Qt::Key_Delete);
    EXPECT_EQ(run.area_.Text(), "d\r\n-") << Hex(run.area_.Text());
    EXPECT_EQ(run.area_.document()->blockCount(), 2);
    run.area_.Undo();
    EXPECT_EQ(run.area_.Text(), "d\rk\n-") << Hex(run.area_.Text());
    EXPECT_EQ(run.area_.document()->blockCount(), 3);
  }
}

}  // namespace
