// The story's scene laid out against the story window at every supported screen shape: the
// window's controls are read from the window itself at 1280 × 720, 1920 × 1080, 2400 × 1080,
// 1024 × 768 and 1080 × 1920, with short Chinese texts and with English ones as long as the
// edition's longest (the boxes grow for them); then every branch of the game's own story is
// played on the story model, in Chinese and in English, and at each point where it waits for the player every character and tap target on the
// stage must stand inside the part of the scene the screen shows and under no control the item
// shows (the dialogue box, the speaker's portrait and name plate, the choice buttons, the top
// bar), and no tap target may lie under a character.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/record/xml_codec.h"
#include "game/model/characters.h"
#include "game/model/stage.h"
#include "game/model/story_edition.h"
#include "game/model/string_table.h"
#include "game/ui/story_fixture.h"
#include "tools/nolt-plot/story_play.h"

namespace GameData::Scripts::testing {
namespace {

using namespace story;
using engine::Rect;
using engine::Vec2;

/// The characters' box (the template's): what the figure fills and the pointer hits.
constexpr Vec2 kCharacterSize{150, 150};

/// The window's controls at one screen shape, in the scene node's units (its origin the canvas's
/// centre).
struct WindowLayout {
  std::string shape;
  int width = 0, height = 0;   ///< the screen's
  Rect shown;                  ///< the part of the scene the screen shows
  Rect dialogue, topBar;
  Rect portrait[2], namePlate[2];  ///< by PicLocation: left, right
};

bool Overlap(const Rect& a, const Rect& b) {
  const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > 0.5f && h > 0.5f;
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
         inner.x + inner.width <= outer.x + outer.width + 0.5f && inner.y + inner.height <= outer.y + outer.height + 0.5f;
}

Rect Around(Vec2 centre, Vec2 size) { return {centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y}; }

std::string Text(const Rect& r) {
  std::ostringstream out;
  out << "(" << r.x << ", " << r.y << ") to (" << r.x + r.width << ", " << r.y + r.height << ")";
  return out.str();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class StoryLayoutTest : public StoryFixture {
 protected:
  /// A control's rectangle in the scene node's units.
  Rect InScene(const std::string& path) {
    const engine::SceneObject* control = Wnd()->GetSceneObject()->Find(path);
    const engine::SceneObject* scene = Wnd()->SceneTrs();
    EXPECT_NE(control, nullptr) << path;
    if (!control || !scene) return {};
    const Rect local = control->LocalRect();
    const engine::Affine2D toScene = scene->WorldMatrix().Inverse();
    Vec2 low{1e30f, 1e30f}, high{-1e30f, -1e30f};
    for (Vec2 corner : {Vec2{local.x, local.y}, Vec2{local.x + local.width, local.y},
                        Vec2{local.x, local.y + local.height}, Vec2{local.x + local.width, local.y + local.height}}) {
      const engine::Vec3 p = toScene.Apply(control->TransformPoint({corner.x, corner.y, 0}));
      low = {std::min(low.x, p.x), std::min(low.y, p.y)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    return {low.x, low.y, high.x - low.x, high.y - low.y};
  }

  /// Shows each kind of item once at the current screen shape and reads where the controls are:
  /// the items whose ids start with prefix ("c1-" + "l", "r", "o2", "o3").
  WindowLayout Measure(int width, int height, const std::string& prefix) {
    runtime.GetPlatform().SetScreenSize(width, height);
    WindowLayout layout;
    layout.shape = std::to_string(width) + " × " + std::to_string(height);
    layout.width = width;
    layout.height = height;
    auto show = [&](const std::string& id) {
      OpenAt(id);
      app.Step(3);
    };
    show(prefix + "l");
    layout.shown = InScene("Scene/SceneTrs");
    layout.dialogue = InScene("btnDialogue");
    layout.topBar = InScene("TopInfo");
    layout.portrait[0] = InScene("btnDialogue/imgProfileLeft");
    layout.namePlate[0] = InScene("btnDialogue/imgProfileLeft/name");
    show(prefix + "r");
    layout.portrait[1] = InScene("btnDialogue/imgProfileRight");
    layout.namePlate[1] = InScene("btnDialogue/imgProfileRight/name");
    return layout;
  }

  /// The buttons the window shows for these choices of the item at the layout's screen shape
  /// (they grow with their texts), measured once for each.
  const std::vector<Rect>& ChoiceButtons(const WindowLayout& layout, const Model::PlotItem& item,
                                         const std::vector<Model::OfferedChoice>& offered) {
    std::string key = layout.shape + " " + item.PlotId;
    for (const Model::OfferedChoice& choice : offered) key += " " + std::to_string(choice.index);
    auto [at, added] = buttons_.try_emplace(key);
    if (!added) return at->second;
    runtime.GetPlatform().SetScreenSize(layout.width, layout.height);
    app.Step();
    Wnd()->ShowChoices(item, offered);
    app.Step(3);
    for (size_t k = 1; k <= std::min<size_t>(offered.size(), 3); ++k) {
      at->second.push_back(InScene("btnDialogue/Option/btnSelect" + std::to_string(k)));
    }
    return at->second;
  }

 private:
  std::map<std::string, std::vector<Rect>> buttons_;
};

TEST_F(StoryLayoutTest, EveryCharacterAndTargetStandsInViewAndUnderNoControlAtEveryShape) {
  // The English edition's longest line: the dialogue box grows for it.
  const std::string line =
      "The night he came back, three years ago... I saw Wei Lan standing alone in the bell tower till dawn. He had "
      "his ear pressed to the bell, as if listening to someone talk inside it.";
  SetStory({{Line("c1-l", "c1-r", "左边的话"), Line("c1-r", "end", "右边的话", true), Line("c1-el", "c1-er", line),
             Line("c1-er", "end", line, true),
             Choices("c1-o3", {Choice("一", "end"), Choice("二", "end"), Choice("三", "end")})}});
  NewGame();
  std::vector<WindowLayout> layouts, englishLayouts;
  for (auto [width, height] : {std::pair{1280, 720}, {1920, 1080}, {2400, 1080}, {1024, 768}, {1080, 1920}}) {
    layouts.push_back(Measure(width, height, "c1-"));
    englishLayouts.push_back(Measure(width, height, "c1-e"));
  }
  runtime.GetPlatform().SetScreenSize(1920, 1080);
  EXPECT_FLOAT_EQ(layouts[3].shown.width, 1440) << "4:3 shows the middle 1440 units";
  EXPECT_FLOAT_EQ(layouts[1].shown.width, 1920);
  const std::vector<Rect>& three =
      ChoiceButtons(layouts[1], *Plot().FindPlot("c1-o3"), {{0, "一"}, {1, "二"}, {2, "三"}});
  ASSERT_EQ(three.size(), 3u);
  EXPECT_GT(three[0].y, three[2].y) << "the first choice on top";

  Model::PlotData data;
  Model::Characters cast;
  std::string error;
  ASSERT_TRUE(engine::rec::FromXmlString(ReadFile(NOLT_SOURCE_DIR "/Assets/GameData/Data/Xml/PlotData.xml"), data,
                                         &error))
      << error;
  ASSERT_TRUE(engine::rec::FromXmlString(ReadFile(NOLT_SOURCE_DIR "/Assets/GameData/Data/Xml/Characters.xml"), cast,
                                         &error))
      << error;

  std::set<std::string> faults;
  int looked = 0;
  const std::vector<WindowLayout>* measured = &layouts;
  std::string edition = "zh";
  auto check = [&](const Model::Story& story) {
    const Model::PlotItem* item = story.Current();
    if (!item || item->PlotType == Model::PlotType::Book) return;
    const Model::StoryState& state = story.State();
    ++looked;
    for (const WindowLayout& layout : *measured) {
      std::vector<std::pair<std::string, Rect>> controls{{"the top bar", layout.topBar}};
      auto speaker = [&](const Model::PlotItem* line) {
        if (!line || !line->Dialog) return;
        const int side = line->Dialog->PicLocation == Model::PicLocation::Right ? 1 : 0;
        controls.push_back({"the speaker's portrait", layout.portrait[side]});
        controls.push_back({"the speaker's name plate", layout.namePlate[side]});
      };
      if (item->PlotType == Model::PlotType::Dialog) {
        controls.push_back({"the dialogue box", layout.dialogue});
        speaker(item);
      } else if (item->PlotType == Model::PlotType::Option) {
        controls.push_back({"the dialogue box", layout.dialogue});
        speaker(story.Find(state.lastDialoguePlotId));
        const std::vector<Rect>& buttons = ChoiceButtons(layout, *item, story.OfferedChoices());
        for (size_t k = 0; k < buttons.size(); ++k) {
          controls.push_back({"choice button " + std::to_string(k + 1), buttons[k]});
        }
      }
      std::vector<std::pair<std::string, Rect>> characters, targets;
      for (const Model::StageActor& actor : state.stage) {
        if (actor.name == Model::Stage::kLineRender || actor.name == Model::Stage::kBlackMask) continue;
        if (actor.releaseAfterMove && actor.moveSeconds > 0) continue;  // on its way off the stage
        const bool target = actor.name == Model::Stage::kPointTarget;
        (target ? targets : characters).push_back({actor.name, Around(actor.position, target ? actor.size : kCharacterSize)});
      }
      auto fault = [&](const std::string& what) {
        faults.insert(edition + ", " + layout.shape + ", " + state.plotId + ": " + what);
      };
      for (const auto* group : {&characters, &targets}) {
        for (const auto& [name, box] : *group) {
          if (!Inside(box, layout.shown)) fault(name + " at " + Text(box) + " is not wholly on the screen");
          for (const auto& [control, rect] : controls) {
            if (Overlap(box, rect)) fault(name + " at " + Text(box) + " is under " + control + " " + Text(rect));
          }
        }
      }
      for (const auto& [name, box] : targets) {
        for (const auto& [character, figure] : characters) {
          if (Overlap(box, figure)) fault("the tap target at " + Text(box) + " is under " + character);
        }
      }
    }
  };
  NoltTools::PlayOptions options;
  EXPECT_TRUE(NoltTools::PlayStory(data, &cast, options, check).Ok());
  EXPECT_GT(looked, 1000) << "every branch was played";

  Model::StringTable english;
  ASSERT_TRUE(engine::rec::FromXmlString(ReadFile(NOLT_SOURCE_DIR "/Assets/GameData/Data/Xml/Strings/en.xml"),
                                         english, &error))
      << error;
  measured = &englishLayouts;
  edition = "en";
  EXPECT_TRUE(NoltTools::PlayStory(*Model::MakeEdition(data, english).data, &cast, options, check).Ok());
  std::string all;
  for (const std::string& f : faults) all += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << all;
}

}  // namespace
}  // namespace GameData::Scripts::testing
