// Binary table speed: writing, parsing and binding a table about the size of the game's plot data
// (a few thousand items with events, tags and payload pages).
#include <benchmark/benchmark.h>

#include "engine/record/nrbf/nrbf_reader.h"
#include "engine/record/nrbf/nrbf_record.h"
#include "tests/engine/record/nrbf/nrbf_fixture.h"

namespace {

using namespace engine::nrbf;
using namespace engine::nrbf::fixture;

// Makes a table of the given number of items by repeating the fixture's first one. The fixture
// must supply at least one item, and that item must have its Book set, since both are used
// unchecked.
Table BigTable(int items) {
  Table t = FilledTable();
  // Copied, not referenced: clearing the list below destroys the element it came from.
  const Item model = t.Items[0];
  t.Items.clear();
  for (int i = 0; i < items; ++i) {
    Item item = model;
    // Numbering gives each item its own id and page text: i = 0 becomes "c1-p1" with page 0 in the
    // content.
    item.ItemId = "c1-p" + std::to_string(i + 1);
    item.Book->content = "第" + std::to_string(i) + "页的内容，足够长的一段中文文字。";
    t.Items.push_back(std::move(item));
  }
  return t;
}

void BM_WriteTable(benchmark::State& state) {
  const Table table = BigTable(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> out = WriteRecord(table);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  // Throughput is the size of one output times the passes, as each pass writes the same table.
  state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_WriteTable)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_ParseTable(benchmark::State& state) {
  // Serialised once before the loop, so only parsing is timed.
  const std::vector<uint8_t> bytes = WriteRecord(BigTable(static_cast<int>(state.range(0))));
  std::string error;
  for (auto _ : state) {
    // The document is also destroyed inside the loop, so freeing it counts towards the time.
    std::optional<Document> doc = Parse(bytes, error);
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes.size() * state.iterations()));
}
BENCHMARK(BM_ParseTable)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_ReadTable(benchmark::State& state) {
  const std::vector<uint8_t> bytes = WriteRecord(BigTable(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    // A fresh table each pass keeps data from the previous read out of the next one.
    Table table;
    bool ok = ReadRecord(bytes, table);
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes.size() * state.iterations()));
}
BENCHMARK(BM_ReadTable)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
