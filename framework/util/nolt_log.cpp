/*
 * Stamps each message with the current date and time and passes it, with a level number, to one
 * installed callback. The Log, LogWarn and LogError overloads all meet in Write, which reads the
 * switch and the sink from the runtime's LogState at every call. The Init methods pick a sink and
 * go through SetLog, the one place that changes that state. Until a sink is installed, lines go to
 * the engine's error log with a note appended.
 */
#include "framework/util/nolt_log.h"

#include <iostream>

#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "framework/util/date_util.h"

namespace NoltFramework::Util {
namespace {

/// The log's state in the runtime: open, no sink, until boot or a tool sets it.
struct LogState {
  bool isOpenLog = true;
  NoltLog::LogCallback logCB;
};

LogState& State() { return engine::Runtime::CurrentSlots().GetOrCreate<LogState>(); }

// Each sink is one callback object, made once and handed out again on every init.
const NoltLog::LogCallback& EngineSinkCallback() {
  static const NoltLog::LogCallback sink = &NoltLog::EngineSink;
  return sink;
}

const NoltLog::LogCallback& ConsoleSinkCallback() {
  static const NoltLog::LogCallback sink = &NoltLog::ConsoleSink;
  return sink;
}

// A string_view built from a null pointer is undefined behaviour, so null becomes an empty view
// first.
std::string_view OrEmpty(const char* message) { return message ? std::string_view(message) : std::string_view(); }

}  // namespace

void NoltLog::InitLog(LogType lt) {
  if (lt == LogType::Console) {
    InitConsole();
  } else {
    InitEngine();
  }
}

// Passing the current switch back makes SetLog leave it alone: open stays open, closed stays
// closed.
void NoltLog::InitEngine() { SetLog(State().isOpenLog, EngineSinkCallback()); }

void NoltLog::InitConsole() { SetLog(true, ConsoleSinkCallback()); }

void NoltLog::SetLog(bool log, LogCallback callback) {
  LogState& state = State();
  // Only the closing direction is acted on, so the true from InitConsole changes nothing.
  if (!log) state.isOpenLog = false;
  if (callback) state.logCB = std::move(callback);
}

bool NoltLog::IsOpen() { return State().isOpenLog; }

void NoltLog::Log(std::string_view message) { Write(message, static_cast<int32_t>(LogLevel::Info)); }
void NoltLog::Log(const char* message) { Log(OrEmpty(message)); }
void NoltLog::LogWarn(std::string_view message) { Write(message, static_cast<int32_t>(LogLevel::Warn)); }
void NoltLog::LogWarn(const char* message) { LogWarn(OrEmpty(message)); }
void NoltLog::LogError(std::string_view message) { Write(message, static_cast<int32_t>(LogLevel::Error)); }
void NoltLog::LogError(const char* message) { LogError(OrEmpty(message)); }

void NoltLog::Write(std::string_view message, int32_t level) {
  const LogState& state = State();
  if (!state.isOpenLog) return;
  std::string line = DateUtil::DateTimeNow();
  line += " >>> ";
  line += message;
  if (state.logCB) {
    state.logCB(line, level);
    return;
  }
  // Without a sink the level is dropped: an Info message also ends up in the engine's error log.
  line += " >> Unknow Log Type\n";
  engine::Log::Error(line);
}

void NoltLog::EngineSink(const std::string& message, int32_t level) {
  switch (level) {
    case 0: engine::Log::Info("Info: " + message); break;
    case 1: engine::Log::Warning("Warn: " + message); break;
    case 2: engine::Log::Error("Error: " + message); break;
    default: break;
  }
}

void NoltLog::ConsoleSink(const std::string& message, int32_t level) {
  switch (level) {
    case 0:
      std::cout << "//--------------------Info--------------------//\n" << "Info:" << message << '\n';
      break;
    case 1:
      std::cout << "//--------------------Warn--------------------//\n" << "Warn:" << message << '\n';
      break;
    case 2:
      std::cout << "//--------------------Error--------------------//\n" << "Error:" << message << '\n';
      break;
    default:
      // Unlike in EngineSink, a level outside 0 to 2 is still printed, under the Error banner.
      std::cout << "//--------------------Error--------------------//\n" << message << " >> Unknow Log Type\n" << '\n';
      break;
  }
  std::cout.flush();
}

}  // namespace NoltFramework::Util
