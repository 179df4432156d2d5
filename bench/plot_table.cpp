// Reading the plot table: the binary table ([MS-NRBF]) decoded into the plot records, against
// pugixml parsing the same table as XML and against reading the records from that XML, on a
// generated table of about 10 MB. All in one run, in MB/s of each form's own bytes.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include "engine/core/log.h"
#include "engine/record/nrbf/nrbf_record.h"
#include "engine/record/xml_codec.h"
#include "game/model/plot_data.h"

namespace {

using namespace GameData::Scripts::Model;

/// A story of dialogue, narration, scenes and options, with gates and set-events, of about 10 MB
/// as a binary table.
const PlotData& BigPlot() {
  // The lambda runs once, on the first call, and later calls return the same table, so the three
  // benchmarks work from equal content. Each calls it before its timed loop, which keeps the
  // building out of the figures. 40 chapters of 500 items give 20,000 items.
  static const PlotData plot = [] {
    PlotData data;
    for (int c = 1; c <= 40; ++c) {
      Chapter chapter;
      chapter.Id = "c" + std::to_string(c);
      chapter.Title = "第" + std::to_string(c) + "章";
      for (int p = 1; p <= 500; ++p) {
        std::string id = chapter.Id + "-p" + std::to_string(p);
        std::string next = chapter.Id + "-p" + std::to_string(p + 1);
        // The first match wins, so the order of the tests sets the mix: item 50 is an Option
        // although it divides by 10, item 30 is a Scene although it divides by 3, and item 9 is a
        // Narrator. A chapter gets 1 Book, 20 Options and 40 Scenes.
        PlotType type = p == 1 ? PlotType::Book : p % 25 == 0 ? PlotType::Option : p % 10 == 0 ? PlotType::Scene
                                                 : p % 3 == 0  ? PlotType::Narrator
                                                               : PlotType::Dialog;
        PlotItem item(type, id, next);
        // The id makes each text different within the table.
        std::string text = "夜色压低了城墙，" + id + "处的钟声久久不散，$red$危$end$站在门口，看着远处的灯火。";
        if (item.Book) item.Book->SetContent(text);
        if (item.Narrator) item.Narrator->SetContent(text);
        if (item.Dialog) {
          item.Dialog->Name = "危澜";
          item.Dialog->PicPath = "危";
          item.Dialog->SetContent(text);
        }
        if (item.Scene) {
          item.Scene->SceneName = "旧城街道";
          item.Scene->BgPath = "旧城街道";
          item.Scene->Date = "三月初七";
        }
        if (item.Option) {
          for (int s = 0; s < 3; ++s) {
            Select choice;
            choice.NextPlotId = next;
            choice.SetContent("选择" + std::to_string(s));
            choice.SetEvents = SetEvents{};
            choice.SetEvents->SetEventList.push_back({"勇气", "1", EventType::Property, "勇气加一"});
            item.Option->SelectList.push_back(std::move(choice));
          }
        }
        // Gates fall on every seventh item whatever its type, 71 in a chapter; item 175 is an
        // Option and has a gate too.
        if (p % 7 == 0) {
          item.GetEvents = GetEvents{};
          item.GetEvents->NoMatchNextPlotId = next;
          item.GetEvents->GetEventList.push_back({"c1-答老人", "true", EventType::SwitchBool});
        }
        chapter.PlotItemList.push_back(std::move(item));
      }
      data.ChapterList.push_back(std::move(chapter));
    }
    return data;
  }();
  return plot;
}

void BM_PlotTableNrbfDecode(benchmark::State& state) {
  engine::Log::SetStderrEnabled(false);
  const std::vector<uint8_t> bytes = engine::nrbf::WriteRecord(BigPlot());
  for (auto _ : state) {
    // A fresh record for each pass keeps a decode from meeting the lists of the one before; its
    // destruction is timed as well.
    PlotData read;
    bool ok = engine::nrbf::ReadRecord(bytes, read);
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes.size() * state.iterations()));
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_PlotTableNrbfDecode)->Unit(benchmark::kMillisecond);

void BM_PlotTablePugixmlParse(benchmark::State& state) {
  const std::string xml = engine::rec::ToXmlString(BigPlot());
  for (auto _ : state) {
    pugi::xml_document doc;
    // load_buffer parses a private copy and leaves xml unchanged, so each pass reads the same
    // text.
    auto result = doc.load_buffer(xml.data(), xml.size());
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(xml.size() * state.iterations()));
  state.counters["MB"] = static_cast<double>(xml.size()) / 1e6;
}
BENCHMARK(BM_PlotTablePugixmlParse)->Unit(benchmark::kMillisecond);

void BM_PlotTableXmlRecordRead(benchmark::State& state) {
  const std::string xml = engine::rec::ToXmlString(BigPlot());
  for (auto _ : state) {
    PlotData read;
    bool ok = engine::rec::FromXmlString(xml, read);
    benchmark::DoNotOptimize(ok);
  }
  // The byte count is that of the same XML as in BM_PlotTablePugixmlParse, so these two rates
  // compare directly. The binary rate is taken over its own byte count, so compare times with that
  // one.
  state.SetBytesProcessed(static_cast<int64_t>(xml.size() * state.iterations()));
}
BENCHMARK(BM_PlotTableXmlRecordRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
