// SPDX-License-Identifier: MIT
// Everything the user reads, written out as the expected text of the tests: captions,
// progress labels, messages, dialog titles and filter, the About box and the menu bar.
// Nothing here is taken from the program; a test that compares what the program shows
// with these texts fails on any single wrong character, access key or shortcut.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace test_support::expected {

// The application title is the program's own choice; written here so that a change shows.
inline const std::string kAppTitle = "TisPad";
inline const std::string kUntitled = "(無題)";

// The window caption for a document whose file title is `title`.
inline std::string Caption(std::string_view title) { return kAppTitle + " - " + std::string(title); }

// Progress: the label, one space, the whole percentage, "%".
inline const std::string kConvertingLabel = "コード変換中 ...";
inline const std::string kCheckingClipboardLabel = "クリップボードの内容をチェック中...";
inline std::string Progress(const std::string& label, int percent) {
  return label + " " + std::to_string(percent) + "%";
}

// Messages. A line break inside a message is a single line feed.
inline const std::string kUnconvertible =
    "この内容には変換不可能なコードが含まれています。\nそれらは全て空白となります。";
inline std::string QuerySave(std::string_view fileName) {
  return "ファイル " + std::string(fileName) + " の内容は変更されています。\n保存しますか?";
}
inline std::string TooLarge(std::string_view path) {
  return "ファイル " + std::string(path) + " は大きすぎて\n" + kAppTitle + "では扱えません。";
}
inline const std::string kNoThaiInFile = "このファイルにはTISコードのタイ語は含まれていません｡";
inline const std::string kReadError = "ファイル読み込み中にエラーが発生しました。";
inline const std::string kWriteError = "ファイル書き込み中にエラーが発生しました。";
inline const std::string kDataLostQuestion =
    "元のファイルから一部のデータが失われています。\n本当に上書きしますか？";
inline const std::string kTextTooLarge = "テキストが大きすぎます。";
inline const std::string kNoThaiOnClipboard =
    "クリップボードの内容にはTISコードのタイ語は含まれていません｡";
inline const std::string kClipboardTooLarge = "クリップボードの内容が大きすぎます。";

// The file dialog: the filter list, as text and as the descriptions it shows, and what
// each command sets.
inline const std::string kFileFilter = "TIS ﾃｷｽﾄ ﾌｧｲﾙ (*.TXT)|*.TXT|すべてのﾌｧｲﾙ (*.*)|*.*|";
inline const std::vector<std::string> kFilterDescriptions = {"TIS ﾃｷｽﾄ ﾌｧｲﾙ (*.TXT)",
                                                             "すべてのﾌｧｲﾙ (*.*)"};
inline const std::string kOpenTitle = "TIS ファイルを開く";
inline const std::string kSaveAsTitle = "TIS ファイルとして保存する";
inline constexpr unsigned kOpenFlags = 0x4 | 0x1000;         // hide read-only, file must exist
inline constexpr unsigned kSaveAsFlags = 0x4 | 0x2 | 0x800;  // hide read-only, overwrite prompt, path must exist

// The About box: its title, its first five lines, and the indentation of the three
// credit lines, whose words are the program's own.
inline const std::string kAboutTitle = "バージョン情報";
inline const std::vector<std::string> kAboutFirstLines = {kAppTitle, "for Keymapped Thai Font", "",
                                                          "        (Version 1.0)", ""};
inline constexpr std::array<std::size_t, 3> kAboutCreditIndents = {8, 3, 2};

// The menu bar in order: each menu bar entry, then its drop-down entries top to bottom.
struct MenuRow {
  const char* name;       // object name
  bool onMenuBar;         // a menu bar entry
  const char* caption;    // "&" marks an access key; "-" is a separator
  char accessKey;         // the Latin access key, 0 for a separator
  const char* shortcut;   // in Qt's portable notation, "" for none
};

inline constexpr std::array<MenuRow, 20> kMenuRows = {{
    {"mnFile", true, "TISﾌｧｲﾙ(&F&ﾌ)", 'F', ""},
    {"mnFileNew", false, "新規作成(&N&ｻ)", 'N', "Ctrl+N"},
    {"mnFileOpen", false, "開く(&O&ﾋ)...", 'O', "Ctrl+O"},
    {"mnFileSave", false, "上書き保存(&S&ﾎ)", 'S', "Ctrl+S"},
    {"mnFileSaveAs", false, "名前を付けて保存(&A&ﾅ)...", 'A', ""},
    {"mnDummy1", false, "-", 0, ""},
    {"mnFileExit", false, "終了(&X&ｼ)", 'X', ""},
    {"mnEdit", true, "編集(&E&ｳ)", 'E', ""},
    {"mnEditUndo", false, "元に戻す(&U&ﾓ)", 'U', "Ctrl+Z"},
    {"mnDummy2", false, "-", 0, ""},
    {"mnEditCut", false, "切り取り(&T&ｷ)", 'T', "Ctrl+X"},
    {"mnEditCopy", false, "コピー(&C&ｺ)", 'C', "Ctrl+C"},
    {"mnEditPaste", false, "貼り付け(&P&ﾊ)", 'P', "Ctrl+V"},
    {"mnDummy3", false, "-", 0, ""},
    {"mnEditCopyTIS", false, "TISコードとしてコピー(&I&ﾃ)", 'I', "F2"},
    {"mnEditPasteTIS", false, "TISコードを貼り付け(&S&ｱ)", 'S', "F5"},
    {"mnDummy4", false, "-", 0, ""},
    {"mnEditSelectAll", false, "すべての範囲を選択(&A&ｽ)", 'A', "Ctrl+A"},
    {"mnHelp", true, "ﾍﾙﾌﾟ(&H&ﾍ)", 'H', ""},
    {"mnHelpAbout", false, "バージョン情報(&A&ﾊ)...", 'A', ""},
}};

}  // namespace test_support::expected
