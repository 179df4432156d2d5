#pragma once
// Where the player is in the story: the current chapter, its plot items by id, the current plot
// id and the last dialogue tapped past. Loads the plot data at boot, starts a new game, moves on
// to the next chapter and opens the chapter intro and the date card. Main thread only.
//
// Bad data never stops the game: a chapter that the plot data lacks or an intro without its book
// returns the game to the start menu (ReturnToStartMenu) and is a content fault (ContentFaults:
// the tip "读取 PlotData 失败：" with what is missing); so is plot data that does not read or holds
// no chapter, at boot and again on Start. A chapter id without a number logs an error and counts
// as chapter 0 (which no plot data has); a plot id repeated in a chapter logs an error and keeps
// the first item.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/asset/asset_system.h"
#include "engine/core/object.h"
#include "engine/record/record.h"
#include "engine/routine/routine.h"
#include "framework/util/singleton.h"
#include "game/model/plot_data.h"
#include "game/model/save_data.h"
#include "game/service/audio_svc.h"
#include "game/service/res_svc.h"
#include "game/service/timer_svc.h"

namespace GameData::Scripts::UIWnd {
class PlotWnd;
}

namespace GameData::Scripts::Sys {

class PlotSys : public NoltFramework::Util::MonoSingleton<PlotSys> {
  NOLT_COMPONENT("PlotSys")

 public:
  static constexpr const char* kFullName = "GameData.Scripts.Sys.PlotSys";
  using PlotsDic = std::unordered_map<std::string, Model::PlotItem>;

  engine::Ref<Service::ResSvc> resSvc;
  engine::Ref<Service::AudioSvc> audioSvc;
  engine::Ref<Service::TimerSvc> timerSvc;
  /// The story window, set whenever the chapter intro (or a load) shows it.
  engine::Ref<UIWnd::PlotWnd> plotWnd;
  /// "c" + chapter number once a chapter is entered; a bare number (the scene's value) is accepted.
  std::string currentChapterId = "1";
  /// The current chapter's items by PlotId (copies, so a replaced plot data never leaves them dangling).
  PlotsDic plotsDic;
  /// The item shown or about to be shown, or "end", or an id beginning with "next-".
  std::string currentPlotId;
  /// The dialogue the player last tapped past (under an option: the one shown with the choices).
  std::string lastDialoguePlotId;
  /// Told the id of every item the story shows, once its gate has let it through (and of the
  /// chapter's book when the intro opens it); for tools that follow the story. Empty: nobody.
  std::function<void(const std::string& plotId)> onPlotShown;

  /// Takes the three services, registers the story and intro windows, and starts loading the plot
  /// data. Once, at boot. The binary table (release mode) is read on the load worker while the
  /// start menu comes up, and taken once read (its faults then told), or at its first use before
  /// that; the XML (developer mode), or a table no bundle holds, is loaded at once.
  void InitSys();
  /// UIManager.Register of PlotWnd and TypeWritingWnd with their default templates.
  void RegisterWnd();
  /// Loads PlayerData.plotData: the XML file in developer mode, the binary table in release mode,
  /// then logs "加载剧情数据...". Returns it (null when it could not be read: the reader logs why,
  /// and the tip "读取 PlotData 失败：" + the file + whether it is missing or unreadable tells the
  /// player; plot data without a chapter is told the same way).
  std::shared_ptr<Model::PlotData> ImportPlotData();
  /// A new game: fresh switches and properties, chapter 1 (developer mode: the scene's chapter),
  /// then the chapter intro in book mode.
  void StartGame();
  /// Normalises currentChapterId to "c" + number and rebuilds plotsDic for it; false (logged,
  /// plotsDic empty) when the chapter is not in the plot data.
  bool LoadChapterData();
  /// Enters chapter number + 1 and opens its intro; back to the start menu (logged) when there is none.
  void LoadNextChapter();
  /// The integer after the last "c" of currentChapterId ("c12" → 12, "3" → 3); 0 (logged) when
  /// that is not a decimal number.
  int32_t GetChapterNum() const;
  /// The integer after the last "c" of a chapter id; nothing when that is not a decimal number.
  static std::optional<int32_t> ChapterNumOf(std::string_view chapterId);
  /// The chapter id a plot id belongs to: its first "-"-separated piece without its first
  /// character ("c3-p10" → "3").
  static std::string ChapterIdOf(const std::string& plotId);
  /// The chapter at that position (from 1) of the plot data, loading the plot data first when it
  /// is not loaded; null (logged) when there is none.
  const Model::Chapter* GetChapter(int32_t chapterNum);
  /// A new map from PlotId to item over the chapter's items; empty when there is no such chapter.
  PlotsDic GetPlotsDic(int32_t chapterNum);
  /// The chapter intro in date-card mode, typing content.
  void LoadTypeWritingInfo(const std::string& content);
  /// Whether a saved slot fits the current story: its plot id's chapter exists and the plot id
  /// names an item of it. When not, *problem says why.
  bool CanLoadGame(const Model::Archive& archive, std::string* problem);
  /// Rebuilds the story from a saved slot: its plot id and chapter, the story window (shown when
  /// it is not on screen), then LoadScene. False (logged, nothing changed) when CanLoadGame refuses.
  bool LoadGame(const Model::Archive& archive);
  /// The second half of LoadGame: volumes, the looping sound, properties and switches, the scene,
  /// its scripted objects, then the saved plot item shown again.
  void LoadScene(const Model::Archive& archive);

  /// Tells onPlotShown, when it is set, that the item is shown.
  void NotifyPlotShown(const std::string& plotId) const {
    if (onPlotShown) onPlotShown(plotId);
  }
  /// The current chapter's item with that id, or null.
  const Model::PlotItem* FindPlot(const std::string& plotId) const;
  /// The item currentPlotId names, or null.
  const Model::PlotItem* CurrentPlot() const { return FindPlot(currentPlotId); }
  /// The story cannot go on (the caller has logged why): closes every window, shows the start
  /// menu and clears the fade mask if it covers the screen.
  static void ReturnToStartMenu();

  /// The field the scene sets: currentChapterId.
  static const engine::rec::TypeDesc& Describe();
  const engine::rec::TypeDesc* Fields() const override { return &Describe(); }

 private:
  /// Opens the intro of the current chapter (book mode); back to the start menu, as a content
  /// fault, when its window does not open.
  void ShowChapterIntro();

  /// Takes the plot data once the background read of it is over, unless a use took it before.
  engine::Routine TakePlotDataWhenRead(std::shared_ptr<engine::BackgroundTask> read);

  /// The tip of the last failed ImportPlotData.
  std::string plotDataFault_;
  /// The plot table is being read in the background and ImportPlotData has not taken it yet.
  bool plotDataInBackground_ = false;
};

}  // namespace GameData::Scripts::Sys
