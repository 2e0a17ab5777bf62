// SPDX-License-Identifier: MIT
// The built tisconv, run as a user runs it: through its standard streams, files and
// exit status.
#include <gtest/gtest.h>
#include "support/hex.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "convert/converters.h"
#include "convert/tables.h"
#include "support/traced_child.h"
#include <sys/syscall.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

using test_support::Hex;

struct Result {
  int status = -1;  // exit status, or 128 + signal
  std::string out, err;
  long max_rss_kib = 0;
};

// Child{...}() runs tisconv with `args`. `feed` is asked for the next piece of standard input until
// it gives an empty one; `consume` takes standard output as it comes (by default it
// collects into Result::out). `stdout_path` sends standard output to a file instead.
// `on_start` runs once the child is running (it gets its pid).
struct Child {
  std::vector<std::string> args;
  std::function<std::string()> feed;
  std::function<void(const char*, std::size_t)> consume;
  std::string stdout_path;
  int stdout_flags = 0;  // with stdout_path: O_APPEND as >> opens it, O_TRUNC as > does
  int stdin_fd = -1;  // standard input from this descriptor instead of `feed`
  std::function<void(pid_t)> on_start;

  Result operator()() const {
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) throw std::runtime_error("pipe");
    // A child that stops reading must not end this process; the child itself gets
    // the default action back.
    std::signal(SIGPIPE, SIG_IGN);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdin_fd >= 0 ? stdin_fd : in[0], 0);
    if (stdout_path.empty()) posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    else posix_spawn_file_actions_addopen(&actions, 1, stdout_path.c_str(), O_WRONLY | stdout_flags, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<std::string> all{TISCONV_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, TISCONV_PROGRAM, &actions, &attributes, argv.data(), environ) != 0)
      throw std::runtime_error("spawn");
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (on_start) on_start(pid);

    Result result;
    std::string pending = feed ? feed() : std::string();
    std::size_t sent = 0;
    int to_child = in[1];
    if (pending.empty()) {
      close(to_child);
      to_child = -1;
    }
    if (to_child >= 0) fcntl(to_child, F_SETFL, O_NONBLOCK);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    fcntl(err[0], F_SETFL, O_NONBLOCK);
    bool out_open = true, err_open = true;
    std::vector<char> buffer(64 * 1024);
    while (out_open || err_open) {
      pollfd fds[3] = {{out_open ? out[0] : -1, POLLIN, 0}, {err_open ? err[0] : -1, POLLIN, 0},
                       {to_child, POLLOUT, 0}};
      if (poll(fds, 3, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      for (int k = 0; k < 2; ++k) {
        if (!fds[k].revents) continue;
        const ssize_t got = read(fds[k].fd, buffer.data(), buffer.size());
        if (got > 0 && k == 0) {
          if (consume) consume(buffer.data(), static_cast<std::size_t>(got));
          else result.out.append(buffer.data(), static_cast<std::size_t>(got));
        } else if (got > 0) {
          result.err.append(buffer.data(), static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EAGAIN) {
          (k == 0 ? out_open : err_open) = false;
        }
      }
      if (to_child >= 0 && fds[2].revents) {
        ssize_t put = (fds[2].revents & POLLOUT) ? write(to_child, pending.data() + sent, pending.size() - sent) : -1;
        if (put < 0 && errno == EAGAIN) put = 0;
        if (put > 0) sent += static_cast<std::size_t>(put);
        if (put < 0 || sent == pending.size()) {
          pending = put < 0 ? std::string() : feed();
          sent = 0;
          if (pending.empty()) {
            close(to_child);
            to_child = -1;
          }
        }
      }
    }
    if (to_child >= 0) close(to_child);
    close(out[0]);
    close(err[0]);
    int status;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.max_rss_kib = usage.ru_maxrss;
    return result;
  }
};

std::function<std::string()> Once(std::string text) {
  auto given = std::make_shared<bool>(false);
  return [text = std::move(text), given] {
    if (*given) return std::string();
    *given = true;
    return text;
  };
}

Result Convert(std::vector<std::string> args, const std::string& input) {
  Child child;
  child.args = std::move(args);
  child.feed = Once(input);
  return child();
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteWhole(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> FolderContents(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A fresh folder for the files of one test, removed after it.
class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "tisconv-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~Folder() { fs::remove_all(path_); }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

class Quiet : public tis::ConversionObserver {
 public:
  void ShowProgress(tis::ConversionStage, std::size_t) override {}
  void WarnUnconvertible() override {}
};

std::string EveryCode() {
  std::string text;
  for (int c = 0; c < 256; ++c) text += static_cast<char>(c);
  return text;
}

std::string ReplacedMessage(std::size_t count, std::size_t first) {
  return std::to_string(count) + (count == 1 ? " code without counterpart became a space" : " codes without counterpart became spaces") +
         " (the first at byte offset " + std::to_string(first) + ")";
}

// A 100 MiB stream, fed from one repeated piece: peak memory stays small and the
// output is right to its last byte, across every block boundary. The piece's length is
// odd so that its Thai characters fall across block ends at every phase. First in the
// file, while this test process is still small (the child's figure includes it).
TEST(Program, ConvertsHundredMebibytesInLittleMemory) {
  std::string piece, expected_piece;
  for (int k = tis::kFirstKeyCode; k <= tis::kLastKeyCode; ++k) {
    const int t = tis::kTables.KeyToTIS(static_cast<std::uint8_t>(k));
    if (t < 0x80) piece += static_cast<char>(t);
    else piece += {'\xE0', static_cast<char>(0xB8 + (t - 0xA0) / 64), static_cast<char>(0x80 + (t - 0xA0) % 64)};
    expected_piece += static_cast<char>(k);
  }
  piece += "\r\n";
  expected_piece += "\r\n";
  ASSERT_EQ(piece.size() % 2, 1u);
  std::string block;
  while (block.size() < 60000) block += piece;
  const std::size_t repeats = (100u << 20) / block.size() + 1;
  std::size_t fed = 0, matched = 0;
  bool mismatch = false;
  const std::size_t per_block = block.size() / piece.size();
  Child child;
  child.args = {"-f", "utf8", "-t", "keymap"};
  child.feed = [&] { return fed++ < repeats ? block : std::string(); };
  child.consume = [&](const char* data, std::size_t n) {
    for (std::size_t i = 0; i < n && !mismatch; ++i, ++matched)
      mismatch = data[i] != expected_piece[matched % expected_piece.size()];
  };
  const Result r = child();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(mismatch) << "output differs at byte " << matched;
  EXPECT_EQ(matched, repeats * per_block * expected_piece.size());
#ifndef TISPAD_SANITIZED
  // Under the sanitizers the child's peak holds their shadow memory and this test
  // process's own size, which says nothing of the converter's buffers.
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  EXPECT_LT(r.max_rss_kib, 16 * 1024) << "this test process peaked at " << self.ru_maxrss << " KiB";
#endif
}

// Every one of the 256 codes, in each direction, as the editor's converter gives it, with
// the editor's count of codes without counterpart and the first of them.
TEST(Program, EveryCodeConvertsAsTheEditorsConverters) {
  using Converter = std::string (*)(std::string_view, tis::ConversionObserver&, bool&);
  const struct {
    const char* name;
    Converter convert;
    const char* from;
    const char* to;
  } rows[] = {
      {"keymapped code", tis::ToTIS, "keymap", "tis620"},
      {"TIS-620 code", tis::FromTIS, "tis620", "keymap"},
  };
  for (const auto& row : rows) {
    Quiet quiet;
    bool unconvertible = false;
    const std::string all = EveryCode();  // holds Thai, so FromTIS converts every code
    const std::string expected = row.convert(all, quiet, unconvertible);
    std::size_t count = 0, first = 0;
    for (int c = 255; c >= 0; --c) {
      row.convert(std::string(1, static_cast<char>(c)), quiet, unconvertible);
      if (unconvertible) ++count, first = static_cast<std::size_t>(c);
    }
    ASSERT_GT(count, 0u) << row.name << ": the converter reports no unconvertible code at all";
    const Result r = Convert({"-f", row.from, "-t", row.to}, all);
    EXPECT_EQ(r.status, 0) << row.name;
    ASSERT_EQ(r.out.size(), 256u) << row.name;
    ASSERT_EQ(expected.size(), 256u) << row.name;
    for (int c = 0; c < 256; ++c)
      EXPECT_EQ(Hex(r.out.substr(c, 1)), Hex(expected.substr(c, 1))) << row.name << " " << Hex(std::string(1, char(c)));
    EXPECT_EQ(r.err, "tisconv: (standard input): " + ReplacedMessage(count, first) + "\n") << row.name;
    EXPECT_EQ(Convert({"-f", row.from, "-t", row.to, "--strict"}, all).status, 1) << row.name;
  }
}

TEST(Program, EveryTIS620CodeHasItsUnicodeCharacter) {
  // Independent of the program's tables: ASCII as itself, the 87 Thai codes at
  // U+0E01.., every unassigned code a space.
  std::string expected;
  std::size_t count = 0;
  for (int t = 0; t < 256; ++t) {
    const bool thai = (t >= 0xA1 && t <= 0xDA) || (t >= 0xDF && t <= 0xFB);
    if (t < 0x80) {
      expected += static_cast<char>(t);
    } else if (thai) {
      expected += {'\xE0', static_cast<char>(0xB8 + (t - 0xA0) / 64), static_cast<char>(0x80 + (t - 0xA0) % 64)};
    } else {
      expected += ' ';
      ++count;
    }
  }
  const Result to_utf8 = Convert({"-f", "tis620", "-t", "utf8"}, EveryCode());
  EXPECT_EQ(to_utf8.status, 0);
  EXPECT_EQ(Hex(to_utf8.out), Hex(expected));
  EXPECT_EQ(to_utf8.err, "tisconv: (standard input): " + ReplacedMessage(count, 0x80) + "\n");
  // And back: the 128 ASCII codes and 87 Thai codes come back, the spaces stay spaces.
  const Result back = Convert({"-f", "utf8", "-t", "tis620"}, to_utf8.out);
  EXPECT_EQ(back.status, 0);
  EXPECT_EQ(back.err, "");
  std::string expected_back = EveryCode();
  for (int t = 0x80; t < 256; ++t)
    if (!((t >= 0xA1 && t <= 0xDA) || (t >= 0xDF && t <= 0xFB))) expected_back[t] = ' ';
  EXPECT_EQ(Hex(back.out), Hex(expected_back));
}

TEST(Program, RoundTripThroughEveryFormGivesTheTextBack) {
  // Every keymapped code that stands for a character (the 86 Thai ones among them),
  // line breaks and tabs, long enough to cross several input blocks.
  std::string line;
  for (int k = tis::kFirstKeyCode; k <= tis::kLastKeyCode; ++k) line += static_cast<char>(k);
  line += "\t\r\n";
  std::string text;
  while (text.size() < 700 * 1024) text += line;
  const Result tis620 = Convert({"-f", "keymap", "-t", "tis620"}, text);
  const Result utf8 = Convert({"-f", "tis620", "-t", "utf8"}, tis620.out);
  const Result tis620_again = Convert({"-f", "utf8", "-t", "tis620"}, utf8.out);
  const Result keymap = Convert({"-f", "tis620", "-t", "keymap"}, tis620_again.out);
  for (const Result* r : {&tis620, &utf8, &tis620_again, &keymap}) {
    EXPECT_EQ(r->status, 0);
    EXPECT_EQ(r->err, "");
  }
  EXPECT_EQ(tis620_again.out == tis620.out, true);
  EXPECT_EQ(keymap.out == text, true) << "first line back: " << Hex(keymap.out.substr(0, line.size()));
  // The direct ways between keymap and UTF-8 go the same way as the two steps.
  const Result direct_utf8 = Convert({"-f", "keymap", "-t", "utf8"}, text);
  EXPECT_EQ(direct_utf8.out == utf8.out, true);
  EXPECT_EQ(Convert({"-f", "utf8", "-t", "keymap"}, utf8.out).out == text, true);
  EXPECT_EQ(Convert({"-f", "keymap", "-t", "utf8"}, "d~").out, "\xE0\xB8\x81\xE0\xB9\x97");  // KO KAI, DIGIT SEVEN
}

// A file of several blocks is read on several threads at once: the output and messages
// are those of the same bytes through a pipe, at every block boundary (characters of
// one to four bytes, CR LF across blocks), up to an ill-formed byte far into the file;
// standard input that is such a file is read from its offset, and left at its end.
TEST(Program, ALargeFileConvertsAsThroughAPipe) {
  Folder folder;
  std::string text;
  const char* pieces[] = {"\xE0\xB8\x81", "\xE0\xB9\x9B", "a", " ", "\r\n", "\xC3\xA9", "\xF0\x9F\x98\x80", "\xE0\xB8\xA2"};
  for (std::size_t k = 0; text.size() < 3u << 20; ++k) text += pieces[(k * 7 + k / 5) % 8];
  const fs::path big = folder / "big text";
  WriteWhole(big, text);
  const std::string name = big.string();
  const auto named = [&](std::string err) {  // the pipe's messages, with the file's name
    const std::string stdin_name = "(standard input)";
    for (std::size_t at; (at = err.find(stdin_name)) != std::string::npos;) err.replace(at, stdin_name.size(), name);
    return err;
  };
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-f", "utf8", "-t", "keymap"}, {"-f", "utf8", "-t", "tis620", "--newline=lf"}}) {
    const Result piped = Convert(args, text);
    std::vector<std::string> with_file = args;
    with_file.push_back(name);
    const Result read = Convert(with_file, "");
    EXPECT_EQ(read.status, piped.status);
    EXPECT_EQ(read.out == piped.out, true) << "sizes " << read.out.size() << " and " << piped.out.size();
    EXPECT_EQ(read.err, named(piped.err));
  }
  const Result thai = Convert({"-f", "tis620", "-t", "utf8", name}, "");
  EXPECT_EQ(thai.out == Convert({"-f", "tis620", "-t", "utf8"}, text).out, true);

  std::string bad = text;
  std::size_t at = (2u << 20) + 1;
  while ((text[at] & 0xC0) == 0x80) ++at;  // the start of a character
  bad[at] = '\xFF';
  WriteWhole(big, bad);
  const Result failed = Convert({"-f", "utf8", "-t", "tis620", name}, "");
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(failed.err, named(Convert({"-f", "utf8", "-t", "tis620"}, bad).err));
  EXPECT_EQ(failed.err, "tisconv: " + name + ": invalid UTF-8 at byte offset " + std::to_string(at) + "\n");

  WriteWhole(big, text);
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  off_t skip = 1000000;
  while ((text[skip] & 0xC0) == 0x80) ++skip;  // to the start of a character
  ASSERT_EQ(lseek(fd, skip, SEEK_SET), skip);
  Child child;
  child.args = {"-f", "utf8", "-t", "keymap"};
  child.stdin_fd = fd;
  const Result from_offset = child();
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), static_cast<off_t>(text.size()));
  close(fd);
  const Result tail = Convert({"-f", "utf8", "-t", "keymap"}, text.substr(skip));
  EXPECT_EQ(from_offset.status, tail.status);
  EXPECT_EQ(from_offset.out == tail.out, true);
  EXPECT_EQ(from_offset.err, tail.err);
}

struct MessageCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  int status;
  std::string out;     // checked when status is 0 or 1
  std::string stderr;  // the whole of standard error
};

