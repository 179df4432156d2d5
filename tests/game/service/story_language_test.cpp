// The language the game plays the story in: its table read from the bundles as the build packs
// it, the source text where it has none, one line for a language without a table, a broken one
// told as broken content.
#include "game/service/story_language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "framework/resource/asset_bundle_manager.h"
#include "framework/resource/res_frame_config.h"
#include "framework/util/nolt_log.h"
#include "game/model/interface_text.h"
#include "game/model/plot_builders.h"
#include "game/service/content_faults.h"
#include "support/temp_dir.h"
#include "tools/nolt-pack/packer.h"

namespace GameData::Scripts::testing {
namespace {

using namespace story;

/// Packs the project's tables of one kind ("Strings", "Interface") into project/out, one binary
/// table per language in the data bundle; false (with the packer's first error) when that fails.
::testing::AssertionResult PackTables(const nolt::testing::TempDir& project, const std::string& kind) {
  project.Write("Assets/GameData/BundleLayout.json", R"({"tables": [{"source": "Assets/GameData/Data/Xml/)" + kind +
                                                         R"(/*.xml", "record": "StringTable", "output": "Assets/GameData/Data/Binary/)" +
                                                         kind + R"(_*.bytes"}], "bundles": [{"name": "data", "paths": ["Assets/GameData/Data/Binary"]}]})");
  NoltTools::PackOptions packing;
  packing.projectRoot = project.Path();
  packing.outputDir = project / "out";
  const NoltTools::PackReport packed = NoltTools::Pack(packing);
  // The error text travels in the result, so the caller's ASSERT_TRUE prints why the packing
  // failed.
  if (!packed.errors.empty()) return ::testing::AssertionFailure() << packed.errors.front();
  return ::testing::AssertionSuccess();
}

/// Opens the bundles packed into project/out for the runtime, the log open.
bool OpenBundles(engine::Runtime& runtime, const nolt::testing::TempDir& project) {
  NoltFramework::Util::NoltLog::InitEngine();
  // The path and the bundle switch are both set before the load, which has to look in project/out
  // and nowhere else.
  runtime.GetPlatform().SetPackagedDataPath(project / "out");
  NoltFramework::ResFram::ResFrameConfig::SetLoadFormAB(true);
  return NoltFramework::ResFram::Manager::AssetBundleManager::Instance()->LoadAssetBundleConfig();
}

// One StoryLanguage goes through four states in turn: the source language, xx with a good table,
// fr without one and yy with a broken one. The steps share its state, the log and the list of
// faults, so their order matters: the check that there are no faults must come before yy adds one.
TEST(StoryLanguageTest, TheStoryPlaysInTheChosenLanguageFromItsPackedTable) {
  nolt::testing::TempDir project{"nolt-language"};
  // A table entry carries the hash of the source text it was translated from. The title's hash is
  // that of the title used below, so it is current; the line's hash is that of another text, so it
  // is stale.
  project.Write("Assets/GameData/Data/Xml/Strings/xx.xml",
                "<StringTable Language=\"xx\"><String Id=\"c1.title\" Hash=\"" + Model::SourceHash("雨夜") +
                    "\">A Rainy Night</String><String Id=\"c1-p1.text\" Hash=\"" + Model::SourceHash("旧的") +
                    "\">Stale</String></StringTable>");
  // Put straight into the packed folder and before packing, so the bundle holds a table for yy
  // that is present but unreadable.
  project.Write("Assets/GameData/Data/Binary/Strings_yy.bytes", "not a table");
  ASSERT_TRUE(PackTables(project, "Strings"));

  engine::Runtime runtime;
  engine::LogCapture log;
  ASSERT_TRUE(OpenBundles(runtime, project));
  // These two texts, the title and the one narration, are all the story has to translate.
  auto source = std::make_shared<Model::PlotData>();
  Model::Chapter& c1 = source->ChapterList.emplace_back();
  c1.Id = "c1";
  c1.Title = "雨夜";
  c1.PlotItemList = {Narration("c1-p1", "end", "雨又下了起来。")};
  Service::StoryLanguage& language = *Service::StoryLanguage::Instance();

  EXPECT_EQ(language.Current(), "zh");
  // Shared pointers compare by address, so this asks for the very same object and not for an equal
  // copy.
  EXPECT_EQ(language.Apply(source), source) << "the source language plays the source";
  EXPECT_EQ(language.Typography().speakerMark, "：");
  // A name that looks like a path is refused with an error, and the language from before stays in
  // force.
  language.Choose("../xx");
  EXPECT_EQ(language.Current(), "zh");
  EXPECT_TRUE(log.Contains("StoryLanguage: \"../xx\" names no language", engine::LogSeverity::Error));

  language.Choose("xx");
  std::shared_ptr<Model::PlotData> edition = language.Apply(source);
  // A translation has to be a separate object. If it were the source itself, the later check on
  // the source's title would fail as well.
  ASSERT_NE(edition, source);
  EXPECT_EQ(edition->ChapterList[0].Title, "A Rainy Night");
  EXPECT_EQ(edition->ChapterList[0].PlotItemList[0].Narrator->Content(), "雨又下了起来。");
  EXPECT_EQ(source->ChapterList[0].Title, "雨夜") << "the source stays as it was";
  EXPECT_EQ(language.Typography().speakerMark, ": ") << "the views mark a translation's words as Latin text";
  // Of the two strings the title's hash matches, which makes 1 translated; the narration's does
  // not, which makes 1 in the source text and 1 stale.
  EXPECT_TRUE(log.Contains("StoryLanguage: xx: 1 of 2 strings translated; 1 show the source text (1 stale)",
                           engine::LogSeverity::Warning));

  // Counts the matching lines, since a plain Contains could not tell one from two. The log is
  // captured by reference, so each call sees it as it is then.
  auto noTable = [&log] {
    const std::vector<engine::LogLine> lines = log.Lines();
    return std::count_if(lines.begin(), lines.end(), [](const engine::LogLine& line) {
      return line.text.find("StoryLanguage: the story has no string table for \"fr\"") != std::string::npos;
    });
  };
  language.Choose("fr");
  // Two calls stand for a story loaded twice in the same language; the second must add no line.
  EXPECT_EQ(language.Apply(source), source);
  EXPECT_EQ(language.Apply(source), source);
  EXPECT_EQ(noTable(), 1) << "one line for the language, however often the story is loaded";
  EXPECT_EQ(language.Typography().speakerMark, "：") << "without a table the source text shows, marked as such";
  EXPECT_TRUE(Service::ContentFaults::All().empty()) << "a language without a table is no broken content";

  language.Choose("yy");
  EXPECT_EQ(language.Apply(source), source);
  // The size is asserted first because front() needs an entry to return.
  ASSERT_EQ(Service::ContentFaults::All().size(), 1u);
  EXPECT_EQ(Service::ContentFaults::All().front(), "读取语言表失败：Assets/GameData/Data/Binary/Strings_yy.bytes（内容无法读取）");
}

