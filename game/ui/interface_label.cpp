/*
 * Keeps a Text in step with the interface language: Show looks up the key's string, and Update
 * repeats that when the generation number has moved on.
 */
#include "game/ui/interface_label.h"

#include "engine/core/scene_object.h"
#include "engine/ui/text.h"
#include "framework/util/nolt_log.h"
#include "game/model/interface_text.h"

namespace GameData::Scripts::UIWnd {

const engine::rec::TypeDesc& InterfaceLabel::Describe() {
  static const engine::rec::TypeDesc& d =
      engine::rec::RecordBuilder<InterfaceLabel>("InterfaceLabel").Field("key", &InterfaceLabel::key).Build();
  return d;
}

void InterfaceLabel::Update() {
  if (shownGeneration_ != Model::InterfaceGeneration()) Show();
}

void InterfaceLabel::Show() {
  // Noted before the Text is looked up, so a label without one logs its error once per generation
  // and not on each update.
  shownGeneration_ = Model::InterfaceGeneration();
  engine::Text* text = GetSceneObject()->GetComponent<engine::Text>();
  if (!text) {
    NoltFramework::Util::NoltLog::LogError("InterfaceLabel: " + GetSceneObject()->Name() + " has no Text for \"" + key + "\"");
    return;
  }
  const std::string& shown = Model::UiText(key);
  // Leaves the Text untouched when the string is the same.
  if (text->GetText() != shown) text->SetText(shown);
}

}  // namespace GameData::Scripts::UIWnd
