#pragma once
// A text control of a window template that shows an interface string: its "key" names the
// string (Model::UiText), and the label shows it in the interface's language from the moment it
// wakes, and again whenever the language changes. Labels a window fills itself (a slot's scene,
// an on/off state) carry no key.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/record/record.h"

namespace GameData::Scripts::UIWnd {

class InterfaceLabel : public engine::Component {
  NOLT_COMPONENT("InterfaceLabel")

 public:
  /// The interface string's key ("settings.close").
  std::string key;

  /// The fields template files set: key.
  static const engine::rec::TypeDesc& Describe();
  const engine::rec::TypeDesc* Fields() const override { return &Describe(); }

 protected:
  void Awake() override { Show(); }
  void Update() override;

 private:
  /// Sets the Text beside this component to the key's string.
  void Show();
  uint64_t shownGeneration_ = 0;
};

}  // namespace GameData::Scripts::UIWnd
