/*
 * Wraps one NoltTimer for the game: Update drives it, and the calls on tasks and time reach it
 * after Ready has found that it exists. A call made too early logs an error and gives back -1, 0
 * or nothing, while a tick made too early builds the scheduler itself.
 */
#include "game/service/timer_svc.h"

#include <string>

#include "framework/util/nolt_log.h"

namespace GameData::Scripts::Service {

using NoltFramework::Util::NoltLog;
using NoltFramework::Util::Timer::NoltTimer;

void TimerSvc::InitSvc() {
  // Assigning here destroys a scheduler made earlier, so a second InitSvc drops its tasks, and ids
  // it handed out must not be used again.
  tt_ = std::make_unique<NoltTimer>(0);
  tt_->SetLog([](const std::string& text) { NoltLog::Log(text); });
}

void TimerSvc::Update() {
  if (!tt_) {
    NoltLog::LogWarn("timer == null");
    InitSvc();
  }
  tt_->Update();
}

bool TimerSvc::Ready(const char* operation) const {
  if (tt_) return true;
  NoltLog::LogError(std::string("TimerSvc.") + operation + ": the service has no scheduler yet (call InitSvc first)");
  return false;
}

int32_t TimerSvc::AddTimeTask(TaskCallback callback, double delay, TimeUnit timeUnit, int32_t count) {
  if (!Ready("AddTimeTask")) return -1;
  return tt_->AddTimeTask(std::move(callback), delay, timeUnit, count);
}

void TimerSvc::ReplaceTimeTask(int32_t tid, TaskCallback callback, float delay, TimeUnit timeUnit, int32_t count) {
  if (Ready("ReplaceTimeTask")) tt_->ReplaceTimeTask(tid, std::move(callback), delay, timeUnit, count);
}

void TimerSvc::DelTimeTask(int32_t tid) {
  if (Ready("DelTimeTask")) tt_->DelTimeTask(tid);
}

void TimerSvc::DelAllTimeTask() {
  if (Ready("DelAllTimeTask")) tt_->DelAllTimeTask();
}

double TimerSvc::GetNowTime() const { return Ready("GetNowTime") ? tt_->GetMillisecondsTime() : 0.0; }

}  // namespace GameData::Scripts::Service
