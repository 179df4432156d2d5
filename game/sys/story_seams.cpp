#include "game/sys/story_seams.h"

#include "framework/util/nolt_log.h"

namespace GameData::Scripts::Sys {
namespace {

using NoltFramework::Util::NoltLog;

ScriptSysSeam defaultScriptSys;
ScriptSysSeam* installedScriptSys = nullptr;
SaveAndLoadSysSeam defaultSaveAndLoadSys;
SaveAndLoadSysSeam* installedSaveAndLoadSys = nullptr;
SetWndSeam defaultSetWnd;
SetWndSeam* installedSetWnd = nullptr;

}  // namespace

bool ScriptSysSeam::CallScriptMethod(const std::string& methodName, const std::string& scriptText) {
  NoltLog::Log("ScriptSys is not available yet: " + methodName + "(\"" + scriptText + "\") was not run");
  return true;
}

void ScriptSysSeam::SetSceneNodes(engine::SceneObject*, engine::SceneObject*) {
  NoltLog::Log("ScriptSys is not available yet: the story window's scene nodes were not handed over");
}

ScriptSysSeam& ScriptSysSeam::Get() { return installedScriptSys ? *installedScriptSys : defaultScriptSys; }

void ScriptSysSeam::Install(ScriptSysSeam* impl) { installedScriptSys = impl; }

std::string SaveAndLoadSysSeam::Save(int32_t slot) {
  NoltLog::Log("SaveAndLoadSys is not available yet: Save(" + std::to_string(slot) + ") was not written");
  return "";
}

SaveAndLoadSysSeam& SaveAndLoadSysSeam::Get() {
  return installedSaveAndLoadSys ? *installedSaveAndLoadSys : defaultSaveAndLoadSys;
}

void SaveAndLoadSysSeam::Install(SaveAndLoadSysSeam* impl) { installedSaveAndLoadSys = impl; }

void SaveAndLoadSysSeam::ResetForTests() { defaultSaveAndLoadSys.loopUi_.clear(); }

void SetWndSeam::ShowSetWnd() { NoltLog::Log("SetWnd is not available yet: the settings window was not opened"); }

SetWndSeam& SetWndSeam::Get() { return installedSetWnd ? *installedSetWnd : defaultSetWnd; }

void SetWndSeam::Install(SetWndSeam* impl) { installedSetWnd = impl; }

}  // namespace GameData::Scripts::Sys
