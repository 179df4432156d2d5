#pragma once
// The engine's log: lines with a severity, delivered to listeners and (optionally) to standard error.
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogSeverity { Info = 0, Warning = 1, Error = 2 };

/// One line the log received.
struct LogLine {
  LogSeverity severity;
  std::string text;
};

/// Process-wide log. Thread-safe: the timer thread and asset workers may write.
class Log {
 public:
  using Listener = std::function<void(const LogLine&)>;

  static void Write(LogSeverity severity, std::string_view text);
  static void Info(std::string_view text) { Write(LogSeverity::Info, text); }
  static void Warning(std::string_view text) { Write(LogSeverity::Warning, text); }
  static void Error(std::string_view text) { Write(LogSeverity::Error, text); }

  /// Adds a listener; returns a handle for RemoveListener. Listeners run on the writing thread.
  static int AddListener(Listener listener);
  static void RemoveListener(int handle);

  /// Whether lines are also printed to standard error (on by default).
  static void SetStderrEnabled(bool enabled);
};

/// Collects the lines written while it lives: every one, or the last keepLast of them and a count
/// of those before; the tests' and the driver's window on the log.
class LogCapture {
 public:
  static constexpr size_t kEveryLine = static_cast<size_t>(-1);
  explicit LogCapture(size_t keepLast = kEveryLine);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// A copy of the lines so far.
  std::vector<LogLine> Lines() const;
  /// Returns the lines so far and forgets them; *dropped (when given) gets how many lines came
  /// before them that the bound left out.
  std::vector<LogLine> Take(size_t* dropped = nullptr);
  /// Whether some line of that severity contains the text.
  bool Contains(std::string_view text, LogSeverity severity) const;
  /// Whether some line contains the text, at any severity.
  bool Contains(std::string_view text) const;
  /// Number of lines that contain the text.
  int Count(std::string_view text) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::deque<LogLine> lines_;
  size_t keepLast_;
  size_t dropped_ = 0;
  int handle_;
};

std::string_view SeverityName(LogSeverity severity);

}  // namespace engine
