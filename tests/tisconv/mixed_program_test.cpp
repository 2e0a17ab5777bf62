// SPDX-License-Identifier: MIT
// The built tisconv on mixed text: -f keymap-mixed, --explain, -f auto and --strict, run
// as a user runs it (files for its three standard streams).
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out, err;
  long max_rss_kib = 0;
};

std::string Slurp(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class MixedProgram : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tisconv-mixed-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs tisconv with `args`, `input` on its standard input.
  Result Run(std::vector<std::string> args, const std::string& input) {
    std::ofstream(dir_ / "in", std::ios::binary) << input;
    return RunOnFile(std::move(args), dir_ / "in");
  }
  // The same with the file `in` on standard input. The peak memory reported is the
  // child's, but counts this process's own as it stood when the child started.
  Result RunOnFile(std::vector<std::string> args, const fs::path& in, std::vector<std::string> program = {}) {
    const fs::path out = dir_ / "out", err = dir_ / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (program.empty()) program = {TISCONV_PROGRAM};
    args.insert(args.begin(), program.begin(), program.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    Result r;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return r;
    posix_spawn_file_actions_destroy(&actions);
    int status;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = Slurp(out);
    r.err = Slurp(err);
    r.max_rss_kib = usage.ru_maxrss;
    return r;
  }

  // Runs tisconv with `args` behind a pipe (`cat in | tisconv ...`), so that its
  // standard input cannot be read at offsets.
  Result RunPiped(const std::vector<std::string>& args, const std::string& input) {
    std::ofstream(dir_ / "in", std::ios::binary) << input;
    std::string command = "cat in | '" TISCONV_PROGRAM "'";
    for (const auto& a : args) command += " '" + a + "'";
    std::ofstream(dir_ / "run.sh") << "cd '" << dir_.string() << "' && " << command << "\n";
    return RunOnFile({}, dir_ / "in", {"/bin/sh", (dir_ / "run.sh").string()});
  }

  fs::path dir_;
};

// การตั้งค่า Firefox ในระบบ, typed with the keymapped font for the Thai.
constexpr char kLine[] = "dki9yh:8jk Firefox .oit@@";
constexpr char kLineUtf8[] = "การตั้งค่า Firefox ในระบบ";
constexpr char kLineTIS[] = "\xA1\xD2\xC3\xB5\xD1\xE9\xA7\xA4\xE8\xD2 Firefox \xE3\xB9\xC3\xD0\xBA\xBA";

TEST_F(MixedProgram, ConvertsTheThaiRunsAndCopiesTheRest) {
  const std::string in = std::string(kLine) + "\r\n" + kLine + "\n\n" + kLine;
  Result r = Run({"-f", "keymap-mixed", "-t", "utf8"}, in);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kLineUtf8) + "\r\n" + kLineUtf8 + "\n\n" + kLineUtf8);
  EXPECT_EQ(r.err, "");
  r = Run({"-f", "keymap-mixed", "-t", "tis620"}, std::string(kLine) + "\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kLineTIS) + "\n");
}

// --newline rewrites the line ends of what the mixed and the detected paths write, as
// it does for the other forms.
TEST_F(MixedProgram, NewlineAppliesToMixedAndDetectedInput) {
  const std::string in = std::string(kLine) + "\r\n" + kLine + "\r" + kLine + "\n";
  const std::string lf = std::string(kLineUtf8) + "\n" + kLineUtf8 + "\n" + kLineUtf8 + "\n";
  std::string crlf;
  for (const char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const struct {
    std::vector<std::string> args;
    std::string input, expected;
  } rows[] = {
      {{"-f", "keymap-mixed", "-t", "utf8", "--newline=lf"}, in, lf},
      {{"-f", "keymap-mixed", "-t", "utf8", "--newline=crlf"}, in, crlf},
      {{"-f", "auto", "-t", "utf8", "--newline=lf"}, in, lf},
      {{"-f", "auto", "-t", "utf8", "--newline=crlf"}, "กา\nกา\r\n", "กา\r\nกา\r\n"},  // copied, line ends rewritten
      {{"-f", "auto", "-t", "tis620", "--newline=lf"}, "กา\r\n", "\xA1\xD2\n"},
  };
  for (const auto& row : rows) {
    const Result r = Run(row.args, row.input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, row.expected) << row.args[1] << " " << row.args[4];
  }
}

// A line far longer than the converter holds at once, with no line feed at all.
TEST_F(MixedProgram, LongLineWithoutLineFeedConvertsWhole) {
  std::string in, expected;
  while (in.size() < 300 * 1024) {
    in += std::string(kLine) + " ";
    expected += std::string(kLineUtf8) + " ";
  }
  const Result r = Run({"-f", "keymap-mixed", "-t", "utf8"}, in);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out == expected) << "output of " << r.out.size() << " bytes differs from the " << expected.size()
                                 << " expected";
}

