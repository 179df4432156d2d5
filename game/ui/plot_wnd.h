#pragma once
// The story window, where the story is played. Its stepping half (plot_wnd.cpp) arrives at plot
// ids: the two special ids, an item's fade, its gate against the switches and properties, its
// sound, set-events and scripts, then its display; the developer skip and copy keys; hidden
// events; a saved item shown again. Its display half (plot_wnd_display.cpp) finds the controls,
// draws dialogue lines with portraits, narration, scenes and choices, and takes the player's taps.
//
// Bad data never crashes a step: an id that names no item of the chapter, an item without the
// payload of its kind, or steps nested deeper than kMaxStepDepth (a cycle of redirects) log one
// error line and return to the start menu. A property amount that is not a decimal integer
// counts as not met, with an error line (the gate then skips the item; a choice stays hidden).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/ui/wnd_base.h"
#include "game/model/plot_data.h"

namespace GameData::Scripts::UIWnd {

class PlotWnd : public NoltFramework::UIFram::WndBase {
  NOLT_COMPONENT("PlotWnd")

 public:
  /// The choice index that stands for the hidden choice (the EventType value SpecialHide).
  static constexpr int32_t kHiddenChoice = static_cast<int32_t>(Model::EventType::SpecialHide);
  /// Deepest nesting of steps (redirects, scenes moving on) before the story is taken as looping.
  static constexpr int kMaxStepDepth = 256;

  // --- Stepping -----------------------------------------------------------------------------
  /// Arrives at PlotSys.currentPlotId: "end" back to the start menu, "next-…" fades into the
  /// next chapter, anything else shows that item. lastDialoguePlotId (only from a load) names the
  /// dialogue to show under an option.
  void LoadPlot(const std::optional<std::string>& lastDialoguePlotId = std::nullopt);
  /// The item's gate: true to show it; false when the story was moved elsewhere (or stopped).
  bool MatchGetEvents(const Model::PlotItem& item);
  /// The item's sound on the interface or music channel.
  void Sounds(const Model::PlotItem& item);
  /// Runs ScriptSys's script method named methodName with script; an error line when there is none.
  void ScriptMethod(const std::string& methodName, const std::string& script);
  /// Developer skip: walks forward without showing or applying items, up to the last item before
  /// a scene, an option or the end.
  void SkipPlot();
  /// Shows a saved item again at the end of a load: an option under the saved dialogue, a
  /// dialogue with any choices put away, a narration in its box.
  void LoadPlotByLoadGame(const Model::PlotItem& item, const std::optional<std::string>& lastDialoguePlot);
  /// Shows the item again after the story was reloaded, without its gate, sound, set events or
  /// scripts: a dialogue line, a narration, or an option under the last dialogue tapped past. A
  /// scene is shown as the story arrives at it (it moves on to its next item); a book shows nothing.
  void RedrawPlot(const Model::PlotItem& item);
  /// A hidden-event target was pressed: applies the current item's hidden event or takes its
  /// hidden choice; otherwise only logs that there is none.
  void TriggerHideEvent();

  // --- Display ------------------------------------------------------------------------------
  /// Finds the controls, hands the scene nodes to the scene scripts, binds the taps and points
  /// the object manager at this window's scene node.
  void InitWnd(const NoltFramework::UIFram::ParaList& paraList) override;
  /// Hides the dialogue box; [false] goes on with the current item, [true, scene text] marks a load.
  void OnShow(const NoltFramework::UIFram::ParaList& paraList) override;
  /// Polls the developer skip (secondary pointer button, developer mode only) and the copy (C key).
  void OnUpdate() override;
  /// The scene and recycle nodes go with the window: its scene objects are released and, with
  /// the idle ones, parked under the resource service's recycle node, where the object manager
  /// puts objects again until a story window opens.
  void OnClose() override;

  /// A tap on the dialogue box: autosave, then on to the next item when the box takes taps.
  void ClickBtnDialogue();
  /// A tap on the narration box: on to the next item.
  void ClickBtnNarrator();
  /// Takes the choice at list index (0–2), or the hidden choice for kHiddenChoice.
  void OnClickBtnSelect(int32_t index);
  /// Opens the settings window over the story.
  void ClickTxtSet();
  /// Developer: copies the scene layout to the clipboard as a scene script "ins" command.
  void ClickBtnNpc();

