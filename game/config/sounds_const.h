#pragma once
// Sound names (kept for completeness; not read by the game).
namespace GameData::Scripts::Config {

struct SoundsConst {
  static constexpr const char* Explode = "Explode";
};

}  // namespace GameData::Scripts::Config