const MessageCase kMessageCases[] = {
    {"keymap code above 126 becomes a space", {"-f", "keymap", "-t", "tis620"}, "d\x80" "d\xFF", 0, "\xA1 \xA1 ",
     "tisconv: (standard input): 2 codes without counterpart became spaces (the first at byte offset 1)\n"},
    {"strict fails on it", {"-f", "keymap", "-t", "tis620", "--strict"}, "d\x7F", 1, "\xA1 ",
     "tisconv: (standard input): 1 code without counterpart became a space (the first at byte offset 1)\n"},
    {"text without Thai is converted, not emptied", {"-f", "tis620", "-t", "keymap"}, "a1\r\n", 0, "  \r\n",
     "tisconv: (standard input): 2 codes without counterpart became spaces (the first at byte offset 0)\n"
     "tisconv: (standard input): no Thai character in the input\n"},
    {"spaces and line breaks only", {"-f", "tis620", "-t", "keymap"}, " \r\n", 0, " \r\n",
     "tisconv: (standard input): no Thai character in the input\n"},
    {"ANGKHANKHU has no keymapped code", {"-f", "utf8", "-t", "keymap"}, "\xE0\xB8\x81\xE0\xB9\x9A", 0, "d ",
     "tisconv: (standard input): 1 code without counterpart became a space (the first at byte offset 3)\n"},
    {"a character outside Thai and ASCII", {"-f", "utf8", "-t", "tis620"}, "\xE0\xB8\x81\xE2\x82\xAC\xC3\xA9", 0,
     "\xA1  ", "tisconv: (standard input): 2 codes without counterpart became spaces (the first at byte offset 3)\n"},
    {"unassigned Thai-block character", {"-f", "utf8", "-t", "tis620"}, "\xE0\xB8\xBB", 0, " ",
     "tisconv: (standard input): 1 code without counterpart became a space (the first at byte offset 0)\n"},
    {"unassigned TIS-620 code", {"-f", "tis620", "-t", "utf8"}, "\xA1\xDB", 0, "\xE0\xB8\x81 ",
     "tisconv: (standard input): 1 code without counterpart became a space (the first at byte offset 1)\n"},
    {"empty input", {"-f", "tis620", "-t", "keymap"}, "", 0, "", ""},
    {"stray continuation byte", {"-f", "utf8", "-t", "tis620"}, "a\x80", 2, "",
     "tisconv: (standard input): invalid UTF-8 at byte offset 1\n"},
    {"overlong form", {"-f", "utf8", "-t", "keymap"}, "ab\xC0\xAF", 2, "",
     "tisconv: (standard input): invalid UTF-8 at byte offset 2\n"},
    {"overlong Thai", {"-f", "utf8", "-t", "tis620"}, "\xF0\x80\xB8\x81", 2, "",
     "tisconv: (standard input): invalid UTF-8 at byte offset 0\n"},
    {"surrogate", {"-f", "utf8", "-t", "tis620"}, "\xE0\xB8\x81\xED\xA0\x80", 2, "",
     "tisconv: (standard input): invalid UTF-8 at byte offset 3\n"},
    {"beyond U+10FFFF", {"-f", "utf8", "-t", "tis620"}, "\xF4\x90\x80\x80", 2, "",
     "tisconv: (standard input): invalid UTF-8 at byte offset 0\n"},
    {"Thai cut by a letter", {"-f", "utf8", "-t", "tis620"}, "x\xE0\xB8" "A", 2, "",
     "tisconv: (standard input): invalid UTF-8 at byte offset 1\n"},
    {"Thai cut by the end", {"-f", "utf8", "-t", "tis620"}, "x\xE0\xB8", 2, "",
     "tisconv: (standard input): invalid UTF-8 at byte offset 1\n"},
    {"unknown form", {"-f", "ascii", "-t", "utf8"}, "", 2, "",
     "tisconv: unknown form 'ascii': use keymap, tis620, utf8, keymap-mixed or auto (see tisconv --help)\n"},
    {"same form", {"-f", "utf8", "-t", "utf8"}, "", 2, "",
     "tisconv: -f and -t name the same form 'utf8' (see tisconv --help)\n"},
    {"no -t", {"-f", "utf8"}, "", 2, "", "tisconv: both -f FROM and -t TO are needed (see tisconv --help)\n"},
    {"unknown option", {"-x", "-f", "utf8", "-t", "keymap"}, "", 2, "",
     "tisconv: unknown option '-x' (see tisconv --help)\n"},
    {"missing value", {"-t", "utf8", "-f"}, "", 2, "", "tisconv: option '-f' needs a value (see tisconv --help)\n"},
};

