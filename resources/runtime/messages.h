// SPDX-License-Identifier: MIT
// Every text the user sees, in one place, as UTF-8 constants, in groups: the program's
// title, the untitled marker and the window caption; the labels of the two progress
// captions (codes converted, the clipboard checked); the warnings and questions; the file
// dialog's filter list and titles; the About box's title and text; the menu captions, in
// which "&" marks the access key that follows it; the texts Qt's translation leaves out.
// Line breaks inside a message are a single line feed. A text that names the file or the
// program holds a placeholder in its place, "{file}" or "{app}", which FormatText fills in.
#pragma once

#include <string>
#include <string_view>

namespace tis::text {

inline constexpr char kAppTitle[] = "TisPad";
inline constexpr char kUntitled[] = "(無題)";
inline constexpr char kCaption[] = "{app} - {file}";

inline constexpr char kConvertingLabel[] = "コード変換中 ...";
inline constexpr char kCheckingClipboardLabel[] = "クリップボードの内容をチェック中...";

inline constexpr char kUnconvertible[] = "この内容には変換不可能なコードが含まれています。\nそれらは全て空白となります。";
inline constexpr char kQuerySave[] = "ファイル {file} の内容は変更されています。\n保存しますか?";
inline constexpr char kTooLarge[] = "ファイル {file} は大きすぎて\n{app}では扱えません。";
inline constexpr char kNoThaiInFile[] = "このファイルにはTISコードのタイ語は含まれていません｡";
inline constexpr char kReadError[] = "ファイル読み込み中にエラーが発生しました。";
inline constexpr char kWriteError[] = "ファイル書き込み中にエラーが発生しました。";
inline constexpr char kDataLostQuestion[] = "元のファイルから一部のデータが失われています。\n本当に上書きしますか？";
inline constexpr char kTextTooLarge[] = "テキストが大きすぎます。";
inline constexpr char kNoThaiOnClipboard[] = "クリップボードの内容にはTISコードのタイ語は含まれていません｡";
inline constexpr char kClipboardTooLarge[] = "クリップボードの内容が大きすぎます。";

inline constexpr char kFileFilter[] = "TIS ﾃｷｽﾄ ﾌｧｲﾙ (*.TXT)|*.TXT|すべてのﾌｧｲﾙ (*.*)|*.*|";
inline constexpr char kOpenTitle[] = "TIS ファイルを開く";
inline constexpr char kSaveAsTitle[] = "TIS ファイルとして保存する";

inline constexpr char kAboutTitle[] = "バージョン情報";
inline constexpr char kAboutText[] =
    "{app}\n"
    "for Keymapped Thai Font\n"
    "\n"
    "        (Version 1.0)\n"
    "\n"
    "        TisPad contributors\n"
    "   Free software for keymapped Thai text\n"
    "  See README.md of the TisPad sources";

inline constexpr char kMenuFile[] = "TISﾌｧｲﾙ(&F&ﾌ)";
inline constexpr char kMenuFileNew[] = "新規作成(&N&ｻ)";
inline constexpr char kMenuFileOpen[] = "開く(&O&ﾋ)...";
inline constexpr char kMenuFileSave[] = "上書き保存(&S&ﾎ)";
inline constexpr char kMenuFileSaveAs[] = "名前を付けて保存(&A&ﾅ)...";
inline constexpr char kMenuFileExit[] = "終了(&X&ｼ)";
inline constexpr char kMenuEdit[] = "編集(&E&ｳ)";
inline constexpr char kMenuEditUndo[] = "元に戻す(&U&ﾓ)";
inline constexpr char kMenuEditCut[] = "切り取り(&T&ｷ)";
inline constexpr char kMenuEditCopy[] = "コピー(&C&ｺ)";
inline constexpr char kMenuEditPaste[] = "貼り付け(&P&ﾊ)";
inline constexpr char kMenuEditCopyTIS[] = "TISコードとしてコピー(&I&ﾃ)";
inline constexpr char kMenuEditPasteTIS[] = "TISコードを貼り付け(&S&ｱ)";
inline constexpr char kMenuEditSelectAll[] = "すべての範囲を選択(&A&ｽ)";
inline constexpr char kMenuHelp[] = "ﾍﾙﾌﾟ(&H&ﾍ)";
inline constexpr char kMenuHelpAbout[] = "バージョン情報(&A&ﾊ)...";
inline constexpr char kSeparator[] = "-";

// The file dialog's type of a folder, and what a screen reader calls the text area.
inline constexpr char kFolderType[] = "フォルダー";
inline constexpr char kTextAreaName[] = "本文";

// `text` with "{file}" as `fileName` and "{app}" as kAppTitle. A placeholder is looked
// for in `text` alone, never in what fills one, so a file name may hold any bytes.
inline std::string FormatText(std::string_view text, std::string_view fileName = {}) {
  constexpr std::string_view kFile = "{file}", kApp = "{app}";
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i, kFile.size()) == kFile) {
      out += fileName;
      i += kFile.size();
    } else if (text.substr(i, kApp.size()) == kApp) {
      out += kAppTitle;
      i += kApp.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace tis::text
