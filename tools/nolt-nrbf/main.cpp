// nolt-nrbf: prints a binary object payload (a .bytes table, or a text asset inside a bundle) as
// indented JSON.
//   nolt-nrbf Assets/GameData/Data/Binary/PlotData.bytes
//   nolt-nrbf --bundle bundles/assetbundleconfig --asset assetbundleconfig
#include <zip.h>

#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "engine/core/log.h"
#include "engine/platform/file_io.h"
#include "engine/platform/program.h"
#include "engine/record/nrbf/nrbf_json.h"
#include "engine/record/nrbf/nrbf_reader.h"

namespace {

// Payloads and bundle entries larger than this are refused rather than read into memory.
constexpr size_t kMaxPayloadBytes = size_t{512} << 20;
// Bundles larger than this are refused.
constexpr size_t kMaxBundleBytes = size_t{1} << 30;

// Returns the exit code so that a caller can report and leave in one statement, `return
// Fail(...)`.
int Fail(const std::string& message) {
  std::cerr << "nolt-nrbf: " << message << "\n";
  return engine::kExitFailed;
}

// On failure returns nullopt with the reason in `error`. The bytes are copied into a vector, so
// for a moment memory holds the payload twice.
std::optional<std::vector<uint8_t>> ReadFile(const std::string& path, std::string& error) {
  std::string bytes;
  if (!engine::ReadFileLimited(path, kMaxPayloadBytes, &bytes, &error)) return std::nullopt;
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Uses up `ze`: the text belongs to the error object, so it is copied before zip_error_fini
// releases it, and the caller must not finish `ze` again.
std::string ZipError(zip_error_t* ze) {
  std::string text = zip_error_strerror(ze);
  zip_error_fini(ze);
  return text;
}

/// The names of the archive's entries, comma-separated ("no assets" for an empty one).
std::string AssetNames(zip_t* archive) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count <= 0) return "no assets";
  std::string names;
  for (zip_int64_t i = 0; i < count; ++i) {
    // The name belongs to the archive, so it is copied into the list while the archive is open; an
    // entry whose name cannot be had is listed as "?".
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    names += (names.empty() ? "" : ", ") + std::string(name ? name : "?");
  }
  return names;
}

// Reads the whole bundle into memory and opens it there. Once the archive is open, every branch
// sets either `result` or `error` and falls through to the single zip_discard at the end.
std::optional<std::vector<uint8_t>> ReadAsset(const std::string& bundle, const std::string& asset, std::string& error) {
  std::string zipBytes;
  if (!engine::ReadFileLimited(bundle, kMaxBundleBytes, &zipBytes, &error)) return std::nullopt;
  zip_error_t ze;
  zip_error_init(&ze);
  // The 0 leaves the buffer's ownership here, so zipBytes must outlive the archive.
  zip_source_t* source = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &ze);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &ze) : nullptr;
  if (!archive) {
    // Only a successful open takes over the source; after a failed one it still has to be freed
    // here.
    if (source) zip_source_free(source);
    error = "cannot open bundle " + bundle + ": " + ZipError(&ze);
    return std::nullopt;
  }
  // From here on errors are kept in the archive or the opened file, so `ze` is no longer needed.
  zip_error_fini(&ze);
  std::optional<std::vector<uint8_t>> result;
  zip_stat_t st;
  // With no flags the match is exact, with case and folders included.
  zip_int64_t index = zip_name_locate(archive, asset.c_str(), 0);
  if (index < 0) {
    error = "bundle " + bundle + " has no asset " + asset + "; it holds " + AssetNames(archive);
  } else if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
    error = "cannot read the size of " + asset + " in " + bundle + ": " + zip_strerror(archive);
  } else if (st.size > kMaxPayloadBytes) {
    error = asset + " in " + bundle + " is " + std::to_string(st.size) + " bytes, more than this tool reads";
  } else if (zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0)) {
    // The size was checked against kMaxPayloadBytes above, which bounds this allocation.
    std::vector<uint8_t> bytes(st.size);
    zip_int64_t got = zip_fread(file, bytes.data(), bytes.size());
    // The negative result is tested first, because the cast would turn -1 into a huge unsigned
    // number. A short read is a failure too, so no partly filled buffer reaches the parser.
    if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) {
      error = "cannot read " + asset + " in " + bundle + ": " + zip_file_strerror(file);
    } else {
      result = std::move(bytes);
    }
    zip_fclose(file);
  } else {
    error = "cannot open " + asset + " in " + bundle + ": " + zip_strerror(archive);
  }
  // Closes the archive without writing and frees its source. It must come after the error texts
  // are built, as they read from the archive.
  zip_discard(archive);
  return result;
}

// Takes the payload from a file or a bundle, parses it and prints it as JSON. Each failure becomes
// one line and an exit code, which main hands on.
int Run(int argc, char** argv) {
  CLI::App app{"Prints a .NET binary object payload ([MS-NRBF]) as indented JSON."};
  GameData::Scripts::AddVersion(app, "nolt-nrbf");
  std::string file;
  std::string bundle;
  std::string asset;
  app.add_option("file", file, "payload file to print");
  auto* bundleOption = app.add_option("--bundle", bundle, "asset bundle (zip archive) holding the payload");
  auto* assetOption = app.add_option("--asset", asset, "name of the text asset inside the bundle");
  // Each option requires the other, so --bundle or --asset alone is refused while the command line
  // is parsed.
  bundleOption->needs(assetOption);
  assetOption->needs(bundleOption);
  app.footer("Exit codes: 0 printed; 1 the payload could not be read, parsed or printed (one line says why); "
             "2 a bad command line.");
  if (std::optional<int> code = GameData::Scripts::ParseCommandLine(app, argc, argv)) return *code;
  // The two are equal when both sources are missing or both are given; exactly one must be named.
  if (file.empty() == bundle.empty()) {
    std::cerr << "nolt-nrbf: give either FILE or --bundle ZIP --asset NAME (see --help)\n";
    return engine::kExitUsage;
  }
  // Keeps the engine's log lines off standard error, so that the line from Fail stands alone.
  engine::Log::SetStderrEnabled(false);

  // Whatever goes wrong below (memory) ends in one line, never an abort.
  try {
    std::string error;
    std::optional<std::vector<uint8_t>> bytes = file.empty() ? ReadAsset(bundle, asset, error) : ReadFile(file, error);
    if (!bytes) return Fail(error);
    std::optional<engine::nrbf::Document> doc = engine::nrbf::Parse(*bytes, error);
    if (!doc) return Fail((file.empty() ? asset + " in " + bundle : file) + ": " + error);
    // Text outside ASCII is printed as it is, and invalid UTF-8 is replaced where the default
    // handler would throw. dump builds the complete string first, so an exception in it leaves no
    // partial JSON on the output.
    std::cout << engine::nrbf::ToJson(*doc).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
              << "\n";
    return engine::kExitDone;
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  engine::StartProgram();
  // Run is evaluated as an argument, so it has finished printing before FinishProgram starts.
  return engine::FinishProgram("nolt-nrbf", Run(argc, argv));
}
