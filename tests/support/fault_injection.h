// SPDX-License-Identifier: MIT
// Failing chosen C library calls, and a log of the calls that write, flush and name
// files, for the test executables that link support/fault_injection.cpp.
#pragma once

#include <sys/types.h>

#include <vector>

namespace test_support::faults {

enum class Call { Linkat, Renameat, Fsync, Fallocate, Write, Pwrite, Ftruncate, Fchmod };

// The `nth` call of `call` from now fails with `error` (and does nothing); up to four
// such faults at once. The other calls, and every call once Disarm runs, reach the
// system.
void Arm(Call call, int error, int nth = 1);
void Disarm();

// Runs `hook` when an armed call fails, before it returns: something else that happens
// at that moment. Only system calls belong in it (it may run in a vfork child).
// Disarm removes it.
void WhenFailing(void (*hook)());

// Makes every unnamed file (O_TMPFILE) fail to open, as on a file system without them
// (through open and openat).
void WithoutUnnamedFiles(bool without);

// One call made while the log ran: the file it touched (for linkat and renameat, the
// new name as found afterwards) and what it returned.
struct Event {
  Call call;
  dev_t dev = 0;
  ino_t ino = 0;
  mode_t kind = 0;  // S_IFREG, S_IFDIR, ... (0: not found)
  char name[64] = {};
  long result = 0;
};
void StartLog();
std::vector<Event> StopLog();
const char* Name(Call call);

}  // namespace test_support::faults