class Messages : public testing::TestWithParam<MessageCase> {};

TEST_P(Messages, GiveTheStatusOutputAndMessage) {
  const MessageCase& c = GetParam();
  const Result r = Convert(c.args, c.input);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.err, c.stderr);
  if (c.status < 2) {
    EXPECT_EQ(Hex(r.out), Hex(c.out));
  }
}

INSTANTIATE_TEST_SUITE_P(Program, Messages, testing::ValuesIn(kMessageCases),
                         [](const testing::TestParamInfo<MessageCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(Program, HelpAndVersion) {
  const Result help = Convert({"--help"}, "");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: tisconv -f FROM -t TO [-o OUT] [--strict] [--newline=NL] [--explain] [FILE...]"),
            std::string::npos);
  EXPECT_NE(help.out.find("OUT is flushed to the disk before it replaces"), std::string::npos);
  const Result version = Convert({"--version"}, "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("tisconv ", 0), 0u);
}

// The names a converter user types, in any letter case, each converting as the form it
// names; a name that is close to one but not it stays a usage error.
TEST(Program, FormsGoByTheirUsualNamesInAnyLetterCase) {
  const std::string keymap = "dk", tis620 = "\xA1\xD2", utf8 = "\xE0\xB8\x81\xE0\xB8\xB2";  // KO KAI, SARA AA
  const struct {
    const char* name;
    const std::string* text;
  } kNames[] = {{"keymap", &keymap}, {"KEYMAP", &keymap},   {"Keymap", &keymap},  {"TIS-620", &tis620},
                {"tis-620", &tis620}, {"TIS620", &tis620}, {"tis620", &tis620}, {"Tis620", &tis620},
                {"UTF-8", &utf8},     {"utf-8", &utf8},     {"UTF8", &utf8},     {"utf8", &utf8}};
  for (const auto& from : kNames) {
    for (const auto& to : kNames) {
      if (from.text == to.text) continue;
      const Result r = Convert({"-f", from.name, "-t", to.name}, *from.text);
      EXPECT_EQ(r.status, 0) << from.name << " -> " << to.name << ": " << r.err;
      EXPECT_EQ(Hex(r.out), Hex(*to.text)) << from.name << " -> " << to.name;
    }
  }
  for (const char* wrong : {"TIS 620", "TIS_620", "tis-62", "UTF-16", "utf", "key-map", ""}) {
    const Result r = Convert({"-f", wrong, "-t", "utf8"}, keymap);
    EXPECT_EQ(r.status, 2) << wrong;
    EXPECT_EQ(r.out, "") << wrong;
  }
  // Two names of one form are the same form.
  EXPECT_EQ(Convert({"-f", "TIS-620", "-t", "tis620"}, tis620).status, 2);
}

TEST(Program, ListNamesEveryFormOnALineOfItsOwn) {
  for (const char* option : {"-l", "--list"}) {
    const Result r = Convert({option}, "");
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_EQ(r.out, "keymap\nTIS-620 TIS620\nUTF-8 UTF8\nkeymap-mixed\nauto\n") << option;
    EXPECT_EQ(r.err, "") << option;
  }
}

// "-" is standard input among the inputs and standard output for -o, as the help says.
TEST(Program, DashIsStandardInputAndForOutputStandardOutput) {
  const Result r = Convert({"-f", "keymap", "-t", "tis620", "-o", "-", "-"}, "dk");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Hex(r.out), Hex("\xA1\xD2"));
  EXPECT_FALSE(fs::exists("-"));
  const std::string help = Convert({"--help"}, "").out;
  EXPECT_NE(help.find("standard input for -"), std::string::npos) << help;
  EXPECT_NE(help.find("(-o - is standard output)"), std::string::npos) << help;
}

TEST(Program, OutputFileTakesEveryInputInTurnAndReplacesTheTarget) {
  Folder folder;
  WriteWhole(folder / "a", "d");
  WriteWhole(folder / "b", "\x80~");
  WriteWhole(folder / "out", "old contents");
  const Result r = Convert({"-f", "keymap", "-t", "tis620", "-o", (folder / "out").string(), (folder / "a").string(),
                            "-", (folder / "b").string()},
                           "!");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tisconv: " + (folder / "b").string() + ": " + ReplacedMessage(1, 0) + "\n");
  EXPECT_EQ(Hex(ReadWhole(folder / "out")), Hex("\xA1! \xF7"));
  EXPECT_EQ(FolderContents(folder.path()), (std::vector<std::string>{"a", "b", "out"}));
  // The output may be one of the inputs: it is read before it is replaced.
  EXPECT_EQ(Convert({"-f", "tis620", "-t", "keymap", "-o", (folder / "out").string(), (folder / "out").string()}, "")
                .status,
            0);
  EXPECT_EQ(Hex(ReadWhole(folder / "out")), Hex("d! ~"));
}

// An input that is the very file standard output goes into would be read as it grows
// (with a redirect that appends, without end): refused before anything is read or
// written, whichever name leads to it.
TEST(Program, InputThatIsTheOutputIsRefusedBeforeReading) {
  Folder folder;
  const std::string k = (folder / "k").string(), other = (folder / "other").string();
  std::string text;
  for (std::size_t i = 0; text.size() < (2u << 20); ++i) text += "dkfgqwer\r\n"[i % 10];
  WriteWhole(other, "dkf");
  WriteWhole(k, "");
  ASSERT_EQ(link(k.c_str(), (folder / "k2").c_str()), 0);
  struct Row {
    const char* name;
    std::vector<std::string> inputs;  // "<k": standard input from k
    bool append;
    std::string who;                  // the input the message names
  } rows[] = {
      {"named", {k}, true, k},
      {"named, output truncated", {k}, false, k},
      {"standard input", {"<k"}, true, "(standard input)"},
      {"through /dev/stdout", {"/dev/stdout"}, true, "/dev/stdout"},
      {"another name of it", {(folder / "k2").string()}, true, (folder / "k2").string()},
      {"after another input", {other, k}, true, k},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const std::string& size : {std::string("small"), std::string("large")}) {
      SCOPED_TRACE(size);
      const std::string old = size == "small" ? std::string("dkf\r\n") : text;
      WriteWhole(k, old);
      Child child;
      child.args = {"-f", "keymap", "-t", "tis620"};
      int in = -1;
      for (const std::string& input : row.inputs) {
        if (input == "<k") in = open(k.c_str(), O_RDONLY | O_CLOEXEC);
        else child.args.push_back(input);
      }
      child.stdin_fd = in;
      child.stdout_path = k;
      child.stdout_flags = row.append ? O_APPEND : O_TRUNC;
      // A run that reads its own output would grow the file until the disk is full.
      rlimit limit{}, capped{};
      getrlimit(RLIMIT_FSIZE, &limit);
      capped = limit;
      capped.rlim_cur = 64u << 20;
      setrlimit(RLIMIT_FSIZE, &capped);
      const Result r = child();
      setrlimit(RLIMIT_FSIZE, &limit);
      if (in >= 0) close(in);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, "tisconv: " + row.who + ": input file is output file\n");
      EXPECT_EQ(ReadWhole(k).size(), row.append ? old.size() : 0u);
    }
  }
  // -o FILE FILE replaces FILE at the end: still allowed.
  WriteWhole(k, "dkf");
  EXPECT_EQ(Convert({"-f", "keymap", "-t", "tis620", "-o", k, k}, "").status, 0);
  EXPECT_EQ(Hex(ReadWhole(k)), Hex("\xA1\xD2\xB4"));
}

