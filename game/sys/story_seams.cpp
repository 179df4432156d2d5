/*
 * Gives the story one access point for saving and one for the settings window. Each Get returns
 * the installed implementation, or a static default object when the pointer is null.
 */
#include "game/sys/story_seams.h"

#include "framework/util/nolt_log.h"

namespace GameData::Scripts::Sys {
namespace {

using NoltFramework::Util::NoltLog;

SaveAndLoadSysSeam defaultSaveAndLoadSys;
SaveAndLoadSysSeam* installedSaveAndLoadSys = nullptr;
SetWndSeam defaultSetWnd;
SetWndSeam* installedSetWnd = nullptr;

}  // namespace

std::string SaveAndLoadSysSeam::Save(int32_t slot) {
  NoltLog::Log("SaveAndLoadSys is not available yet: Save(" + std::to_string(slot) + ") was not written");
  return "";
}

SaveAndLoadSysSeam& SaveAndLoadSysSeam::Get() {
  // The choice is made at each call, so a reference kept from before an Install still names the
  // earlier object.
  return installedSaveAndLoadSys ? *installedSaveAndLoadSys : defaultSaveAndLoadSys;
}

void SaveAndLoadSysSeam::Install(SaveAndLoadSysSeam* impl) { installedSaveAndLoadSys = impl; }

// An installed implementation stays installed and keeps its own state.
void SaveAndLoadSysSeam::ResetForTests() { defaultSaveAndLoadSys.loopUi_.clear(); }

void SetWndSeam::ShowSetWnd() { NoltLog::Log("SetWnd is not available yet: the settings window was not opened"); }

SetWndSeam& SetWndSeam::Get() { return installedSetWnd ? *installedSetWnd : defaultSetWnd; }

void SetWndSeam::Install(SetWndSeam* impl) { installedSetWnd = impl; }

}  // namespace GameData::Scripts::Sys
