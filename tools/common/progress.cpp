#include "tools/common/progress.h"

#include <unistd.h>

#include <iostream>

namespace NoltTools {

namespace {
// Back to the start of the line and erase it.
constexpr const char* kClearLine = "\r\033[K";
}  // namespace

Progress::Progress(std::string tool) : tool_(std::move(tool)), terminal_(isatty(STDERR_FILENO) != 0) {}

Progress::~Progress() {
  if (shown_) std::cerr << kClearLine << std::flush;
}

void Progress::Show(const std::string& status) {
  if (!terminal_ || (status.empty() && !shown_)) return;
  std::cerr << kClearLine;
  if (!status.empty()) std::cerr << tool_ << ": " << status;
  std::cerr << std::flush;
  shown_ = !status.empty();
}

}  // namespace NoltTools
