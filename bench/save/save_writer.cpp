// SPDX-License-Identifier: MIT
// Saves through the editor's own WriteFile, again and again, for the kill loop: the
// document alternates between two texts (A on the first save, B on the second, ...).
//   usage: bench_save_writer PATH [SAVES]   (no SAVES: until killed)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/startup.h"
#include "support/fake_desktop.h"
#include "files/file_io.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_save_writer PATH [SAVES]\n");
    return 2;
  }
  const std::string path = argv[1];
  const long saves = argc > 2 ? std::atol(argv[2]) : -1;
  // Two keymapped Thai texts of different lengths, so that a mixture shows.
  std::string a, b;
  for (int i = 0; i < 20000; ++i) a += "dkfgqwer"[i % 8];
  for (int i = 0; i < 12000; ++i) b += (i % 60 == 59) ? '\r' : "rewqgfkd"[i % 8];
  test_support::fake::Desktop desktop;
  tis::OnStartUp(desktop.editor, "");
  for (long i = 0; saves < 0 || i < saves; ++i) {
    desktop.textArea.SetText(i % 2 == 0 ? a : b);
    if (tis::WriteFile(desktop.editor, path)) {
      std::fprintf(stderr, "bench_save_writer: the save failed\n");
      return 1;
    }
  }
  return 0;
}
