// SPDX-License-Identifier: MIT
// tisconv: converts Thai text between keymapped codes, TIS-620 and UTF-8, for files of
// any size. See kHelp for what it does and the exit statuses.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <getopt.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/file_replacement.h"
#include "tisconv/converter.h"
#include "tisconv/mixed_input.h"
#include "tisconv/newline.h"
#include "tisconv/output.h"
#include "tisconv/pipeline.h"

namespace {

using tisconv::ErrorText;
using tisconv::Failure;
using tisconv::Form;
using tisconv::Newline;
using tisconv::Output;
using tisconv::ReadAs;

// These are the statuses that kHelp spells out as plain digits, so a change here needs the same
// change in that text.
constexpr int kSuccess = 0;
constexpr int kReplacedStrict = 1;
constexpr int kError = 2;

// A read at a time: large enough that handing a block to a worker thread costs little
// per byte.
constexpr std::size_t kBlockSize = 1024 * 1024;
// A regular file is read by several threads at once, each its own blocks of this size:
// small enough that a block and its output stay in the reading core's cache.
constexpr std::size_t kBlockAtSize = 128 * 1024;

constexpr char kHelp[] =
    "Usage: tisconv -f FROM -t TO [-o OUT] [--strict] [--newline=NL] [--explain] [FILE...]\n"
    "       tisconv -l\n"
    "Converts Thai text between three forms, code by code:\n"
    "  keymap           keymapped codes: Thai at the ASCII codes 32..126 of the keys\n"
    "                   that carry it\n"
    "  TIS-620, TIS620  TIS-620: ASCII, and Thai at 0xA1..0xDA and 0xDF..0xFB\n"
    "  UTF-8, UTF8      UTF-8: ASCII as itself, Thai at U+0E01..U+0E3A and U+0E3F..U+0E5B\n"
    "FROM and TO name a form in any letter case (tis620 is TIS620).\n"
    "Reads each FILE in turn, and standard input for - or when there is no FILE;\n"
    "writes the converted texts one after the other to standard output, or to OUT\n"
    "(-o - is standard output).\n"
    "Two more forms can be read (-f), to tis620 or utf8:\n"
    "  keymap-mixed     keymapped Thai inside text that also holds real ASCII (English\n"
    "                   words, numbers, URLs): the runs read as Thai are converted,\n"
    "                   the others copied; 127..255 have no counterpart\n"
    "  auto             utf8, tis620, keymap or keymap-mixed, as found in the first\n"
    "                   64 KiB of each input; the finding and its evidence go to\n"
    "                   standard error; 7-bit text is read line by line as\n"
    "                   keymap-mixed; later input that contradicts the finding\n"
    "                   stops the run (an input already in the form TO is copied)\n"
    "\n"
    "  -f, --from=FROM   the form of the input\n"
    "  -t, --to=TO       the form of the output (not FROM)\n"
    "  -o, --output=OUT  write to OUT, replacing it only when the whole run succeeds;\n"
    "                    a failed run leaves OUT as it was (a symbolic link is\n"
    "                    followed; a device or FIFO is written as the run goes);\n"
    "                    OUT is flushed to the disk before it replaces the old\n"
    "                    file, so that a crash cannot leave it half-written: that\n"
    "                    adds the time the disk takes to store it (milliseconds\n"
    "                    for a small file, more than the conversion for a large one);\n"
    "                    the new file keeps the old one's owner, group, mode (set-ID\n"
    "                    bits included) and extended attributes; in a sticky folder\n"
    "                    that anyone may write (/tmp), a file or FIFO that neither\n"
    "                    the folder's owner nor you own is refused\n"
    "      --strict      fail (status 1) when a code had no counterpart; OUT is then\n"
    "                    left as it was\n"
    "      --explain     with keymap-mixed or auto: write each line's runs, and why\n"
    "                    each was read as Thai or as ASCII, to standard error\n"
    "      --newline=NL  write every line end (CR LF, a lone CR, a lone LF) as CR LF\n"
    "                    (crlf: Windows, and the editor's Enter) or LF (lf: Linux);\n"
    "                    without it, line ends stay as they are\n"
    "  -l, --list        list the names of the forms, one form a line\n"
    "      --help        show this help\n"
    "      --version     show the version\n"
    "\n"
    "Each code gives one code or character, in the same order:\n"
    "  keymap -> tis620  control codes 0..31 pass; 32..126 are looked up in the\n"
    "                    keymap table; 127..255 have no counterpart\n"
    "  tis620 -> keymap  codes 0..32 pass; 33..255 are looked up in the keymap table;\n"
    "                    ASCII letters, digits and most signs, 0x80..0xA0, the unassigned\n"
    "                    codes and 0xFA (ANGKHANKHU) have no counterpart\n"
    "  tis620 -> utf8    0x80..0xA0, 0xDB..0xDE and 0xFC..0xFF have no counterpart\n"
    "  utf8 -> tis620    every character outside ASCII and the Thai characters above\n"
    "                    has no counterpart\n"
    "  keymap <-> utf8   goes through tis620, with the rules of both steps\n"
    "A code or character without counterpart becomes one space. For each input that\n"
    "had some, a warning tells how many there were and the byte offset (from 0) of the\n"
    "first. Unlike the editor, a text without any Thai character is still converted\n"
    "(with a warning when converting to keymap), never emptied. Input that is not\n"
    "well-formed UTF-8 is an error at the byte offset of the bad sequence.\n"
    "An input that is the file standard output goes into is refused before anything\n"
    "is read (-o FILE FILE is fine: FILE is replaced at the end). A file that changes\n"
    "while it is read (its length, its last change, or the file its name leads to) is\n"
    "an error, and OUT is left as it was.\n"
    "\n"
    "Exit status: 0 on success; 1 when --strict was given and a code had no\n"
    "counterpart; 2 on a usage error, a file that cannot be read or written, an input\n"
    "that is the output or that changed while read, or invalid UTF-8 (the run stops\n"
    "at the first such error).\n";

// Goes to standard error because standard output may be carrying the converted text.
void Message(const std::string& text) { std::fprintf(stderr, "tisconv: %s\n", text.c_str()); }

// Returns the status so that main can report and leave in one statement. Its calls all come before
// Output is built, so a wrong command line leaves OUT untouched.
int UsageError(const std::string& text) {
  Message(text + " (see tisconv --help)");
  return kError;
}

// The file a descriptor or a name leads to, when it is a regular file.
std::optional<struct stat> RegularFileOf(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return st;
}
std::optional<struct stat> RegularFileOf(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return st;
}
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

Failure InputIsOutput(const std::string& name) { return Failure(name + ": input file is output file"); }

// Converts the input `path` ("-": standard input) onto `output`. Returns whether some
// code had no counterpart. Throws Failure.
// `written_as_read`: the regular file that the output goes into while the inputs are
// still read (standard output), which no input may be: it would read its own output.
// A regular file that changes while it is read (its length, its last change, or the
// file its name leads to) is an error: the output would be neither the old text nor
// the new.
// `read_as`: Plain converts from the pipeline's form; Mixed and Detect read as
// keymap-mixed, or as the form found in the input, with `explain` for --explain.
bool ConvertInput(const std::string& path, ReadAs read_as, Form to, Newline newline, bool explain, Output& output,
                  std::optional<tisconv::Pipeline>& pipeline, bool stdin_closed,
                  const std::optional<struct stat>& written_as_read) {
  const bool is_stdin = path == "-";
  const std::string name = is_stdin ? "(standard input)" : path;
  // A standard input that was closed is /dev/null by now, which would read as empty.
  if (is_stdin && stdin_closed) throw Failure(ErrorText(name, "read error", EBADF));
  const int fd = is_stdin ? 0 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failure(ErrorText(name, "cannot open", errno));
  struct Closer {
    int fd;
    ~Closer() {
      if (fd > 0) close(fd);
    }
  } closer{fd};
  const std::optional<struct stat> before = RegularFileOf(fd);
  if (before && written_as_read && SameFile(*before, *written_as_read)) throw InputIsOutput(name);
  const off_t from = before ? lseek(fd, 0, SEEK_CUR) : -1;

  tisconv::LineEndWriter writer(output, newline);
  const auto read_error = [&](int error) { return Failure(ErrorText(name, "read error", error)); };
  std::uint64_t taken = 0;  // bytes read in order
  const tisconv::Pipeline::Read read_input = [&](std::uint8_t* data, std::size_t n) -> std::size_t {
    for (;;) {
      const ssize_t got = read(fd, data, n);
      if (got >= 0) {
        taken += static_cast<std::uint64_t>(got);
        return static_cast<std::size_t>(got);
      }
      if (errno != EINTR) throw read_error(errno);
    }
  };
  // (Not asked after invalid UTF-8, where reading stops short of the end.)
  const auto changed = [&](std::uint64_t length) {
    if (!before || from < 0) return false;
    const std::optional<struct stat> after = RegularFileOf(fd);
    if (!after) return true;
    // A file of a system file system (/proc, /sys) says it is empty and still holds text.
    const bool sized = before->st_size > 0 || after->st_size > 0;
    if (after->st_size != before->st_size || after->st_mtim.tv_sec != before->st_mtim.tv_sec ||
        after->st_mtim.tv_nsec != before->st_mtim.tv_nsec ||
        (sized && length != static_cast<std::uint64_t>(before->st_size - from)))
      return true;
    if (is_stdin) return false;
    const std::optional<struct stat> named = RegularFileOf(path);
    return !named || !SameFile(*named, *before);
  };
  const Failure changed_error(name + ": the file changed while it was read");
  const tisconv::Pipeline::Write write = [&](const std::uint8_t* data, std::size_t n) { writer.Write(data, n); };
  tisconv::StreamResult result;
  if (read_as != ReadAs::Plain) {
    // -f auto reads a regular file at offsets: it looks past its sample when that is 7-bit
    // text, and converts a code-by-code form by the parallel reader.
    struct stat status;
    const off_t start = read_as == ReadAs::Detect && fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
                            ? lseek(fd, 0, SEEK_CUR) : -1;
    const unsigned workers_at = tisconv::Pipeline::WorkersAt();
    const tisconv::FileAccess file{
        [&](std::uint8_t* data, std::size_t n, std::uint64_t offset) -> std::size_t {
          std::size_t done = 0;  // fewer than n only at the end
          while (done < n) {
            const ssize_t got = pread(fd, data + done, n - done, start + static_cast<off_t>(offset + done));
            if (got == 0) break;
            if (got > 0) done += static_cast<std::size_t>(got);
            else if (errno != EINTR) throw read_error(errno);
          }
          return done;
        },
        kBlockAtSize, workers_at,
        start >= 0 && workers_at > 0 && status.st_size - start >= static_cast<off_t>(4 * kBlockAtSize)};
    result = tisconv::ConvertMixedOrDetected(name, read_as == ReadAs::Detect, to, explain, kBlockSize, read_input, write,
                                             start >= 0 ? &file : nullptr);
    if (start >= 0) {
      lseek(fd, start + static_cast<off_t>(result.length), SEEK_SET);
      if (result.changed || (!result.invalid && changed(result.length))) throw changed_error;
    } else if (!result.invalid && changed(taken)) {
      throw changed_error;
    }
  } else {
    // A regular file of a few blocks or more is read at offsets, on several threads; the
    // file offset is left where reading it in order would have left it.
    struct stat status;
    const unsigned workers_at = tisconv::Pipeline::WorkersAt();
    const off_t start = workers_at > 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
                            ? lseek(fd, 0, SEEK_CUR) : -1;
    if (start >= 0 && status.st_size - start >= static_cast<off_t>(4 * kBlockAtSize)) {
      result = pipeline->RunAt(
          [&](std::uint8_t* data, std::size_t n, std::uint64_t offset) -> std::size_t {
            for (;;) {
              const ssize_t got = pread(fd, data, n, start + static_cast<off_t>(offset));
              if (got >= 0) return static_cast<std::size_t>(got);
              if (errno != EINTR) throw read_error(errno);
            }
          },
          write, kBlockAtSize, workers_at);
      lseek(fd, start + static_cast<off_t>(result.length), SEEK_SET);
      if (result.changed || (!result.invalid && changed(result.length))) throw changed_error;
    } else {
      result = pipeline->Run(read_input, write);
      if (!result.invalid && changed(taken)) throw changed_error;
    }
  }
  if (result.invalid)
    throw Failure(name + ": invalid UTF-8 at byte offset " + std::to_string(result.invalid_offset));
  writer.Finish();

  const auto& replaced = result.replaced;
  if (replaced.count > 0)
    Message(name + ": " + std::to_string(replaced.count) +
            (replaced.count == 1 ? " code without counterpart became a space"
                                 : " codes without counterpart became spaces") +
            " (the first at byte offset " + std::to_string(replaced.first) + ")");
  if (to == Form::Keymap && result.length > 0 && !result.thai_seen)
    Message(name + ": no Thai character in the input");
  return replaced.count > 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened: no file of this run may take the place of a standard
  // stream (and be read as input, or receive the messages).
  const unsigned closed = platform::EnsureStandardDescriptors();
  std::string from_name, to_name, output_path;
  bool strict = false, explain = false;
  Newline newline = Newline::Keep;
  // What getopt_long gives for the long options that have no letter.
  constexpr int kStrict = 256, kHelpOption = 257, kVersion = 258, kNewline = 259, kExplain = 260;
  static const option long_options[] = {
      {"from", required_argument, nullptr, 'f'},   {"to", required_argument, nullptr, 't'},
      {"output", required_argument, nullptr, 'o'}, {"strict", no_argument, nullptr, kStrict},
      {"help", no_argument, nullptr, kHelpOption}, {"version", no_argument, nullptr, kVersion},
      {"newline", required_argument, nullptr, kNewline}, {"list", no_argument, nullptr, 'l'},
      {"explain", no_argument, nullptr, kExplain},
      {nullptr, 0, nullptr, 0}};
  opterr = 0;
  for (;;) {
    const int option = getopt_long(argc, argv, ":f:t:o:l", long_options, nullptr);
    if (option == -1) break;
    switch (option) {
      case 'f': from_name = optarg; break;
      case 't': to_name = optarg; break;
      case 'o': output_path = optarg; break;
      case kStrict: strict = true; break;
      case kExplain: explain = true; break;
      case kNewline:
        if (const auto parsed = tisconv::ParseNewline(optarg)) {
          newline = *parsed;
          break;
        }
        return UsageError(std::string("unknown line end '") + optarg + "': use crlf or lf");
      case kHelpOption: std::fputs(kHelp, stdout); return kSuccess;
      case 'l': std::fputs((tisconv::FormNameList() + tisconv::ReadOnlyFormNameList()).c_str(), stdout); return kSuccess;
      case kVersion: std::printf("tisconv (TisPad) %s\n", TISPAD_VERSION); return kSuccess;
      case ':': return UsageError(std::string("option '") + argv[optind - 1] + "' needs a value");
      default:
        return UsageError(optopt ? std::string("unknown option '-") + static_cast<char>(optopt) + "'"
                                 : std::string("unknown option '") + argv[optind - 1] + "'");
    }
  }
  if (from_name.empty() || to_name.empty()) return UsageError("both -f FROM and -t TO are needed");
  // keymap-mixed and auto are read, never written.
  const ReadAs read_as = tisconv::ParseReadOnlyForm(from_name).value_or(ReadAs::Plain);
  const auto from = read_as != ReadAs::Plain ? std::optional<Form>(Form::Keymap) : tisconv::ParseForm(from_name);
  if (!from) return UsageError("unknown form '" + from_name + "': use keymap, tis620, utf8, keymap-mixed or auto");
  const auto to = tisconv::ParseForm(to_name);
  if (!to) {
    if (tisconv::ParseReadOnlyForm(to_name)) return UsageError("'" + to_name + "' is a form that is read, not written");
    return UsageError("unknown form '" + to_name + "': use keymap, tis620 or utf8");
  }
  if (*from == *to && read_as == ReadAs::Plain) return UsageError("-f and -t name the same form '" + from_name + "'");
  if (read_as == ReadAs::Mixed && *to == Form::Keymap) return UsageError("keymap-mixed converts to tis620 or utf8");
  if (explain && read_as == ReadAs::Plain) return UsageError("--explain goes with -f keymap-mixed or -f auto");

  std::vector<std::string> inputs(argv + optind, argv + argc);
  if (inputs.empty()) inputs.push_back("-");

  // A write past the file-size limit fails with a message (EFBIG) instead of ending
  // the run by a signal.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    Output output(output_path, closed & 2u);
    // Before anything is read: an input that is the file standard output goes into
    // would be read as it grows (a file replaced at the end, -o FILE FILE, is fine).
    std::optional<struct stat> written_as_read;
    if (!output.replacesFile() && !(closed & 2u)) written_as_read = RegularFileOf(output.descriptor());
    if (written_as_read)
      for (const auto& input : inputs) {
        const auto file = input == "-" ? (closed & 1u ? std::nullopt : RegularFileOf(0)) : RegularFileOf(input);
        if (file && SameFile(*file, *written_as_read))
          throw InputIsOutput(input == "-" ? "(standard input)" : input);
      }
    std::optional<tisconv::Pipeline> pipeline;  // for the forms read code by code
    if (read_as == ReadAs::Plain) pipeline.emplace(*from, *to, kBlockSize, tisconv::Pipeline::Workers());
    bool replaced = false;
    for (const auto& input : inputs)
      replaced |= ConvertInput(input, read_as, *to, newline, explain, output, pipeline, closed & 1u, written_as_read);
    if (strict && replaced) {
      if (output.replacesFile()) {
        output.Discard();
        Message(output.name() + ": left as it was, as codes had no counterpart (--strict)");
      }
      return kReplacedStrict;
    }
    output.Commit();
  } catch (const Failure& failure) {
    Message(failure.what());
    return kError;
  } catch (const std::bad_alloc&) {
    Message("out of memory");
    return kError;
  }
  return kSuccess;
}
