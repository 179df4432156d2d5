#pragma once
// The story window, where the story is played: a view of the story model. It shows what PlotSys
// plays on it (dialogue lines with portraits, narration, choices, the scene's background, place
// and date; StoryWindowView) and forwards the player's taps, choices and keys to PlotSys, which
// steps the model; the scene's objects under its scene node are ScriptSys's. Its stepping names
// (LoadPlot, SkipPlot, TriggerHideEvent, ScriptMethod) are the story's, reached through it.
//
// The player's comforts live here too: lines typed out at the chosen text speed (a tap or key
// while typing shows the whole line first), the text size (the boxes grow so no text is cut),
// self-voicing of each line and set of choices, the top bar's 记录 (history), 自动 (auto-advance)
// and 跳过 (skip) with their keys, and hiding every control to see the picture.
#include <cstdint>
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
#include "game/sys/story_views.h"

namespace GameData::Scripts::Sys {
class PlotSys;
}

namespace GameData::Scripts::UIWnd {

class PlotWnd : public NoltFramework::UIFram::WndBase, public Sys::StoryWindowView {
  NOLT_COMPONENT("PlotWnd")

 public:
  /// The choice index that stands for the hidden choice (the EventType value SpecialHide).
  static constexpr int32_t kHiddenChoice = static_cast<int32_t>(Model::EventType::SpecialHide);

  // --- The story, through PlotSys -------------------------------------------------------------
  /// Arrives at the current plot id: "end" back to the start menu, "next-…" fades into the next
  /// chapter, anything else shows that item with its gate, sound, set events and scripts.
  void LoadPlot();
  /// Runs the script method named methodName with script; an error line when there is none.
  void ScriptMethod(const std::string& methodName, const std::string& script);
  /// Developer skip: walks forward without showing or applying items, up to the last item before
  /// a scene, an option or the end.
  void SkipPlot();
  /// A hidden-event target was pressed: the current item's hidden event or hidden choice.
  void TriggerHideEvent();

  // --- Display ------------------------------------------------------------------------------
  /// Finds the controls, hands the scene nodes to the scene scripts, binds the taps, points the
  /// object manager at this window's scene node and registers with PlotSys.
  void InitWnd(const NoltFramework::UIFram::ParaList& paraList) override;
  /// Hides the dialogue box until the story shows a line.
  void OnShow(const NoltFramework::UIFram::ParaList& paraList) override;
  /// Polls the developer skip (secondary pointer button, developer mode only), types the line on,
  /// and shows the modes' state in the top bar.
  void OnUpdate() override;
  /// The story's keys (the window's own focus over choices and top-bar controls aside):
  /// Return, Space and the wheel down go on (as a tap on the box or the book page); 1–9 take
  /// the k-th choice offered; Escape opens the settings; L and the wheel up the history; PageUp
  /// and Backspace roll back, PageDown forward; A toggles auto-advance, Tab the skip; H and the
  /// middle button hide the interface; C copies the line's text. While the interface is hidden,
  /// any key shows it again and does nothing else.
  bool OnKey(const std::string& key) override;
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
  /// Opens the history window.
  void ClickTxtHistory();
  /// Toggles auto-advance, and the skip of read lines.
  void ClickTxtAuto();
  void ClickTxtSkip();
  /// Hides every control of the window, leaving the picture (the scene and its characters); any
  /// press or key shows them again.
  void SetInterfaceHidden(bool hidden);
  bool InterfaceHidden() const { return interfaceHidden_; }
  /// Shows the whole line at once when it is being typed; false when it was all shown already.
  bool FinishTyping();
  /// Developer: copies the scene layout to the clipboard as a scene script "ins" command.
  void ClickBtnNpc();

  /// Shows a dialogue line; hasOption keeps room on the right for choices.
  void LoadDialog(const Model::PlotItem& item, bool hasOption);
  /// Shows a narration.
  void LoadNarrator(const Model::PlotItem& item);
  /// Draws a scene: background, place name, date (when given).
  void LoadSceneImg(const std::string& sceneBgPath, const std::string& sceneName, const std::string& sceneDate);
  /// Makes the dialogue box take taps or not.
  void ChangeDialogueActive(bool active);

  // --- StoryWindowView ----------------------------------------------------------------------
  void ShowLine(const Model::PlotItem& item, bool takesTaps) override;
  void ShowNarration(const Model::PlotItem& item) override;
  void ShowChoices(const Model::PlotItem& item, const std::vector<Model::OfferedChoice>& offered) override;
  void ShowScene(const Model::SceneState& scene) override;
  void SetDialogueTakesTaps(bool takes) override { ChangeDialogueActive(takes); }
  bool LineTyped() const override;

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

 protected:
  /// The visible choices, then the top bar's controls.
  std::vector<engine::SceneObject*> Focusables() const override;

 private:
  /// The dialogue text's rectangle offsets from its parent's edges (lower-left, upper-right).
  void SetDialogOffsets(engine::Vec2 offsetMin, engine::Vec2 offsetMax);
  /// Starts typing text on (all at once at the instant speed).
  void StartTyping(engine::Text* text);
  /// The texts' sizes from the preference, and the boxes grown to hold the text shown.
  void ApplyTextSize();
  /// Grows the dialogue box, the narration panel and the choice buttons to hold their texts.
  void FitBoxes();
  /// The top bar sets the place at its left and the date in its middle; a place or a date too
  /// long for that (a translation's, on a narrow screen) would run into the other or into the
  /// buttons, so then the two stand one above the other at the left, smaller.
  void FitTopBar();
  /// Shows or hides the speakers' name plates (the choices stand over them).
  void ShowNamePlates(bool shown);
  /// The story system, or null with the line that says the story cannot step.
  static Sys::PlotSys* Story();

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
  engine::Ref<engine::Text> txtHistory;
  engine::Ref<engine::Text> txtAuto;
  engine::Ref<engine::Text> txtSkip;
  engine::Ref<engine::SceneObject> topInfo;
  engine::Ref<engine::SceneObject> narratorPanel;
  engine::Ref<engine::SceneObject> imgUnhide;
  /// The text being typed on, characters shown so far (a fraction while between two).
  engine::Ref<engine::Text> typing_;
  float typed_ = 0;
  bool interfaceHidden_ = false;
  /// The objects SetInterfaceHidden hid, to show again.
  std::vector<engine::Ref<engine::SceneObject>> hiddenControls_;
  /// The designed font sizes of the texts the text size grows, and of the boxes.
  struct Designed {
    int dialogue = 38, narration = 40, choice = 34;
    float dialogueBoxHeight = 320, narratorPanelHeight = 420, choiceHeight = 90, optionHeight = 300;
    /// The top bar's place and date labels as the template lays them out.
    engine::LayoutData place, date;
    int placeFont = 40, dateFont = 36;
    engine::TextAnchor dateAlignment = engine::TextAnchor::MiddleCenter;
  } designed_;
  /// The text size applied last, percent.
  int32_t textSize_ = 100;
  /// What the top bar was last fitted to (its labels and width): FitTopBar lays text out only
  /// when one of them changed, not on every line.
  struct TopBarFit {
    std::string place, date, button;
    int buttonFont = 0;
    float width = -1;
    bool operator==(const TopBarFit&) const = default;
  } fittedTopBar_;
  engine::Ref<engine::SceneObject> uiSceneTrs;
  engine::Ref<engine::SceneObject> uiRecyclePoolTrs;
};

}  // namespace GameData::Scripts::UIWnd
