#pragma once
// Where the story runtime meets the scene-script system (ScriptSys), which is built after it: one
// small interface that ScriptSys implements and installs. Until then the default writes one info
// line with what it was asked and does nothing else.
#include <string>

namespace engine {
class SceneObject;
}

namespace GameData::Scripts::Sys {

/// ScriptSys's side of the story: its script methods, found by exact name ("Script" runs a scene
/// script, "Script_" + chapter id + "_" + name a chapter set piece), and the scene nodes it stages.
class ScriptSysSeam {
 public:
  /// Name of the tap-target object the scene scripts put down.
  static constexpr const char* POINT_TARGET = "PointTarget";

  virtual ~ScriptSysSeam() = default;

  /// Runs the script method named methodName with scriptText; false when there is none of that
  /// name. The default logs the call and answers true, so items with scripts step normally.
  virtual bool CallScriptMethod(const std::string& methodName, const std::string& scriptText);
  /// Hands over the story window's scene node and recycle node (ScriptSys.sceneTrs,
  /// ScriptSys.uiRecyclePoolTrs). The default logs the call.
  virtual void SetSceneNodes(engine::SceneObject* sceneTrs, engine::SceneObject* recyclePoolTrs);

  /// The installed implementation, or the default.
  static ScriptSysSeam& Get();
  /// Installs impl (not owned; it must uninstall itself before it goes); null restores the default.
  static void Install(ScriptSysSeam* impl);
};

}  // namespace GameData::Scripts::Sys