TEST_F(MixedProgram, CodesAbove126BecomeSpacesAndFailUnderStrict) {
  Result r = Run({"-f", "keymap-mixed", "-t", "utf8"}, "Firefox\x80\xFF" "dki9yh:8jk\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Firefox  การตั้งค่า\n");
  EXPECT_NE(r.err.find("2 codes without counterpart became spaces (the first at byte offset 7)"), std::string::npos)
      << r.err;
  r = Run({"-f", "keymap-mixed", "-t", "utf8", "--strict"}, "Firefox\x80\n");
  EXPECT_EQ(r.status, 1);
  r = Run({"-f", "auto", "-t", "utf8", "--strict"}, "\xA1\xD2\xFF\n");  // TIS-620 with an unassigned code
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "กา \n");
}

// A code of 127..255 at every place of a long ASCII stretch, after Thai or at the line's
// start, or of a short one between Thai runs, becomes a space and is counted, and the
// codes around it are kept.
TEST_F(MixedProgram, CodesAbove126AnywhereInAsciiBecomeSpaces) {
  const std::string digits = "12345678901234567890";
  std::string in, expected;
  int codes = 0;
  for (const unsigned char code : {0x7F, 0x80, 0xA1, 0xFE, 0xFF})
    for (std::size_t at = 0; at < digits.size(); ++at)
      for (const bool thai : {false, true}) {
        std::string line = digits, out = digits;
        line[at] = static_cast<char>(code);
        out[at] = ' ';
        in += (thai ? "dki9yh:8jk " : "") + line + "\n";
        expected += (thai ? "การตั้งค่า " : "") + out + "\n";
        ++codes;
      }
  // And between two Thai runs, in stretches of 1 to 11 codes, the code last in some.
  for (const unsigned char code : {0x7F, 0xFF})
    for (std::size_t size = 1; size <= 9; ++size)
      for (std::size_t at = 0; at < size; ++at) {
        std::string between = digits.substr(0, size), out = between;
        between[at] = static_cast<char>(code);
        out[at] = ' ';
        const bool last = at + 1 == size;
        in += "dki9yh:8jk " + between + (last ? "" : " ") + "dki9yh:8jk\n";
        expected += "การตั้งค่า " + out + (last ? "" : " ") + "การตั้งค่า\n";
        in += "dki9yh:8jk " + digits.substr(0, size) + " dki9yh:8jk\n";  // and none
        expected += "การตั้งค่า " + digits.substr(0, size) + " การตั้งค่า\n";
        ++codes;
      }
  const Result r = Run({"-f", "keymap-mixed", "-t", "utf8"}, in);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, expected);
  EXPECT_NE(r.err.find(std::to_string(codes) + " codes without counterpart became spaces (the first at byte offset 0)"),
            std::string::npos)
      << r.err;
}

