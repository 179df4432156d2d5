// The story in another language: the edition made from the source plot data and a table that
// translates every string (or half of them), on the game's own story and on a generated story of
// 20,000 items, beside decoding the same story's binary table, the cost a load pays already.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/log.h"
#include "engine/record/nrbf/nrbf_record.h"
#include "game/model/plot_file.h"
#include "game/model/story_edition.h"
#include "game/model/string_table.h"

namespace {

using namespace GameData::Scripts::Model;

/// 40 chapters of 500 items: lines, narrations, a scene every tenth, an option every 25th.
PlotData Generated() {
  PlotData data;
  for (int c = 1; c <= 40; ++c) {
    Chapter& chapter = data.ChapterList.emplace_back();
    chapter.Id = "c" + std::to_string(c);
    chapter.Title = "第" + std::to_string(c) + "章";
    for (int p = 1; p <= 500; ++p) {
      const std::string id = chapter.Id + "-p" + std::to_string(p);
      PlotType type = p == 1 ? PlotType::Book : p % 25 == 0 ? PlotType::Option : p % 10 == 0 ? PlotType::Scene
                                               : p % 3 == 0  ? PlotType::Narrator
                                                             : PlotType::Dialog;
      PlotItem& item = chapter.PlotItemList.emplace_back(type, id, chapter.Id + "-p" + std::to_string(p + 1));
      const std::string text = "夜色压低了城墙，" + id + "处的钟声久久不散，$red$危$end$站在门口。";
      if (item.Book) item.Book->BookName = "手记", item.Book->SetContent(text);
      if (item.Narrator) item.Narrator->SetContent(text);
      if (item.Dialog) item.Dialog->Name = "危澜", item.Dialog->SetContent(text);
      if (item.Scene) item.Scene->SceneName = "旧城街道", item.Scene->Date = "三月初七";
      if (item.Option) {
        item.Option->SelectList.resize(3);
        for (Select& choice : item.Option->SelectList) choice.SetContent("选择");
      }
    }
  }
  return data;
}

const PlotData& GameStory() {
  static const PlotData story = [] {
    std::string why;
    std::optional<PlotData> data = ReadPlotDataFile(NOLT_SOURCE_DIR "/Assets/GameData/Data/Xml/PlotData.xml", &why);
    return data ? *data : PlotData{};
  }();
  return story;
}

const PlotData& BigStory() {
  static const PlotData story = Generated();
  return story;
}

/// A table that translates every `every`-th string of the story.
StringTable TableOf(const PlotData& story, size_t every) {
  StringTable table;
  table.Language = "en";
  const std::vector<StoryString> strings = StoryStrings(story);
  for (size_t i = 0; i < strings.size(); i += every) {
    table.StringList.push_back({strings[i].key, SourceHash(strings[i].source), "Night pressed down on the walls."});
  }
  return table;
}

void BM_MakeEdition(benchmark::State& state, const PlotData& (*story)(), size_t every) {
  engine::Log::SetStderrEnabled(false);
  const StringTable table = TableOf(story(), every);
  for (auto _ : state) {
    StoryEdition edition = MakeEdition(story(), table);
    benchmark::DoNotOptimize(edition.data);
  }
  state.counters["strings"] = static_cast<double>(StoryStrings(story()).size());
}
BENCHMARK_CAPTURE(BM_MakeEdition, GameStoryAllTranslated, &GameStory, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MakeEdition, GeneratedAllTranslated, &BigStory, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MakeEdition, GeneratedHalfTranslated, &BigStory, 2)->Unit(benchmark::kMillisecond);

void BM_DecodeTheSameStory(benchmark::State& state) {
  const std::vector<uint8_t> bytes = engine::nrbf::WriteRecord(BigStory());
  for (auto _ : state) {
    PlotData read;
    benchmark::DoNotOptimize(engine::nrbf::ReadRecord(bytes, read));
  }
}
BENCHMARK(BM_DecodeTheSameStory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
