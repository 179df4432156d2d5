#pragma once
// The framework's static log: three levels, two interchangeable sinks (the engine's log or the
// process console), and a write-once switch that closes it for the rest of the run.
// Its state (open switch, sink) belongs to the live engine runtime, so each runtime starts with
// the log open and without a sink; outside any runtime it is the process's fallback state (see
// framework/util/singleton.h). Main thread only; it takes no lock.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace NoltFramework::Util {

/// The level numbers handed to the sink.
enum class LogLevel : int32_t { Info = 0, Warn = 1, Error = 2 };

/// Which sink `InitLog` installs.
enum class LogType : int32_t { Engine = 0, Console = 1 };

class NoltLog {
 public:
  /// A sink: receives the finished line and its level number.
  using LogCallback = std::function<void(const std::string& message, int32_t level)>;

  /// Console → the console sink; any other value → the engine sink.
  static void InitLog(LogType lt);
  /// Installs the engine sink, leaving the open state as it is.
  static void InitEngine();
  /// Installs the console sink (cannot reopen a closed log).
  static void InitConsole();
  /// false closes the log for good (true never reopens it); a non-empty callback becomes the sink.
  static void SetLog(bool log, LogCallback callback);

  /// Writes the message at level 0 (info).
  static void Log(std::string_view message);
  /// Log with a C string; null writes the line with an empty message.
  static void Log(const char* message);
  /// Writes the message at level 1 (warning).
  static void LogWarn(std::string_view message);
  /// LogWarn with a C string; null writes the line with an empty message.
  static void LogWarn(const char* message);
  /// Writes the message at level 2 (error).
  static void LogError(std::string_view message);
  /// LogError with a C string; null writes the line with an empty message.
  static void LogError(const char* message);

  /// The engine sink: level 0/1/2 → engine log at info/warning/error severity with the prefix
  /// "Info: "/"Warn: "/"Error: "; any other level writes nothing.
  static void EngineSink(const std::string& message, int32_t level);
  /// The console sink: a banner line, then the prefixed message, on standard output.
  static void ConsoleSink(const std::string& message, int32_t level);

  /// Whether lines are still written.
  static bool IsOpen();

 private:
  static void Write(std::string_view message, int32_t level);
};

}  // namespace NoltFramework::Util