TEST_F(MixedProgram, ExplainWritesEachLineWithItsRunsAndEvidence) {
  const Result r = Run({"-f", "keymap-mixed", "-t", "utf8", "--explain"}, std::string("\n") + kLine + "\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string("\n") + kLineUtf8 + "\n");
  EXPECT_EQ(r.err.rfind("(standard input):2: Thai \"dki9yh:8jk\" (", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(" | ASCII \"Firefox\" ("), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line of explanation per line with runs";
}

struct AutoCase {
  const char* name;
  std::string input;
  const char* to;
  const char* found;  // the form named on standard error
  std::string expected;
};

class Auto : public MixedProgram, public testing::WithParamInterface<AutoCase> {};

TEST_P(Auto, ReportsTheFormFoundAndConverts) {
  const AutoCase& c = GetParam();
  const Result r = Run({"-f", "auto", "-t", c.to}, c.input);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, c.expected);
  EXPECT_EQ(r.err.rfind(std::string("tisconv: (standard input): read as ") + c.found + " (", 0), 0u) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// The evidence line reads as a sentence: an empty input says so, one character is one.
TEST_F(MixedProgram, AutoEvidenceOfEmptyInputAndOfOneCharacter) {
  EXPECT_EQ(Run({"-f", "auto", "-t", "tis620"}, "").err, "tisconv: (standard input): read as utf8 (empty input)\n");
  const std::string err = Run({"-f", "auto", "-t", "tis620"}, "ก\n").err;
  EXPECT_NE(err.find("(1 multi-byte character, 1 of them Thai, all well-formed)"), std::string::npos) << err;
}

const AutoCase kAutoCases[] = {
    {"Utf8", "กา Firefox\n", "tis620", "utf8", "\xA1\xD2 Firefox\n"},
    {"Utf8ToItself", "กา\n", "utf8", "utf8", "กา\n"},
    {"TIS620", "\xA1\xD2 Firefox\n", "utf8", "tis620", "กา Firefox\n"},
    {"Keymap", "dki9yh:8jk .oit@@\n", "utf8", "keymap", "การตั้งค่า ในระบบ\n"},
    {"KeymapToItself", "dk\n", "keymap", "keymap", "dk\n"},
    {"Mixed", std::string(kLine) + "\n", "utf8", "keymap-mixed", std::string(kLineUtf8) + "\n"},
    {"PlainAscii", "hello, world 2024\n", "tis620", "keymap-mixed", "hello, world 2024\n"},
    // A colon after Thai is read as keymap-mixed reads it, not as NGO NGU.
    {"ThaiBeforeColon", "sohk:\n", "utf8", "keymap-mixed", "หน้า:\n"},
    {"Empty", "", "utf8", "utf8", ""},
};

INSTANTIATE_TEST_SUITE_P(MixedProgram, Auto, testing::ValuesIn(kAutoCases),
                         [](const auto& info) { return std::string(info.param.name); });

bool WellFormedUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t l = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (l == 0 || i + l > s.size()) return false;
    for (std::size_t k = 1; k < l; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += l;
  }
  return true;
}

// -f auto on inputs whose start tells another story than their rest, from a regular
// file and through a pipe, written to a file that -o names: what contradicts the
// finding stops the run with its offset (status 2, the file left as it was), or, in a
// regular file whose start is 7-bit, decides the form; nothing written is ill-formed.
TEST_F(MixedProgram, AutoOnInputsBuiltToBeMisread) {
  std::string thai_utf8;  // 150,000 bytes of well-formed Thai UTF-8
  while (thai_utf8.size() < 150000) thai_utf8 += "ก";
  std::string ascii;  // 72,000 bytes of English
  while (ascii.size() < 72000) ascii += "hello world\n";
  std::string thai_lines, thai_lines_utf8;  // 4,000 lines of keymapped Thai, 72,000 bytes
  for (int i = 0; i < 4000; ++i) thai_lines += "dki9yh:8jk .oit@@\n", thai_lines_utf8 += "การตั้งค่า ในระบบ\n";
  const std::string readme = "gxbfwa[N readme.txt c[t .^h:ko Firefox 2024 9bf9jv somchai@example.co.th\n";
  const std::string readme_utf8 = "เปิดไฟล์ readme.txt และ ใช้งาน Firefox 2024 ติดต่อ somchai@example.co.th\n";
  const struct {
    const char* name;
    bool piped;
    std::string input;
    const char* to;
    int status;
    std::string expected;  // the file -o names after the run ("old" when left as it was)
    const char* message;   // on standard error
  } rows[] = {
      {"late ill-formed UTF-8", false, thai_utf8 + "\xFF\n", "utf8", 2, "old", "invalid UTF-8 at byte offset 150000"},
      {"late ill-formed UTF-8, piped", true, thai_utf8 + "\xFF\n", "utf8", 2, "old",
       "invalid UTF-8 at byte offset 150000"},
      {"late ill-formed UTF-8 to TIS-620", false, thai_utf8 + "\xFF\n", "tis620", 2, "old",
       "invalid UTF-8 at byte offset 150000"},
      {"UTF-8 cut at its end", true, thai_utf8 + "\xE0\xB8", "utf8", 2, "old", "invalid UTF-8 at byte offset 150000"},
      {"late TIS-620 after ASCII", false, ascii + "\xA1\xD2\n", "utf8", 0, ascii + "กา\n", "read as tis620"},
      {"late TIS-620 after ASCII, to itself", false, ascii + "\xA1\xD2\xFF\n", "tis620", 0, ascii + "\xA1\xD2 \n",
       "1 code without counterpart became a space (the first at byte offset 72002)"},
      {"late UTF-8 after ASCII", false, ascii + "กา\n", "tis620", 0, ascii + "\xA1\xD2\n", "read as utf8"},
      {"late TIS-620 after ASCII, piped", true, ascii + "\xA1\xD2\n", "utf8", 2, "old", "byte offset 72000"},
      {"mostly Thai, one English line", false, readme + thai_lines, "utf8", 0, readme_utf8 + thai_lines_utf8, ""},
      {"mostly Thai, one English line last", true, thai_lines + readme, "utf8", 0, thai_lines_utf8 + readme_utf8, ""},
      {"keymap to itself, a late English line", false, thai_lines + readme, "keymap", 2, "old", "line 4001"},
      {"keymap to itself", true, thai_lines, "keymap", 0, thai_lines, ""},
  };
  for (const auto& row : rows) {
    std::ofstream(dir_ / "target", std::ios::binary) << "old";
    const std::vector<std::string> args = {"-f", "auto", "-t", row.to, "-o", (dir_ / "target").string()};
    const Result r = row.piped ? RunPiped(args, row.input) : Run(args, row.input);
    EXPECT_EQ(r.status, row.status) << row.name << ": " << r.err;
    const std::string target = Slurp(dir_ / "target");
    EXPECT_TRUE(target == row.expected) << row.name << ": " << target.size() << " bytes, " << row.expected.size()
                                        << " expected\n" << target.substr(0, 200);
    EXPECT_NE(r.err.find(row.message), std::string::npos) << row.name << ": " << r.err;
  }
  // Written as it goes to standard output, what is written before the stop is well-formed.
  for (const bool piped : {false, true}) {
    const Result r = piped ? RunPiped({"-f", "auto", "-t", "utf8"}, thai_utf8 + "\xFF\n")
                           : Run({"-f", "auto", "-t", "utf8"}, thai_utf8 + "\xFF\n");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(WellFormedUtf8(r.out)) << (piped ? "piped" : "from a file");
    EXPECT_LE(r.out.size(), 150000u);
  }
}

// The two names go in any letter case, and are listed by -l after the other forms.
TEST_F(MixedProgram, FormNamesInAnyLetterCase) {
  for (const char* name : {"keymap-mixed", "KEYMAP-MIXED", "Keymap-Mixed"}) {
    const Result r = Run({"-f", name, "-t", "utf8"}, std::string(kLine) + "\n");
    EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    EXPECT_EQ(r.out, std::string(kLineUtf8) + "\n") << name;
  }
  for (const char* name : {"auto", "AUTO", "Auto"}) {
    const Result r = Run({"-f", name, "-t", "utf8"}, "\xA1\xD2\n");
    EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    EXPECT_EQ(r.out, "กา\n") << name;
  }
  const std::string list = Run({"-l"}, "").out;
  EXPECT_NE(list.find("\nkeymap-mixed\nauto\n"), std::string::npos) << list;
}

TEST_F(MixedProgram, UsageErrors) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"-f", "keymap-mixed", "-t", "keymap"},
                                                                {"-f", "keymap", "-t", "utf8", "--explain"},
                                                                {"-f", "utf8", "-t", "keymap-mixed"},
                                                                {"-f", "utf8", "-t", "Auto"},
                                                                {"-f", "keymap mixed", "-t", "utf8"}}) {
    const Result r = Run(args, kLine);
    EXPECT_EQ(r.status, 2) << args[1] << " " << args[3];
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("(see tisconv --help)"), std::string::npos) << r.err;
  }
  const Result r = Run({"-f", "auto", "-t", "keymap"}, std::string(kLine) + "\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot be written as keymap"), std::string::npos) << r.err;
}

