#pragma once
// The story's stage as content knows it: the names of the objects a scene script stands up and
// the templates they are made from, and the chapter set pieces a plot item names by ScriptId.
// Pure data, shared by the story model, the scene's objects (ScriptSys) and the tools.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace GameData::Scripts::Model::Stage {

/// Names of the black mask, the tap target and the ink line: each has a template of its own.
inline constexpr const char* kBlackMask = "BlackMask";
inline constexpr const char* kPointTarget = "PointTarget";
inline constexpr const char* kLineRender = "LineRender";
/// Folder of the scripted objects' templates.
inline constexpr const char* kNpcTemplateFolder = "Assets/GameData/Prefabs/Npc/";
/// Folder of the effects' templates ("EF_" + name + ".prefab").
inline constexpr const char* kEffectTemplateFolder = "Assets/GameData/Prefabs/Effect/";
/// The shot template of the chapter-3 barrage.
inline constexpr const char* kBulletTemplate = "Assets/GameData/Prefabs/UI/Bullet.prefab";

/// How far from the scene's centre a character's or a target's centre may stand and still be
/// seen on every screen shape the game supports: the narrowest (4:3) shows the middle 1440 × 1080
/// of the 1920 × 1080 canvas, less a margin of half a character.
inline constexpr float kSafeHalfWidth = 670;
inline constexpr float kSafeHalfHeight = 490;

/// The template an "ins" item of this name is made from: the black mask, tap target and line
/// drawing have their own, every other name is a character on the common template.
std::string TemplateFor(std::string_view insName);
/// The template of the effect an "ef:NAME" command makes.
std::string EffectTemplate(std::string_view name);
/// Whether an actor of this name wears an orbit ring (characters do; the mask, targets and the
/// ink line do not).
bool HasRing(std::string_view name);

/// The chapter set pieces.
enum class SetPiece {
  RepairTheDoor,     ///< chapter 3: drag 危 onto the door
  FjmOutbreakByYsg,  ///< chapter 3: 慕's barrage at 兵, 危, 巡, 逻 and 营
  WyaRunEastByFyf,   ///< chapter 4: 危 runs east; catch it and drag it into the target
  SayHelloToQiro,    ///< chapter 4: records that the sound effects are off
};
/// The set piece a script method name ("Script_c3_RepairTheDoor") names, or none.
std::optional<SetPiece> SetPieceNamed(std::string_view methodName);
/// Every script method name a plot item may name: "Script" and the set pieces'.
std::span<const std::string_view> ScriptMethodNames();

/// The sound of a set piece's drag dropped off its target (the character goes back).
inline constexpr const char* kMissedDropSound = "UI/Slip.mp3";
/// The effect ("EF_" + name) a barrage shot makes where a line of ink stops it.
inline constexpr const char* kBlockedShotEffect = "InkSpark";

/// The barrage's targets, "|"-separated, and the one whose hit sets the switch.
// untranslated: cast names and switch ids, down to kHitSwitchPrefix
inline constexpr const char* kBarrageTargets = "兵|危|巡|逻|营";
inline constexpr const char* kBarrageSoldier = "兵";  // untranslated: a cast name
/// The switch a shot on 兵 sets to "false", and the switch of a muted greeting.
inline constexpr const char* kOutbreakSwitch = "c3-FjmOutbreakByYsg";
inline constexpr const char* kMutedHelloSwitch = "c4-关闭音效和Qiro打招呼";  // untranslated: a switch id
/// The switch that the effects the muted greeting silenced were turned back on (once).
inline constexpr const char* kEffectsBackSwitch = "c4-音效已调回";  // untranslated: a switch id
/// A shot that reaches any barrage target also sets this prefix + its name ("c3-中弹-危") to
/// "true", so the lines after the barrage can tell who was hit.
inline constexpr const char* kHitSwitchPrefix = "c3-中弹-";  // untranslated: a switch id

}  // namespace GameData::Scripts::Model::Stage
