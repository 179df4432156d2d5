#include "app/driver_hooks.h"

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/script_driver.h"
#include "engine/ui/text.h"

namespace GameData::Scripts {
namespace {

using Json = nlohmann::ordered_json;

/// The text of every active text control, by its path from the scene roots.
Json ActiveTexts() {
  Json texts = Json::object();
  for (engine::SceneObject* root : engine::Runtime::Get().GetWorld().Roots()) {
    for (engine::Text* t : root->GetComponentsInChildren<engine::Text>()) {
      if (t->IsActiveAndEnabled()) texts[t->GetSceneObject()->Path()] = t->GetText();
    }
  }
  return texts;
}

}  // namespace

void InstallDriverHooks(engine::ScriptDriver& driver) { driver.AddDumpSection("texts", ActiveTexts); }

}  // namespace GameData::Scripts
