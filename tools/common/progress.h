#pragma once
// The status line of a long tool run: one line on standard error, rewritten in place as the run
// goes on and cleared at its end, so it never mixes with the report. Only on a terminal: piped or
// redirected, the tools stay quiet.
#include <string>

namespace NoltTools {

class Progress {
 public:
  /// A status line headed by the tool's name; shown only when standard error is a terminal.
  explicit Progress(std::string tool);
  /// Clears the line.
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  /// Replaces the status shown; an empty status clears the line (before a report line prints).
  void Show(const std::string& status);

 private:
  std::string tool_;
  bool shown_ = false;
  bool terminal_ = false;
};

}  // namespace NoltTools
