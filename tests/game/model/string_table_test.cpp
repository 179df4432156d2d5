// The story's strings and the edition of a language: which texts are strings and under which
// keys, when a translation is shown, that an edition changes texts and nothing else, and that a
// slot saved in one language loads in the other at the same line.
#include "game/model/string_table.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "framework/util/nolt_log.h"
#include "game/model/plot_builders.h"
#include "game/model/shown_text.h"
#include "game/model/story.h"
#include "game/model/story_edition.h"
#include "game/model/story_save.h"

namespace GameData::Scripts::testing {
namespace {

using namespace story;
using Model::StringTable;
using Model::TranslatedString;

/// A chapter with one text of every kind, a choice that sets the ending, and a gate on it.
Model::PlotData Sample() {
  Model::PlotData data;
  // The reference stays valid because no second chapter is appended to the list after it is taken.
  Model::Chapter& c1 = data.ChapterList.emplace_back();
  c1.Id = "c1";
  c1.Title = "雨夜来客";
  c1.PlotItemList = {
      Page("c1-p1", "c1-p2", "林栖手记", "我受雇来沉钟城。"),
      Place("c1-p2", "c1-p3", "旧城街道", "霜降前三日"),
      Line("c1-p3", "c1-p4", "只有檐下的$yellow$灯笼$end$还亮着。"),
      Choices("c1-p4", {Choice("照实说。", "c1-p5"), Choice("打个哈哈。", "c1-p5")}),
      Narration("c1-p5", "c1-p6", "  雨又下了起来。  "),
      Line("c1-p6", "end", "走吧。"),
  };
  // Both choices lead to c1-p5, so this event is what tells them apart. Picking the second one
  // gives the ending switch the value 玩笑, and that value also becomes a string of its own,
  // c1-p4.choice2.ending.
  c1.PlotItemList[3].Option->SelectList[1].SetEvents = Sets({{"c1-结局", "玩笑", EventType::SwitchValue}});
  // An ordinary switch beside the ending's: its value "true" must not turn up among the story's
  // strings.
  c1.PlotItemList[4].SetEvents = Sets({SetSwitch("c1-见过", "true")});
  // The last line is reached when the ending switch holds 玩笑, thus after the second choice;
  // otherwise the story goes on to "end".
  c1.PlotItemList[5].GetEvents = Gate(EventType::SwitchValue, "c1-结局", "玩笑", "end");
  return data;
}

/// The English of every string of Sample, each made from its current source.
StringTable English(const Model::PlotData& data) {
  // The order must match that of StoryStrings, since the loop below pairs the two lists by index
  // and does not compare keys. The tests also pick entries by position, for example 2 for the book
  // page, 6 for the coloured line and 12 for the last line.
  const std::vector<std::pair<std::string, std::string>> english = {
      {"c1.title", "Guests on a Rainy Night"},
      {"c1-p1.title", "Lin Qi's Notebook"},
      {"c1-p1.text", "I was hired to come to Chenzhong."},
      {"c1-p2.name", "Old Town Street"},
      {"c1-p2.date", "Three days before Frost's Descent"},
      {"c1-p3.name", "Wei Lan"},
      {"c1-p3.text", "Only the <color=#FFFF00FF>lanterns</color> under the eaves still burned."},
      {"c1-p4.choice1", "Tell the truth."},
      {"c1-p4.choice2", "Laugh it off."},
      {"c1-p4.choice2.ending", "The Jest"},
      {"c1-p5.text", "The rain began again."},
      {"c1-p6.name", "Wei Lan"},
      {"c1-p6.text", "Come on."},
  };
  StringTable table;
  table.Language = "en";
  const std::vector<Model::StoryString> strings = Model::StoryStrings(data);
  // A story with fewer strings than this list makes at() throw. The hash is taken from the story's
  // present text, so the entries start out fresh, and a test that wants a stale one has to replace
  // the hash.
  for (size_t i = 0; i < english.size(); ++i) {
    table.StringList.push_back({english[i].first, Model::SourceHash(strings.at(i).source), english[i].second});
  }
  return table;
}

TEST(StoryStringsTest, EveryTextAPlayerReadsIsAStringKeyedByItsLineAndField) {
  std::vector<std::string> keys, sources;
  for (const Model::StoryString& s : Model::StoryStrings(Sample())) {
    keys.push_back(s.key);
    sources.push_back(s.source);
  }
  // Strings follow the order of the items, with a title or name ahead of its text. Choices count
  // from 1, so SelectList[1] is choice2, and the ending's name comes right after the choice that
  // sets it.
  EXPECT_EQ(keys, (std::vector<std::string>{"c1.title", "c1-p1.title", "c1-p1.text", "c1-p2.name", "c1-p2.date",
                                            "c1-p3.name", "c1-p3.text", "c1-p4.choice1", "c1-p4.choice2",
                                            "c1-p4.choice2.ending", "c1-p5.text", "c1-p6.name", "c1-p6.text"}));
  // As stored, trimmed; the ending's name is the value its switch is given.
  EXPECT_EQ(sources[6], "只有檐下的$yellow$灯笼$end$还亮着。");
  EXPECT_EQ(sources[9], "玩笑");
  EXPECT_EQ(sources[10], "雨又下了起来。");
}

TEST(StoryStringsTest, ATranslationShowsWhenItIsMadeFromTheSourceAndKeepsItsMarkup) {
  // Entry 6 is c1-p3.text, the one string in Sample with a colour, so it can show both a kept and
  // a lost markup.
  const Model::StoryString line = Model::StoryStrings(Sample()).at(6);
  const std::string hash = Model::SourceHash(line.source);
  struct Case {
    const char* name;
    std::optional<TranslatedString> translation;
    Model::TranslationState state;
  };
  // Each refused case differs from a good translation in one respect. The stale one, for instance,
  // keeps the right colour and has just the wrong hash, and the blank one has the right hash but
  // nothing except whitespace.
  const Case cases[] = {
      {"none", std::nullopt, Model::TranslationState::Untranslated},
      {"an empty one", TranslatedString{line.key, hash, "  \n"}, Model::TranslationState::Untranslated},
      {"made from another source", TranslatedString{line.key, Model::SourceHash("旧的"), "Only the $yellow$lanterns$end$."},
       Model::TranslationState::Stale},
      {"without the colour", TranslatedString{line.key, hash, "Only the lanterns still burned."},
       Model::TranslationState::MarkupDiffers},
      {"another colour", TranslatedString{line.key, hash, "Only the $red$lanterns$end$."},
       Model::TranslationState::MarkupDiffers},
      {"the marker written as its tag", TranslatedString{line.key, hash, "Only the <color=#FFFF00FF>lanterns</color>."},
       Model::TranslationState::Fresh},
      {"the colour moved", TranslatedString{line.key, hash, "Lit still: $yellow$the lanterns$end$."},
       Model::TranslationState::Fresh},
  };
  for (const Case& c : cases) {
    // A missing translation goes in as a null pointer, which StateOf must report as untranslated.
    EXPECT_EQ(Model::StateOf(line, c.translation ? &*c.translation : nullptr), c.state) << c.name;
  }
  EXPECT_EQ(hash.size(), 8u);
  EXPECT_TRUE(Model::IsSourceHash(hash));
  // One trailing space changes the hash, so it has to be taken from the source as StoryStrings
  // gives it, already trimmed, and not from the raw text of the item.
  EXPECT_NE(hash, Model::SourceHash(line.source + " "));
}

TEST(StoryStringsTest, LanguageTags) {
  for (const char* tag : {"en", "zh", "pt-BR", "zh-Hant", "sr-Latn-RS", "de-1996"}) EXPECT_TRUE(Model::IsLanguageTag(tag)) << tag;
  // Refused here are an empty part, a one-letter or overlong language, a leading digit, an
  // underscore, and dots or slashes. Digits are fine in a later part, as de-1996 shows above.
  for (const char* tag : {"", "e", "en-", "-en", "en_US", "../en", "en/x", "languages-x", "1en"}) {
    EXPECT_FALSE(Model::IsLanguageTag(tag)) << tag;
  }
}

/// The plot data with every string emptied: what an edition may not change.
Model::PlotData WithoutTexts(Model::PlotData data) {
  // The parameter is taken by value. Ids, targets, gates and events are left alone, so comparing
  // two results shows a change in any of them.
  for (Model::Chapter& chapter : data.ChapterList) {
    chapter.Title.clear();
    for (Model::PlotItem& item : chapter.PlotItemList) {
      // The comma operator keeps both calls under the one condition; a semicolon in its place
      // would run the second call on items without a book.
      if (item.Book) item.Book->BookName.clear(), item.Book->SetContent("");
      if (item.Scene) item.Scene->SceneName.clear(), item.Scene->Date.clear();
      if (item.Dialog) item.Dialog->Name.clear(), item.Dialog->SetContent("");
      if (item.Narrator) item.Narrator->SetContent("");
      if (item.Option) {
        for (Model::Select& choice : item.Option->SelectList) choice.SetContent("");
      }
    }
  }
  return data;
}

TEST(StoryEditionTest, PutsInTheFreshTranslationsAndKeepsEveryIdGateAndEvent) {
  engine::Runtime runtime;
  const Model::PlotData source = Sample();
  // Three of the 13 entries are spoiled, each in a different way, which gives the 10 of 13 in the
  // summary below. The extra c9-p1.text entry matches no string of the story and must not alter
  // that count.
  StringTable table = English(source);
  table.StringList[2].Hash = Model::SourceHash("旧的书页");                   // the book page: stale
  table.StringList[6].Text = "Only the lanterns under the eaves still burned.";  // the line: its colour lost
  table.StringList.erase(table.StringList.begin() + 12);                     // the last line: none
  table.StringList.push_back({"c9-p1.text", Model::SourceHash("别处"), "Elsewhere."});  // orphaned: ignored

  const Model::StoryEdition edition = Model::MakeEdition(source, table);
  const Model::Chapter& c1 = edition.data->ChapterList[0];
  EXPECT_EQ(c1.Title, "Guests on a Rainy Night");
  EXPECT_EQ(c1.PlotItemList[0].Book->BookName, "Lin Qi's Notebook");
  EXPECT_EQ(c1.PlotItemList[0].Book->Content(), "我受雇来沉钟城。");
  EXPECT_EQ(c1.PlotItemList[1].Scene->Date, "Three days before Frost's Descent");
  // The translation that lost its colour is dropped whole and the source line shows instead, with
  // its $yellow$ and $end$ markers given out as tags.
  EXPECT_EQ(c1.PlotItemList[2].Dialog->Content(), "只有檐下的<color=#FFFF00FF>灯笼</color>还亮着。");
  EXPECT_EQ(c1.PlotItemList[3].Option->SelectList[1].Content(), "Laugh it off.");
  EXPECT_EQ(Model::NarrationText(*c1.PlotItemList[4].Narrator), "The rain began again.");
  EXPECT_EQ(c1.PlotItemList[5].Dialog->Name, "Wei Lan");
  EXPECT_EQ(c1.PlotItemList[5].Dialog->Content(), "走吧。");

  EXPECT_EQ(WithoutTexts(*edition.data), WithoutTexts(source));
  // The switch keeps the source value because the gate on c1-p6 compares against it; a translated
  // value would close that gate. The translated name is looked up separately through EndingName,
  // which gives back a name it has no translation for, such as 钟下.
  EXPECT_EQ(c1.PlotItemList[3].Option->SelectList[1].SetEvents->SetEventList[0].Value, "玩笑");
  EXPECT_EQ(edition.data->EndingName("玩笑"), "The Jest");
  EXPECT_EQ(edition.data->EndingName("钟下"), "钟下");

  EXPECT_EQ(edition.untranslated, std::vector<std::string>{"c1-p6.text"});
  EXPECT_EQ(edition.stale, std::vector<std::string>{"c1-p1.text"});
  EXPECT_EQ(edition.markupDiffers, std::vector<std::string>{"c1-p3.text"});
  EXPECT_EQ(edition.Summary(),
            "en: 10 of 13 strings translated; 3 show the source text (1 untranslated, 1 stale, 1 with markup unlike "
            "the source's)");
  EXPECT_EQ(Model::MakeEdition(source, English(source)).Summary(), "en: all 13 strings translated");
}

/// The text of the first line or narration among the beats.
std::string ShownText(const Model::Beats& beats) {
  // Beats of other kinds are passed over, and the result is empty when there is neither a line nor
  // a narration.
  for (const Model::Beat& b : beats) {
    if (const auto* line = std::get_if<Model::beat::Line>(&b)) return line->item->Dialog->Content();
    if (const auto* narration = std::get_if<Model::beat::Narration>(&b)) return Model::NarrationText(*narration->item->Narrator);
  }
  return "";
}

TEST(StoryEditionTest, ASlotSavedInOneLanguageLoadsInTheOtherAtTheSameLine) {
  engine::Runtime runtime;
  NoltFramework::Util::NoltLog::InitEngine();
  engine::LogCapture log;
  auto source = std::make_shared<const Model::PlotData>(Sample());
  auto english = Model::MakeEdition(*source, English(*source)).data;
  // The explicit pointer types give both pairs the same type, which the braced list needs. The
  // first pass saves in Chinese and loads in English, the second the other way round.
  for (const auto& [from, to] : {std::pair{source, std::shared_ptr<const Model::PlotData>(english)},
                                 std::pair{std::shared_ptr<const Model::PlotData>(english), source}}) {
    Model::StoryState state;
    Model::Story story(state);
    story.SetPlotData(from);
    story.NewGame(nullptr, 1);
    // The guard ends the loop after 20 taps, so a story that stops advancing fails the assertion
    // below instead of hanging the test.
    for (int guard = 0; guard < 20 && state.plotId != "c1-p4"; ++guard) story.Tap();
    ASSERT_EQ(state.plotId, "c1-p4");
    // Index 1 is the second choice, which sets the ending switch. With index 0 the gate on c1-p6
    // would send the story to "end", and the next assertion would fail.
    story.Choose(1);
    for (int guard = 0; guard < 20 && state.plotId != "c1-p6"; ++guard) story.Tap();
    ASSERT_EQ(state.plotId, "c1-p6");
    const Model::Archive slot = Model::SlotArchive(state, 1, "2024/03/07 09:05:30", {});

    std::string problem;
    std::optional<Model::RestoredStory> restored = Model::RestoreStory(slot, nullptr, to.get(), &problem);
    ASSERT_TRUE(restored) << problem;
    // An empty movedFrom means the saved place was found as it stood in the other edition, with no
    // move to another line.
    EXPECT_TRUE(restored->movedFrom.empty());
    EXPECT_EQ(restored->state.plotId, "c1-p6");
    EXPECT_EQ(restored->state.switches, state.switches);
    Model::StoryState loaded = restored->state;
    Model::Story resumed(loaded);
    resumed.SetPlotData(to);
    ASSERT_TRUE(resumed.IndexChapter());
    // Comparing the pointers tells which edition was loaded: the text must be in that language,
    // not in the one the slot was saved in.
    EXPECT_EQ(ShownText(resumed.Present()), to == source ? "走吧。" : "Come on.");
    // The gate on the ending's switch holds in either language: the line was reached, not skipped.
    EXPECT_EQ(loaded.switches.Find("c1-结局") ? *loaded.switches.Find("c1-结局") : "", "玩笑");
  }
}

TEST(ShownTextTest, SpacesBesideChineseGoAndSpacesBetweenLatinWordsStay) {
  // A plain space goes if either neighbour is Chinese text or full-width punctuation. In "Qiro
  // Kiro 眯起眼睛" the first space stands between Latin letters and stays, while the second touches 眯
  // and goes. Double spaces between Latin words, line breaks and the full-width space are kept.
  const std::pair<const char*, const char*> cases[] = {
      {"雨 刚停， 石板路", "雨刚停，石板路"},
      {"摸了摸 Qiro 的头", "摸了摸Qiro的头"},
      {"The rain  had stopped.", "The rain  had stopped."},
      {"Qiro Kiro 眯起眼睛", "Qiro Kiro眯起眼睛"},
      {"全角　空格 stays", "全角　空格stays"},
      {"line one\nline two", "line one\nline two"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(Model::WithoutStraySpaces(text), shown) << text;
}

}  // namespace
}  // namespace GameData::Scripts::testing
