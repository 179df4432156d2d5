/*
 * Delivers each written line to standard error and to the registered listeners, on the thread that
 * wrote it. One process-wide state behind a mutex holds the listeners, the next handle and the
 * stderr switch. Write copies what it needs under that mutex and calls out after releasing it, so
 * a listener can add or remove listeners without a deadlock. LogCapture is such a listener, with a
 * queue and mutex of its own.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::map<int, Log::Listener> listeners;
  int nextHandle = 1;
  bool toStderr = true;
};

LogState& State() {
  // Created on first use, so code that logs during static initialisation finds it ready.
  static LogState state;
  return state;
}

}  // namespace

std::string_view SeverityName(LogSeverity severity) {
  switch (severity) {
    case LogSeverity::Info: return "info";
    case LogSeverity::Warning: return "warning";
    case LogSeverity::Error: return "error";
  }
  return "unknown";
}

void Log::Write(LogSeverity severity, std::string_view text) {
  LogState& s = State();
  std::vector<Listener> listeners;
  bool toStderr;
  {
    std::lock_guard lock(s.mutex);
    listeners.reserve(s.listeners.size());
    // The map is sorted by handle and handles count up, so listeners run in the order they were
    // added.
    for (auto& [handle, l] : s.listeners) listeners.push_back(l);
    toStderr = s.toStderr;
  }
  LogLine line{severity, std::string(text)};
  if (toStderr) {
    std::fprintf(stderr, "[%s] %s\n", SeverityName(severity).data(), line.text.c_str());
  }
  for (auto& l : listeners) l(line);
}

int Log::AddListener(Listener listener) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  int handle = s.nextHandle++;
  s.listeners.emplace(handle, std::move(listener));
  return handle;
}

void Log::RemoveListener(int handle) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.listeners.erase(handle);
}

void Log::SetStderrEnabled(bool enabled) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.toStderr = enabled;
}

LogCapture::LogCapture(size_t keepLast) : keepLast_(keepLast) {
  handle_ = Log::AddListener([this](const LogLine& line) {
    std::lock_guard lock(mutex_);
    // Without this case a bound of 0 would match the empty queue's size below, and pop_front would
    // run on an empty queue.
    if (keepLast_ == 0) {
      ++dropped_;
      return;
    }
    // With a bound of 2, lines A, B and C leave B and C, and a dropped count of 1.
    if (lines_.size() == keepLast_) {
      lines_.pop_front();
      ++dropped_;
    }
    lines_.push_back(line);
  });
}

LogCapture::~LogCapture() { Log::RemoveListener(handle_); }

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return {lines_.begin(), lines_.end()};
}

std::vector<LogLine> LogCapture::Take(size_t* dropped) {
  std::lock_guard lock(mutex_);
  std::vector<LogLine> out(std::make_move_iterator(lines_.begin()), std::make_move_iterator(lines_.end()));
  // The texts were moved out above, so the emptied entries must go under the same lock.
  lines_.clear();
  if (dropped) *dropped = dropped_;
  dropped_ = 0;
  return out;
}

bool LogCapture::Contains(std::string_view text, LogSeverity severity) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.severity == severity && l.text.find(text) != std::string::npos;
  });
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

int LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  // Counts lines, not occurrences: a line holding the text twice adds 1. Empty text matches every
  // kept line.
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                        [&](const LogLine& l) { return l.text.find(text) != std::string::npos; }));
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
  dropped_ = 0;
}

}  // namespace engine