  /// Shows a dialogue line; hasOption keeps room on the right for choices.
  void LoadDialog(const Model::PlotItem& item, bool hasOption);
  /// Shows a narration.
  void LoadNarrator(const Model::PlotItem& item);
  /// Shows a scene and moves the story on (through the date card when the scene has a date).
  void LoadScene(const Model::PlotItem& item);
  /// Redraws a saved scene: background, place name, date (when given), music (silence for none).
  void LoadSceneImg(const std::string& sceneBgPath, const std::string& sceneName, const std::string& sceneDate,
                    const std::string& sceneBgm);
  /// Shows the choices the switches and properties allow.
  void LoadOption(const Model::PlotItem& item);
  /// Releases the scene objects whose name contains "Target".
  void ClearTarget();
  /// Releases every scene object.
  void ClearUiSceneTrs();
  /// Makes the dialogue box take taps or not.
  void ChangeDialogueActive(bool active);

  // --- Read-only views (the driver's dump, tests) -------------------------------------------
  /// Whether the dialogue box is on screen and takes taps.
  bool DialogueTakesTaps() const;
  /// The choice buttons on screen, in order: button name ("btnSelect1") and text.
  std::vector<std::pair<std::string, std::string>> VisibleChoices() const;
  /// The node under which scripted scene objects stand.
  engine::SceneObject* SceneTrs() const { return uiSceneTrs.Get(); }
  /// The place name on screen.
  std::string SceneNameText() const { return txtSceneName ? txtSceneName->GetText() : ""; }
  /// The story date on screen.
  std::string DateText() const { return txtDate ? txtDate->GetText() : ""; }

  /// The current background's name below "Assets/GameData/Images/Location/" (read by the save).
  std::string currentSceneImgPath;

 private:
  /// Applies a set-event list: properties added to, switches set once.
  static void ApplySetEvents(const Model::SetEvents& setEvents);
  /// Whether a choice's gate lets it be offered: one of its events that holds is enough.
  static bool ChoiceOffered(const Model::Select& choice);
  /// Moves to nextPlotId and arrives there.
  void GoTo(const std::string& nextPlotId);
  /// The story cannot go on: logs the reason and returns to the start menu.
  static void Abandon(const std::string& reason);
  /// One step of the developer skip; returns the id to walk to next, or nothing when it ends.
  std::optional<std::string> SkipStep(const Model::PlotItem& item);
  /// Leaves the current item after its Hide fade (at once for 0), running before first.
  void LeaveItem(std::function<void()> before);
  /// Gives one scene object back to the object manager's pool.
  static void ReleaseSceneObject(engine::SceneObject* obj);
  /// The dialogue text's rectangle offsets from its parent's edges (lower-left, upper-right).
  void SetDialogOffsets(engine::Vec2 offsetMin, engine::Vec2 offsetMax);

  engine::Ref<engine::Button> btnDialogue;
  engine::Ref<engine::Button> btnNarrator;
  engine::Ref<engine::Text> textDialog;
  engine::Ref<engine::Text> textNarrator;
  engine::Ref<engine::Button> btnNpc;
  engine::Ref<engine::SceneObject> option;
  engine::Ref<engine::Button> btnSelect1;
  engine::Ref<engine::Button> btnSelect2;
  engine::Ref<engine::Button> btnSelect3;
  engine::Ref<engine::Text> txtLeftName;
  engine::Ref<engine::Text> txtRightName;
  engine::Ref<engine::Image> imgProfileLeft;
  engine::Ref<engine::Image> imgProfileRight;
  engine::Ref<engine::Image> imgScene;
  engine::Ref<engine::Text> txtSceneName;
  engine::Ref<engine::Text> txtDate;
  engine::Ref<engine::Text> txtSet;
  engine::Ref<engine::SceneObject> uiSceneTrs;
  engine::Ref<engine::SceneObject> uiRecyclePoolTrs;
  bool isLoadGame = false;
  std::string sceneGo;

  /// The fade-out completion of a "next-" id, made once and reused.
  std::function<void()> nextChapterCallback_;
  /// How deeply LoadPlot calls are nested now.
  int stepDepth_ = 0;
};

}  // namespace GameData::Scripts::UIWnd
