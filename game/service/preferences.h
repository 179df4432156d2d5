#pragma once
// The player's preferences, kept across launches apart from the save slots: "Preferences.json"
// in the config folder (engine::Platform::ConfigPath, $XDG_CONFIG_HOME/nolt-story), created on
// the first change and replaced atomically after later ones (a second after the last of a run of
// changes, such as a slider dragged, and when the game ends). A file that does not read
// is set aside as "Preferences.json.broken" (its content is never lost) and the defaults are
// used; values out of range are brought into it, each with a warning.
//
// A slot still writes the volumes into its SystemSet, as saves are laid out, but loading it no
// longer changes them: the preferences own them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/record/record.h"
#include "framework/util/singleton.h"
#include "game/model/string_table.h"

namespace GameData::Scripts::Service {

/// How dialogue appears: all at once, or typed out at a number of characters a second.
enum class TypingSpeed : int32_t { Instant = 0, Fast = 1, Normal = 2, Slow = 3 };
const engine::rec::TypeDesc& DescribeEnum(TypingSpeed*);
/// Characters a second of a typed speed; 0 for Instant.
float CharactersPerSecond(TypingSpeed speed);

struct Preferences {
  static constexpr float kDefaultMusicVolume = 0.1f;
  static constexpr float kDefaultEffectsVolume = 0.2f;
  /// Text sizes offered, in percent of the designed size.
  static constexpr int32_t kTextSizes[] = {100, 125, 150};
  /// The range of the auto-advance delay, seconds.
  static constexpr float kMinAutoDelay = 0.5f;
  static constexpr float kMaxAutoDelay = 5.0f;

  float MusicVolume = kDefaultMusicVolume;
  float EffectsVolume = kDefaultEffectsVolume;
  TypingSpeed TextSpeed = TypingSpeed::Instant;
  /// Seconds a line stays before auto-advance goes on (and more for a long line).
  float AutoDelay = 1.5f;
  bool Fullscreen = false;
  /// The window's size when not fullscreen, in window coordinates.
  int32_t WindowWidth = 1280;
  int32_t WindowHeight = 720;
  /// Percent: one of kTextSizes.
  int32_t TextSize = 100;
  /// New lines, their speakers and the choices are read aloud.
  bool SelfVoicing = false;
  /// The language the game is played in (its story and interface): a language tag.
  std::string Language = Model::kSourceLanguage;

  bool operator==(const Preferences&) const = default;
  static const engine::rec::TypeDesc& Describe();
};

/// The preferences of one config folder. Main thread only.
class PreferencesFile {
 public:
  static constexpr const char* kFileName = "Preferences.json";
  /// Reads folder/Preferences.json when there is one (see the file comment).
  explicit PreferencesFile(std::string folder);

  const Preferences& Get() const { return prefs_; }
  /// Makes prefs the preferences (brought into range) and tells the listeners, when anything
  /// changed; the file is written by Save. True when something changed.
  bool Set(Preferences prefs);
  /// Set with one change made to the current preferences.
  bool Change(const std::function<void(Preferences&)>& change);
  /// Writes the file when a change has not been written yet. False (logged) when it could not be
  /// written: the preferences hold for this run anyway, and the next Save tries again.
  bool Save();
  /// Whether a change waits for Save.
  bool Unsaved() const { return unsaved_; }
  /// Called with the new preferences after every change.
  void AddListener(std::function<void(const Preferences&)> listener) { listeners_.push_back(std::move(listener)); }

  const std::string& Path() const { return path_; }
  /// Whether the file exists (some change was written).
  bool Written() const { return written_; }

  /// prefs brought into range; each value changed adds a line to *warnings when given.
  static Preferences Clamped(Preferences prefs, std::vector<std::string>* warnings = nullptr);

 private:
  std::string folder_;
  std::string path_;
  Preferences prefs_;
  bool written_ = false;
  bool unsaved_ = false;
  std::vector<std::function<void(const Preferences&)>> listeners_;
};

/// The preferences as a service of the scene: GameRoot opens them at boot (InitSvc) from the
/// platform's config folder, before the audio service takes its volumes from them.
class PrefsSvc : public NoltFramework::Util::MonoSingleton<PrefsSvc> {
  NOLT_COMPONENT("PrefsSvc")

 public:
  static constexpr const char* kFullName = "GameData.Scripts.Service.PrefsSvc";
  /// Reads the preferences of folder (see PreferencesFile).
  void InitSvc(const std::string& folder);
  /// The preferences; the defaults before InitSvc.
  const Preferences& Get() const;
  /// PreferencesFile::Change; before InitSvc only logged.
  bool Change(const std::function<void(Preferences&)>& change);
  /// PreferencesFile::AddListener; listeners added before InitSvc are kept for it.
  void AddListener(std::function<void(const Preferences&)> listener);
  /// The file, or null before InitSvc.
  PreferencesFile* File() { return file_ ? &*file_ : nullptr; }
  /// Writes what waits to be written now.
  void Save();

 protected:
  /// Keeps the window's size as the player leaves it, and writes the file a second after the last
  /// change of a run of them.
  void Update() override;
  /// Writes what waits to be written.
  void OnDestroy() override;

 private:
  /// Real seconds since start at the last change.
  double changedAt_ = 0;
  std::optional<PreferencesFile> file_;
  std::vector<std::function<void(const Preferences&)>> pending_;
};

}  // namespace GameData::Scripts::Service
