/*
 * Maps the names used in plot data to templates and set pieces. Names are compared by content
 * against fixed tables; a name that is not special counts as a character, which decides both its
 * template and its ring.
 */
#include "game/model/stage.h"

#include <array>
#include <utility>

namespace GameData::Scripts::Model::Stage {
namespace {

constexpr std::array<std::pair<std::string_view, SetPiece>, 4> kSetPieces{{
    {"Script_c3_RepairTheDoor", SetPiece::RepairTheDoor},
    {"Script_c3_FjmOutbreakByYsg", SetPiece::FjmOutbreakByYsg},
    {"Script_c4_WyaRunEastByFyf", SetPiece::WyaRunEastByFyf},
    {"Script_c4_SayHelloToQiro", SetPiece::SayHelloToQiro},
}};

// A new entry in kSetPieces must be added here too, with both array sizes raised, or the list of
// allowed names falls behind the lookup.
constexpr std::array<std::string_view, 5> kMethodNames{"Script", kSetPieces[0].first, kSetPieces[1].first,
                                                       kSetPieces[2].first, kSetPieces[3].first};

bool OwnTemplate(std::string_view name) { return name == kBlackMask || name == kPointTarget || name == kLineRender; }

}  // namespace

// "危" gives "Assets/GameData/Prefabs/Npc/Npc.prefab", while "BlackMask" ends in
// "BlackMask.prefab".
std::string TemplateFor(std::string_view insName) {
  return std::string(kNpcTemplateFolder) + std::string(OwnTemplate(insName) ? insName : "Npc") + ".prefab";
}

std::string EffectTemplate(std::string_view name) {
  return std::string(kEffectTemplateFolder) + "EF_" + std::string(name) + ".prefab";
}

bool HasRing(std::string_view name) { return !OwnTemplate(name); }

std::optional<SetPiece> SetPieceNamed(std::string_view methodName) {
  for (const auto& [name, piece] : kSetPieces) {
    if (name == methodName) return piece;
  }
  return std::nullopt;
}

std::span<const std::string_view> ScriptMethodNames() { return kMethodNames; }

}  // namespace GameData::Scripts::Model::Stage
