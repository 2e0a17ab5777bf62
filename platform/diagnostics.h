// SPDX-License-Identifier: MIT
// The diagnostics of a program on its standard error: one line per report.
#pragma once

#include <string>
#include <utility>

#include "platform/desktop.h"

namespace platform {

class StandardError : public Diagnostics {
 public:
  explicit StandardError(std::string program) : program_(std::move(program)) {}
  // Writes "<program>: <text>" and a line feed in one write. A standard error that
  // cannot take it (closed, a pipe nobody reads, a full disk) loses the line, and
  // nothing else happens: no signal ends the program.
  void Report(const std::string& text) override;

 private:
  std::string program_;
};

}  // namespace platform