// A regular file that changes while it is read, for every form and either reader (in
// order, and the parallel one for a large file): cut short, grown, rewritten in place at
// the same length, or another file put under its name; and a small file grown after its
// last read with its last change set back, which its length alone shows. The change is made when tisconv first looks where it is in the file,
// before its first read. The run fails and -o OUT stays as it was.
TEST(Program, InputThatChangesWhileReadIsAnError) {
  Folder folder;
  const std::string in = (folder / "in").string(), out = (folder / "out").string();
  std::string keys, tis;
  for (std::size_t i = 0; keys.size() < (2u << 20); ++i) keys += "dkfgqwer\r\n"[i % 10];
  for (std::size_t i = 0; tis.size() < (2u << 20); ++i) tis += "\xA1\xD2\xB4\xC1\xB9 \r\n"[i % 8];
  std::string utf8;
  for (const unsigned char c : tis) {
    if (c < 0x80) utf8 += static_cast<char>(c);
    else {
      const unsigned u = 0x0E00 + (c - 0xA0);
      utf8 += static_cast<char>(0xE0 | (u >> 12));
      utf8 += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  struct Form {
    const char* from;
    const char* to;
    const std::string* text;
  } forms[] = {{"keymap", "tis620", &keys}, {"tis620", "utf8", &tis}, {"utf8", "tis620", &utf8},
               {"keymap-mixed", "tis620", &keys}, {"auto", "utf8", &tis}};
  enum Change { Cut, Grown, Rewritten, Replaced, GrownUnseen };
  for (const Form& form : forms) {
    for (const bool large : {false, true}) {
      for (const Change change : {Cut, Grown, Rewritten, Replaced, GrownUnseen}) {
        if (large && change == GrownUnseen) continue;  // its blocks are read by other threads
        SCOPED_TRACE(std::string(form.from) + (large ? " large " : " small ") + std::to_string(change));
        const std::string text = large ? *form.text : form.text->substr(0, 3000);
        WriteWhole(in, text);
        // A day ago: the rewrite's own last change cannot fall on the same moment.
        const timespec dayAgo[2] = {{time(nullptr) - 86400, 0}, {time(nullptr) - 86400, 0}};
        utimensat(AT_FDCWD, in.c_str(), dayAgo, 0);
        WriteWhole(out, "old");
        bool changed = false, looked = false;
        const auto run = test_support::RunTraced(
            [&] {
              const int err = open((folder / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
              dup2(err, 2);
              // A leak check cannot run under a tracer (in a sanitizer build it would end the run).
              const char* asan = getenv("ASAN_OPTIONS");
              setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
              std::vector<std::string> all{TISCONV_PROGRAM, "-f", form.from, "-t", form.to, "-o", out, in};
              std::vector<char*> argv;
              for (auto& a : all) argv.push_back(a.data());
              argv.push_back(nullptr);
              execv(TISCONV_PROGRAM, argv.data());
              _exit(127);
            },
            [&](const test_support::SyscallStop& stop) {
              // (After tisconv looked where it is in the file: a sanitizer's runtime reads
              // files of its own before.)
              if (!stop.entering && stop.number == SYS_lseek && stop.args[2] == SEEK_CUR) looked = true;
              if (!changed && change == GrownUnseen && looked && !stop.entering &&
                  (stop.number == SYS_read || stop.number == SYS_pread64) && stop.result == 0) {
                changed = true;
                std::ofstream(in, std::ios::binary | std::ios::app) << std::string(4000, '\n');
                utimensat(AT_FDCWD, in.c_str(), dayAgo, 0);
              }
              if (changed || change == GrownUnseen || stop.entering || stop.number != SYS_lseek || stop.args[2] != SEEK_CUR)
                return false;
              changed = true;
              if (change == Cut) truncate(in.c_str(), static_cast<off_t>(text.size() / 2));
              if (change == Grown) std::ofstream(in, std::ios::binary | std::ios::app) << std::string(4000, '\n');
              if (change == Rewritten) {
                const int fd = open(in.c_str(), O_WRONLY | O_CLOEXEC);
                // Another first character of the same length.
                const std::string first = form.text == &utf8 ? "\xE0\xB8\x82" : " ";
                const ssize_t written = pwrite(fd, first.data(), first.size(), 0);
                (void)written;
                close(fd);
                // Within the same second as the last change: only the nanoseconds differ.
                const timespec sameSecond[2] = {dayAgo[0], {dayAgo[1].tv_sec, 1}};
                utimensat(AT_FDCWD, in.c_str(), sameSecond, 0);
              }
              if (change == Replaced) {
                WriteWhole(folder / "new", text);
                rename((folder / "new").c_str(), in.c_str());
              }
              return false;
            });
        if (!run) GTEST_SKIP() << "this machine does not let a process trace its child";
        EXPECT_TRUE(changed);
        EXPECT_TRUE(WIFEXITED(run->status) && WEXITSTATUS(run->status) == 2);
        EXPECT_NE(ReadWhole(folder / "err").find(in + ": the file changed while it was read"), std::string::npos)
            << ReadWhole(folder / "err");
        EXPECT_EQ(ReadWhole(out), "old");
      }
    }
  }
}

// --strict fails when any of several inputs had a code without counterpart, the first,
// a middle or the last; -o OUT is then left as it was.
TEST(Program, StrictLooksAtEveryInput) {
  Folder folder;
  WriteWhole(folder / "clean", "dkf");
  WriteWhole(folder / "lossy", "d\x80");
  const std::string out = (folder / "out").string();
  const std::vector<std::vector<std::string>> rows = {
      {"lossy", "clean"}, {"clean", "lossy", "clean"}, {"clean", "clean", "lossy"}, {"lossy", "lossy"}};
  for (const auto& row : rows) {
    std::vector<std::string> args = {"-f", "keymap", "-t", "tis620", "--strict", "-o", out};
    std::string names;
    for (const auto& name : row) {
      args.push_back((folder / name).string());
      names += name + " ";
    }
    SCOPED_TRACE(names);
    WriteWhole(out, "old");
    const Result r = Convert(args, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ReadWhole(out), "old");
    EXPECT_NE(r.err.find(out + ": left as it was, as codes had no counterpart (--strict)"), std::string::npos);
  }
  WriteWhole(out, "old");
  EXPECT_EQ(Convert({"-f", "keymap", "-t", "tis620", "--strict", "-o", out, (folder / "clean").string(),
                     (folder / "clean").string()}, "").status, 0);
  EXPECT_EQ(Hex(ReadWhole(out)), Hex("\xA1\xD2\xB4\xA1\xD2\xB4"));
}

TEST(Program, FailedRunsLeaveNoOutputAndTheTargetAsItWas) {
  Folder folder;
  WriteWhole(folder / "good", "d");
  WriteWhole(folder / "bad", "\xE0\xB8\x81\xFF");
  WriteWhole(folder / "out", "old");
  mkdir((folder / "sub").c_str(), 0755);
  const std::string out = (folder / "out").string(), missing = (folder / "missing").string();
  struct Row {
    std::vector<std::string> args;
    int status;
    std::string stderr;
  } rows[] = {
      {{"-f", "keymap", "-t", "tis620", "-o", out, (folder / "good").string(), missing}, 2,
       "tisconv: " + missing + ": cannot open: No such file or directory\n"},
      {{"-f", "utf8", "-t", "tis620", "-o", out, (folder / "good").string(), (folder / "bad").string()}, 2,
       "tisconv: " + (folder / "bad").string() + ": invalid UTF-8 at byte offset 3\n"},
      {{"-f", "keymap", "-t", "tis620", "-o", out, "--strict", (folder / "bad").string()}, 1,
       "tisconv: " + (folder / "bad").string() + ": " + ReplacedMessage(4, 0) + "\ntisconv: " + out +
           ": left as it was, as codes had no counterpart (--strict)\n"},
      {{"-f", "keymap", "-t", "tis620", "-o", (folder / "sub").string(), (folder / "good").string()}, 2,
       "tisconv: " + (folder / "sub").string() + ": cannot write: Is a directory\n"},
      {{"-f", "keymap", "-t", "tis620", "-o", (folder / "none" / "out").string(), (folder / "good").string()}, 2,
       "tisconv: " + (folder / "none" / "out").string() + ": cannot create a file in " + (folder / "none").string() +
           ": No such file or directory\n"},
      {{"-f", "keymap", "-t", "tis620", (folder / "sub").string()}, 2,
       "tisconv: " + (folder / "sub").string() + ": read error: Is a directory\n"},
  };
  for (const Row& row : rows) {
    const Result r = Convert(row.args, "");
    EXPECT_EQ(r.status, row.status) << row.stderr;
    EXPECT_EQ(r.err, row.stderr);
    EXPECT_EQ(ReadWhole(folder / "out"), "old");
    EXPECT_EQ(FolderContents(folder.path()), (std::vector<std::string>{"bad", "good", "out", "sub"}));
    EXPECT_TRUE(fs::is_empty(folder / "sub"));
  }
  // No target yet: a failed run creates none.
  EXPECT_EQ(Convert({"-f", "keymap", "-t", "tis620", "-o", (folder / "new").string(), missing}, "").status, 2);
  EXPECT_FALSE(fs::exists(folder / "new"));
}

TEST(Program, OutputWritesThroughLinksAndIntoDevices) {
  Folder folder;
  WriteWhole(folder / "real", "old");
  chmod((folder / "real").c_str(), 0640);
  fs::create_symlink("real", folder / "link");
  const Result r = Convert({"-f", "keymap", "-t", "tis620", "-o", (folder / "link").string()}, "d");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(folder / "link")) << "the link was replaced by a file";
  EXPECT_EQ(Hex(ReadWhole(folder / "real")), Hex("\xA1"));
  EXPECT_EQ(fs::status(folder / "real").permissions(), fs::perms(0640));
  EXPECT_EQ(FolderContents(folder.path()), (std::vector<std::string>{"link", "real"}));

  // A device is written, never replaced, and no temporary file is left beside it.
  const auto in_dev = [] {
    std::vector<std::string> names;
    for (const auto& name : FolderContents("/dev"))
      if (name.rfind(".tisconv-", 0) == 0) names.push_back(name);
    return names;
  };
  const std::vector<std::string> before = in_dev();
  const Result null = Convert({"-f", "keymap", "-t", "tis620", "-o", "/dev/null"}, "d");
  EXPECT_EQ(null.status, 0) << null.err;
  EXPECT_EQ(null.err, "");
  EXPECT_TRUE(fs::is_character_file("/dev/null")) << "/dev/null is no longer a device";
  EXPECT_EQ(in_dev(), before);
  const Result full = Convert({"-f", "keymap", "-t", "tis620", "-o", "/dev/full"}, "d");
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.err, "tisconv: /dev/full: write error: No space left on device\n");
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST(Program, OutputPastTheFileSizeLimitFailsWithAMessage) {
  Folder folder;
  WriteWhole(folder / "out", "old");
  rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  small.rlim_cur = 4096;  // the child inherits it; this process writes nothing meanwhile
  setrlimit(RLIMIT_FSIZE, &small);
  const Result r = Convert({"-f", "tis620", "-t", "utf8", "-o", (folder / "out").string()},
                           std::string(1 << 20, '\xA1'));
  setrlimit(RLIMIT_FSIZE, &old_limit);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "tisconv: " + (folder / "out").string() + ": write error: File too large\n");
  EXPECT_EQ(ReadWhole(folder / "out"), "old");
  EXPECT_EQ(FolderContents(folder.path()), std::vector<std::string>{"out"});
}

TEST(Program, WriteErrorOnStandardOutputFails) {
  Child child;
  child.args = {"-f", "tis620", "-t", "utf8"};
  child.feed = Once(std::string(1 << 20, '\xA1'));
  child.stdout_path = "/dev/full";
  const Result r = child();
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "tisconv: (standard output): write error: No space left on device\n");
}

TEST(Program, InterruptedRunLeavesTheTargetAsItWasAndNoTemporaryFile) {
  Folder folder;
  WriteWhole(folder / "out", "old");
  // Standard input stays open until the run holds the file of the new content (an
  // unnamed one in the folder, as its descriptor shows); then the run is ended by a
  // signal, as an interrupted run is.
  bool seen = false;
  Child child;
  child.args = {"-f", "keymap", "-t", "tis620", "-o", (folder / "out").string()};
  child.feed = Once("d");
  child.on_start = [&](pid_t pid) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    const std::string unnamed = (folder / "#").string();
    for (int i = 0; i < 500 && !seen; ++i) {
      std::error_code ec;
      for (const auto& fd : fs::directory_iterator(fds, ec))
        if (fs::read_symlink(fd.path(), ec).string().rfind(unnamed, 0) == 0) seen = true;
      if (!seen) usleep(10000);
    }
    kill(pid, SIGTERM);
  };
  const Result r = child();
  EXPECT_TRUE(seen) << "no file for the new content was opened";
  EXPECT_EQ(r.status, 128 + SIGTERM);
  EXPECT_EQ(ReadWhole(folder / "out"), "old");
  EXPECT_EQ(FolderContents(folder.path()), std::vector<std::string>{"out"});
}

}  // namespace

