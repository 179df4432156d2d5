/*
 * Reads, checks, hands out and writes the player's settings. PreferencesFile loads the JSON in its
 * constructor; from then on a change goes through Clamped, is compared with the current values,
 * and, when it differs, is marked unsaved and told to the listeners. PrefsSvc owns that object
 * from InitSvc on, holds listeners that came earlier, and lets Update write the file once a run of
 * changes has gone quiet.
 */
#include "game/service/preferences.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "engine/core/clock.h"
#include "engine/platform/file_io.h"
#include "engine/platform/platform.h"
#include "engine/record/json_codec.h"
#include "engine/runtime/runtime.h"
#include "framework/util/nolt_log.h"

namespace GameData::Scripts::Service {
namespace {

using NoltFramework::Util::NoltLog;
namespace fs = std::filesystem;

/// A preferences file is a few hundred bytes; anything far larger is not one.
constexpr size_t kMaxFileBytes = 64 * 1024;
/// Real seconds after the last change of a run of them before the file is written.
constexpr double kSaveDelaySeconds = 1.0;
constexpr int32_t kMinWindowSide = 320;
constexpr int32_t kMaxWindowSide = 16384;

// Gives 0 when there is no runtime, so a change can be stamped without one.
double RealNow() { return engine::Runtime::Exists() ? engine::Runtime::Get().GetClock().UnscaledTime() : 0.0; }

// NaN and the infinities take the fallback, since std::clamp cannot order NaN. A finite value goes
// to the nearer bound: a volume of 1.4 becomes 1 and -0.2 becomes 0. NaN is unequal to everything,
// so that case is warned about as well.
float InRange(float value, float low, float high, float fallback, const char* name, std::vector<std::string>* warnings) {
  float in = std::isfinite(value) ? std::clamp(value, low, high) : fallback;
  if (in != value && warnings) {
    warnings->push_back(std::string(name) + " " + std::to_string(value) + " is out of range; " + std::to_string(in));
  }
  return in;
}

}  // namespace

// The pointer argument is not read; its type alone picks this overload for the enum.
const engine::rec::TypeDesc& DescribeEnum(TypingSpeed*) {
  static const engine::rec::TypeDesc& d = engine::rec::EnumBuilder<TypingSpeed>("TypingSpeed")
                                              .Value("Instant", TypingSpeed::Instant)
                                              .Value("Fast", TypingSpeed::Fast)
                                              .Value("Normal", TypingSpeed::Normal)
                                              .Value("Slow", TypingSpeed::Slow)
                                              .Build();
  return d;
}

float CharactersPerSecond(TypingSpeed speed) {
  switch (speed) {
    case TypingSpeed::Fast: return 80;
    case TypingSpeed::Normal: return 40;
    case TypingSpeed::Slow: return 20;
    // Instant shares the 0 below with values outside the enum, so a caller has to test for 0
    // before dividing by the speed.
    case TypingSpeed::Instant: break;
  }
  return 0;
}

const engine::rec::TypeDesc& Preferences::Describe() {
  static const engine::rec::TypeDesc& d = engine::rec::RecordBuilder<Preferences>("Preferences")
                                              .Field("MusicVolume", &Preferences::MusicVolume)
                                              .Field("EffectsVolume", &Preferences::EffectsVolume)
                                              .Field("TextSpeed", &Preferences::TextSpeed)
                                              .Field("AutoDelay", &Preferences::AutoDelay)
                                              .Field("Fullscreen", &Preferences::Fullscreen)
                                              .Field("WindowWidth", &Preferences::WindowWidth)
                                              .Field("WindowHeight", &Preferences::WindowHeight)
                                              .Field("TextSize", &Preferences::TextSize)
                                              .Field("SelfVoicing", &Preferences::SelfVoicing)
                                              .Field("Language", &Preferences::Language)
                                              .Build();
  return d;
}

// Clamping a clamped value changes nothing and warns of nothing, which lets Set compare its result
// directly with the stored preferences.
Preferences PreferencesFile::Clamped(Preferences prefs, std::vector<std::string>* warnings) {
  prefs.MusicVolume = InRange(prefs.MusicVolume, 0, 1, Preferences::kDefaultMusicVolume, "MusicVolume", warnings);
  prefs.EffectsVolume = InRange(prefs.EffectsVolume, 0, 1, Preferences::kDefaultEffectsVolume, "EffectsVolume", warnings);
  prefs.AutoDelay = InRange(prefs.AutoDelay, Preferences::kMinAutoDelay, Preferences::kMaxAutoDelay, 1.5f, "AutoDelay",
                            warnings);
  // Each side is clamped by itself, so 100 x 900 becomes 320 x 900 and the proportions are not
  // kept.
  for (int32_t* side : {&prefs.WindowWidth, &prefs.WindowHeight}) {
    const int32_t in = std::clamp(*side, kMinWindowSide, kMaxWindowSide);
    if (in != *side && warnings) warnings->push_back("a window side of " + std::to_string(*side) + " is out of range");
    *side = in;
  }
  // Picks the offered size at the least distance: 113 is 13 from 100 and 12 from 125, so it
  // becomes 125. The midpoints 112.5 and 137.5 are not whole numbers, so two sizes cannot tie.
  const int32_t* nearest = std::min_element(std::begin(Preferences::kTextSizes), std::end(Preferences::kTextSizes),
                                            [&](int32_t a, int32_t b) {
                                              return std::abs(a - prefs.TextSize) < std::abs(b - prefs.TextSize);
                                            });
  if (*nearest != prefs.TextSize && warnings) {
    warnings->push_back("TextSize " + std::to_string(prefs.TextSize) + " is not offered; " + std::to_string(*nearest));
  }
  prefs.TextSize = *nearest;
  if (!Model::IsLanguageTag(prefs.Language)) {
    if (warnings) warnings->push_back("Language \"" + prefs.Language + "\" names no language; " + Model::kSourceLanguage);
    prefs.Language = Model::kSourceLanguage;
  }
  return prefs;
}

// path_ is built from folder_, not from the parameter, which has been moved from by then; this
// relies on folder_ being declared first.
PreferencesFile::PreferencesFile(std::string folder)
    : folder_(std::move(folder)), path_((fs::path(folder_) / kFileName).string()) {
  std::error_code ec;
  // With the error code overload, a path that cannot be examined counts as no file and the
  // defaults stand.
  if (!fs::exists(path_, ec)) return;
  written_ = true;
  std::string text, why;
  std::optional<nlohmann::ordered_json> json;
  Preferences read;
  // The chain stops at the first step that fails. FromJson fills the local read, so a half-read
  // record does not reach prefs_.
  if (engine::ReadFileLimited(path_, kMaxFileBytes, &text, &why) && (json = engine::rec::ParseJson(text, &why)) &&
      json->is_object() && engine::rec::FromJson(*json, read, &why)) {
    std::vector<std::string> warnings;
    // Corrected values are not marked unsaved: the file keeps its old numbers until the next real
    // change is saved.
    prefs_ = Clamped(read, &warnings);
    for (const std::string& warning : warnings) NoltLog::LogWarn("偏好设置：" + warning);
    return;
  }
  // The is_object test gives no reason of its own, so one is supplied for the log.
  if (why.empty()) why = "it is not a JSON object";
  // The file is kept aside, never lost: a player or a later version may want it.
  const std::string aside = path_ + ".broken";
  fs::rename(path_, aside, ec);
  written_ = false;
  NoltLog::LogWarn("偏好设置 " + path_ + " 无法读取（" + why + "）；已改名为 " + aside + "，使用默认设置" +
                   (ec ? "（改名失败：" + ec.message() + "）" : ""));
}

// Clamping comes before the comparison: with MusicVolume at 1, a request for 3 becomes 1, counts
// as no change and calls no listener.
bool PreferencesFile::Set(Preferences prefs) {
  prefs = Clamped(prefs);
  if (prefs == prefs_) return false;
  prefs_ = prefs;
  unsaved_ = true;
  for (const auto& listener : listeners_) listener(prefs_);
  return true;
}

// The callback edits a copy, so the listeners hear once of the finished result and prefs_ stays as
// it was until Set accepts it.
bool PreferencesFile::Change(const std::function<void(Preferences&)>& change) {
  Preferences prefs = prefs_;
  change(prefs);
  return Set(prefs);
}

bool PreferencesFile::Save() {
  if (!unsaved_) return true;
  std::error_code ec;
  // The error is not looked at here: without the folder the write below fails and reports why.
  fs::create_directories(folder_, ec);
  std::string why;
  const std::string text = engine::rec::DumpJson(engine::rec::ToJson(prefs_), 2) + "\n";
  if (!engine::WriteFileAtomic(path_, text, &why)) {
    NoltLog::LogError("偏好设置未能保存：" + why);
    return false;
  }
  unsaved_ = false;
  written_ = true;
  return true;
}

void PrefsSvc::InitSvc(const std::string& folder) {
  file_.emplace(folder);
  // The waiting listeners are handed over without being called, so they first hear of a change
  // made after this point, not of the values just read.
  for (auto& listener : pending_) file_->AddListener(std::move(listener));
  pending_.clear();
}

const Preferences& PrefsSvc::Get() const {
  // A reference taken before InitSvc stays on these defaults, so callers should ask again
  // afterwards.
  static const Preferences defaults;
  return file_ ? file_->Get() : defaults;
}

bool PrefsSvc::Change(const std::function<void(Preferences&)>& change) {
  if (!file_) {
    NoltLog::LogError("PrefsSvc: the preferences are not open yet; the change is not kept");
    return false;
  }
  const bool changed = file_->Change(change);
  // Only a real change moves the time, and each one starts the delay afresh.
  if (changed) changedAt_ = RealNow();
  return changed;
}

void PrefsSvc::AddListener(std::function<void(const Preferences&)> listener) {
  if (file_) {
    file_->AddListener(std::move(listener));
  } else {
    pending_.push_back(std::move(listener));
  }
}

void PrefsSvc::Save() {
  if (file_) file_->Save();
}

void PrefsSvc::Update() {
  if (!file_) return;
  // The window's size is the player's to choose by dragging its edges: it is kept as they leave it.
  const engine::Platform& platform = engine::Runtime::Get().GetPlatform();
  // Skipped in fullscreen, so the stored window size is still there on the way back.
  if (const auto size = platform.WindowedSize(); size && !platform.Fullscreen()) {
    const Preferences& prefs = file_->Get();
    if (prefs.WindowWidth != size->first || prefs.WindowHeight != size->second) {
      // For a window 300 wide this runs each frame, yet Set clamps it to 320, finds nothing new
      // and leaves the save delay alone.
      Change([&](Preferences& p) {
        p.WindowWidth = size->first;
        p.WindowHeight = size->second;
      });
    }
  }
  // Changes at 10.0 and 10.6 seconds lead to one write, at the first update from 11.6 on.
  if (file_->Unsaved() && RealNow() - changedAt_ >= kSaveDelaySeconds) file_->Save();
}

// A change made within the last second has not been written by Update yet.
void PrefsSvc::OnDestroy() { Save(); }

}  // namespace GameData::Scripts::Service
