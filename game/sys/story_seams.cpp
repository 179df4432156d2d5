#include "game/sys/story_seams.h"

#include "framework/util/nolt_log.h"

namespace GameData::Scripts::Sys {
namespace {

using NoltFramework::Util::NoltLog;

ScriptSysSeam defaultScriptSys;
ScriptSysSeam* installedScriptSys = nullptr;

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

}  // namespace GameData::Scripts::Sys
