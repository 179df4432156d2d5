// libFuzzer target for the scene-script language: any text reads into commands and typed items
// or gives reasons, and the story checker's check of it never crashes.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/model/scene_script.h"

namespace {

namespace Script = GameData::Scripts::Model::SceneScript;

/// A parsed item either holds a value or says why not, never both, never neither.
template <class T>
void Expect(const Script::Parsed<T>& parsed) {
  if (parsed.value.has_value() == !parsed.error.empty()) __builtin_trap();
}

bool Finite(engine::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nolt::fuzz::QuietLog();
  std::string_view text = nolt::fuzz::Text(data, size);
  for (const Script::Command& command : Script::Parse(text)) {
    for (const std::string& item : Script::Items(command.argument)) {
      (void)Script::Fields(item);
      (void)Script::ObjectName(item);
      auto ins = Script::ParseIns(item);
      Expect(ins);
      if (ins.value && (!Finite(ins.value->position) || !Finite(ins.value->size))) __builtin_trap();
      auto move = Script::ParseMove(item);
      Expect(move);
      if (move.value && (!Finite(move.value->position) || !(move.value->seconds >= 0))) __builtin_trap();
      Expect(Script::ParseAround(item));
      Expect(Script::ParseProperty(item));
    }
    Expect(Script::ParsePoint(command.argument));
  }
  (void)Script::Check(text);
  return 0;
}