// The interface follows the language from its packed table, over the source's; the languages
// offered are those the bundles hold; the run's end gives the next run the source language.
TEST(StoryLanguageTest, TheInterfaceSpeaksTheChosenLanguageFromItsPackedTable) {
  nolt::testing::TempDir project{"nolt-language"};
  // Read before a language is chosen, so this is the source wording. It gives the entry below a
  // current hash, and the checks for a return to the source compare with it.
  const std::string start = Model::UiText("menu.start");
  project.Write("Assets/GameData/Data/Xml/Interface/xx.xml",
                "<StringTable Language=\"xx\"><String Id=\"menu.start\" Hash=\"" + Model::SourceHash(start) +
                    "\">Begin</String></StringTable>");
  // A table without entries still gets packed, so zh counts among the languages the bundles hold.
  project.Write("Assets/GameData/Data/Xml/Interface/zh.xml", "<StringTable Language=\"zh\"/>");
  ASSERT_TRUE(PackTables(project, "Interface"));
  {
    // The inner block ends the run before the last check reads the text once more.
    engine::Runtime runtime;
    engine::LogCapture log;
    ASSERT_TRUE(OpenBundles(runtime, project));
    Service::StoryLanguage& language = *Service::StoryLanguage::Instance();
    EXPECT_EQ(language.Languages(), (std::vector<std::string>{"xx", "zh"}));

    language.Choose("xx");
    // The texts are read after Choose and ApplyInterface have both run, and each change of
    // language below repeats the pair.
    language.ApplyInterface();
    EXPECT_EQ(Model::UiText("menu.start"), "Begin");
    // The xx table holds menu.start alone, so menu.load has to fall back to the source's own
    // entry.
    EXPECT_EQ(Model::UiText("menu.load"), Model::InterfaceText().Text("menu.load")) << "the rest in the source text";
    language.Choose("fr");
    language.ApplyInterface();
    // Going from xx to a language without a table must also drop "Begin", or the interface would
    // keep showing the language before.
    EXPECT_EQ(Model::UiText("menu.start"), start);
    EXPECT_TRUE(log.Contains("StoryLanguage: the interface has no string table for \"fr\"", engine::LogSeverity::Error));
    language.Choose("xx");
    language.ApplyInterface();
    EXPECT_EQ(Model::UiText("menu.start"), "Begin") << "a language chosen again keeps its table";
  }
  EXPECT_EQ(Model::UiText("menu.start"), start) << "a run's end puts the source language back";
}

}  // namespace
}  // namespace GameData::Scripts::testing