// Memory does not grow with the input: a run over 16 MiB peaks where one over 1 MiB does,
// and converts to the same lines.
TEST_F(MixedProgram, MemoryStaysFlat) {
  {
    std::string block;
    while (block.size() < (1 << 20)) block += std::string(kLine) + " 1,250 https://www.example.com/page\n";
    std::ofstream small(dir_ / "small", std::ios::binary), large(dir_ / "large", std::ios::binary);
    small << block;
    for (int i = 0; i < 16; ++i) large << block;
  }
  const Result small = RunOnFile({"-f", "keymap-mixed", "-t", "utf8"}, dir_ / "small");
  const std::size_t small_out = small.out.size();
  const Result large = RunOnFile({"-f", "keymap-mixed", "-t", "utf8"}, dir_ / "large");
  ASSERT_EQ(large.status, 0) << large.err;
  EXPECT_EQ(large.out.size(), 16 * small_out);
  // Lines cut by the ends of the reads come out as the whole lines do.
  std::string sixteen;
  for (int i = 0; i < 16; ++i) sixteen += small.out;
  EXPECT_TRUE(large.out == sixteen) << "16 MiB of the same lines did not convert as 16 times 1 MiB";
  EXPECT_LT(large.max_rss_kib, small.max_rss_kib + 4 * 1024)
      << "1 MiB peaked at " << small.max_rss_kib << " KiB, 16 MiB at " << large.max_rss_kib << " KiB";
}

}  // namespace
