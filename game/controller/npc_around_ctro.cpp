/*
 * Colours a character's ring and turns its dots. Awake finds the parts by child order, OnEnable
 * tints them with the colour looked up by the character's name, and each FixedUpdate moves the two
 * dots one step round the character's current position.
 */
#include "game/controller/npc_around_ctro.h"

#include <cmath>
#include <string>

#include "engine/fx/trail_renderer.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/image.h"
#include "game/sys/player_data.h"

namespace GameData::Scripts::Controller {
namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;

/// The part's image and trail take the colour.
void Tint(engine::SceneObject* part, engine::Color color) {
  if (!part) return;
  if (auto* image = part->GetComponent<engine::Image>()) image->color = color;
  if (auto* trail = part->GetComponent<engine::TrailRenderer>()) trail->startColor = trail->endColor = color;
}

}  // namespace

const engine::rec::TypeDesc& NpcAroundCtro::Describe() {
  static const engine::rec::TypeDesc& d =
      engine::rec::RecordBuilder<NpcAroundCtro>("NpcAroundCtro").Field("speed", &NpcAroundCtro::speed).Build();
  return d;
}

engine::SceneObject* NpcAroundCtro::Part(size_t index) const { return GetSceneObject()->Child(index); }

void NpcAroundCtro::Awake() {
  targetNpc = GetSceneObject()->Parent();
  npcSmoke = Part(0);
  npcRotate1 = Part(1);
  npcRotate2 = Part(2);
}

void NpcAroundCtro::OnEnable() {
  engine::SceneObject* npc = GetSceneObject()->Parent();
  // The parent is read again on every enable, so a ring moved to another character follows and
  // takes the colour of the new one.
  targetNpc = npc;
  if (!npc) return;
  std::string name = npc->Name();
  // Plus signs are removed from a copy of the name before the lookup: "A+" finds the colour of
  // "A".
  std::erase(name, '+');
  const engine::Color color = Model::PlayerData::Instance()->GetNpcColor(name);
  for (const engine::Ref<engine::SceneObject>& part : {npcSmoke, npcRotate1, npcRotate2}) Tint(part.Get(), color);
}

void NpcAroundCtro::FixedUpdate() {
  const engine::SceneObject* npc = targetNpc.Get();
  if (!npc) return;
  const float turn = static_cast<float>(speed) * engine::Runtime::kFixedStep;
  const float cs = std::cos(turn * kDegrees), sn = std::sin(turn * kDegrees);
  const engine::Vec3 centre = npc->Position();
  for (const engine::Ref<engine::SceneObject>& ref : {npcRotate1, npcRotate2}) {
    engine::SceneObject* dot = ref.Get();
    if (!dot) continue;
    const engine::Vec3 p = dot->Position() - centre;
    // A plain 2D rotation, which keeps the radius: for a quarter turn the offset (1, 0) becomes
    // (0, 1). Depth is kept.
    dot->SetPosition({centre.x + cs * p.x - sn * p.y, centre.y + sn * p.x + cs * p.y, centre.z + p.z});
    const engine::Vec3 euler = dot->LocalEulerAngles();
    // The dot itself turns by the same angle, so it keeps the same side towards the centre.
    dot->SetLocalEulerAngles({euler.x, euler.y, euler.z + turn});
  }
}

}  // namespace GameData::Scripts::Controller