namespace {

// --newline makes every line end, CR LF, a lone CR or a lone LF, the one asked for, also
// where a CR LF falls across two of the program's reading blocks; without it, line ends
// stay as they came.
TEST(Program, NewlineMakesEveryLineEndOneKind) {
  const std::string mixed = "\xA1\r\n\xA2\n\xA3\r\xA4\r\r\n\xA5\r";  // ก CR LF ข LF ฃ CR ค CR CR LF ฅ CR
  const struct {
    std::vector<std::string> option;
    std::string expected;
  } rows[] = {
      {{}, "ก\r\nข\nฃ\rค\r\r\nฅ\r"},
      {{"--newline=lf"}, "ก\nข\nฃ\nค\n\nฅ\n"},
      {{"--newline", "crlf"}, "ก\r\nข\r\nฃ\r\nค\r\n\r\nฅ\r\n"},
  };
  for (const auto& row : rows) {
    std::vector<std::string> args{"-f", "tis620", "-t", "utf8"};
    args.insert(args.end(), row.option.begin(), row.option.end());
    const Result r = Convert(args, mixed);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Hex(r.out), Hex(row.expected));
  }
  Folder folder;
  std::string big(256 * 1024 - 1, 'a');
  big += "\r\nb";
  WriteWhole(folder / "big", big);
  const Result r = Convert({"-f", "tis620", "-t", "utf8", "--newline=lf", (folder / "big").string()}, "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string(256 * 1024 - 1, 'a') + "\nb");
  EXPECT_EQ(Convert({"-f", "tis620", "-t", "utf8", "--newline=cr"}, "").status, 2);
}

}  // namespace
