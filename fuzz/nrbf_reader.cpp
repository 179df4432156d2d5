// libFuzzer target for the binary object codec. Any input must either read or fail with a message,
// never crash; whatever reads must write, read back, and write back to the same bytes; its root
// must bind to the test records or fail cleanly, cycles and shared objects included; and the
// one-pass decoder must accept nothing the document reader refuses, and read the same records,
// whole or streamed.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/record/nrbf/nrbf_binding.h"
#include "engine/record/nrbf/nrbf_json.h"
#include "engine/record/nrbf/nrbf_reader.h"
#include "engine/record/nrbf/nrbf_record.h"
#include "engine/record/nrbf/nrbf_writer.h"
#include "fuzz/fuzz_support.h"
#include "tests/engine/record/nrbf/nrbf_fixture.h"

namespace {

using namespace engine::nrbf;

// Array items a re-written payload may not be able to afford: the reader budgets null runs by input
// size, and writing drops what follows the message end and merges null runs.
constexpr size_t kAffordableItems = size_t{1} << 20;

size_t ArrayItems(const Document& doc) {
  size_t n = 0;
  std::vector<const Value*> pending;
  for (const Value& v : doc.records) pending.push_back(&v);
  while (!pending.empty()) {
    const Value* v = pending.back();
    pending.pop_back();
    const std::vector<Value>* children = v->object ? &v->object->members : v->array ? &v->array->items : nullptr;
    if (!children) continue;
    if (v->array) n += children->size();
    for (const Value& c : *children) pending.push_back(&c);
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nolt::fuzz::QuietLog();

  const std::span<const uint8_t> bytes(data, size);
  std::string error;
  std::optional<Document> doc = Parse(bytes, error);
  engine::nrbf::fixture::Table decoded;
  const bool decodedOk = internal::DecodeRecord(bytes, engine::rec::TypeOf<engine::nrbf::fixture::Table>(), &decoded);
  // Streamed through a small window, a few bytes a read, it reads the same as whole.
  size_t at = 0;
  auto read = [&](uint8_t* dst, size_t n) {
    const size_t k = std::min({n, size_t{3}, size - at});
    std::copy(data + at, data + at + k, dst);
    at += k;
    return k;
  };
  engine::nrbf::fixture::Table streamed;
  const bool streamedOk =
      internal::DecodeRecord(size, read, engine::rec::TypeOf<engine::nrbf::fixture::Table>(), &streamed, 16);
  if (streamedOk != decodedOk || (decodedOk && WriteRecord(streamed) != WriteRecord(decoded))) __builtin_trap();
  if (!doc) {
    if (error.rfind("nrbf: offset ", 0) != 0 || decodedOk) __builtin_trap();
    return 0;
  }
  (void)ToJson(*doc).dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);

  std::vector<uint8_t> again = Write(*doc, &error);
  if (again.empty()) __builtin_trap();
  std::optional<Document> reread = Parse(again, error);
  if (reread) {
    if (Write(*reread) != again) __builtin_trap();
  } else if (ArrayItems(*doc) <= kAffordableItems) {
    __builtin_trap();
  }

  engine::nrbf::fixture::Table table;
  const bool tableOk = ReadRecord(*doc, engine::rec::TypeOf<engine::nrbf::fixture::Table>(), &table, &error);
  // Compared as written bytes: NaNs equal nothing.
  if (decodedOk && (!tableOk || WriteRecord(decoded) != WriteRecord(table))) __builtin_trap();
  engine::nrbf::fixture::Node node;
  ReadRecord(*doc, engine::nrbf::fixture::NodeType(), &node, &error);
  return 0;
}
