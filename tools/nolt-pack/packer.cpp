#include "tools/nolt-pack/packer.h"

#include <zip.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "engine/asset/asset.h"
#include "engine/platform/file_io.h"
#include "engine/platform/platform.h"
#include "engine/record/json_codec.h"
#include "engine/record/nrbf/nrbf_record.h"
#include "engine/record/xml_codec.h"
#include "framework/resource/resource_items.h"
#include "framework/util/crc32.h"
#include "game/model/characters.h"
#include "game/model/plot_data.h"

namespace NoltTools {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using NoltFramework::ResFram::Item::ABBase;
using NoltFramework::ResFram::Item::AssetBundleConfig;

constexpr const char* kConfigBundle = "assetbundleconfig";
// Fixed entry times keep the archives byte-identical from one build to the next.
constexpr time_t kEntryTime = 315532800;  // 1980-01-01, the earliest time a zip entry holds

/// The record types a binary table can hold, by the name the layout file gives.
const engine::rec::TypeDesc* TableType(const std::string& name) {
  static const std::map<std::string, const engine::rec::TypeDesc*> types = {
      {"PlotData", &engine::rec::TypeOf<GameData::Scripts::Model::PlotData>()},
      {"Characters", &engine::rec::TypeOf<GameData::Scripts::Model::Characters>()},
  };
  auto it = types.find(name);
  return it == types.end() ? nullptr : it->second;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// What the packer reads is bounded: assets by PackOptions::maxAssetBytes, the XML sources of
// tables and the layout by what a story could need.
constexpr size_t kMaxSourceBytes = size_t{1} << 30;
constexpr size_t kMaxLayoutBytes = size_t{16} << 20;

/// Empty when path is a relative path that stays inside the folder it is taken from; else why not.
std::string EscapeProblem(const std::string& path) {
  fs::path p(path);
  if (path.empty()) return "is empty";
  if (p.has_root_path()) return "is absolute";
  fs::path normal = p.lexically_normal();
  if (!normal.empty() && *normal.begin() == "..") return "leads out of the project folder";
  return "";
}

/// Empty when name can be a bundle file of the output folder (no folders, no way out of it).
std::string BundleNameProblem(const std::string& name) {
  if (name.empty()) return "is empty";
  if (name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos || name.find('\0') != std::string::npos) {
    return "is not a plain file name (no folders, no \"..\")";
  }
  return "";
}

/// Writes bytes to path unless the file already holds exactly them; true when it wrote. A write
/// replaces the file whole (WriteFileAtomic), so a failure keeps the old file and no temporary.
bool WriteIfChanged(const fs::path& path, const std::string& bytes, std::string* error) {
  std::error_code ec;
  std::string old;
  if (fs::file_size(path, ec) == bytes.size() && !ec && engine::ReadFileLimited(path.string(), bytes.size(), &old) &&
      old == bytes) {
    return false;
  }
  fs::create_directories(path.parent_path(), ec);
  return engine::WriteFileAtomic(path.string(), bytes, error);
}

/// Whether an entry is in a compressed format already (images, sounds): deflating it again gains
/// a percent or two and costs the game an inflate at every first load, so it is stored as it is.
bool IsCompressedFormat(const std::string& name) {
  const std::string extension = fs::path(name).extension().string();
  return extension == ".png" || extension == ".jpg" || extension == ".mp3";
}

/// Whether the archive at path holds exactly these entries, in this order, with these bytes and
/// each stored the way MakeZip stores it: then it need not be deflated and written again.
/// Inflating to compare costs a fraction of deflating, and leaves no doubt.
bool ArchiveHolds(const fs::path& path, const Entries& entries) {
  int code = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!za) return false;
  bool same = zip_get_num_entries(za, 0) == static_cast<zip_int64_t>(entries.size());
  std::vector<char> buffer(size_t{1} << 16);
  for (size_t i = 0; same && i < entries.size(); ++i) {
    const auto& [name, bytes] = entries[i];
    zip_stat_t st;
    same = zip_stat_index(za, i, 0, &st) == 0 && (st.valid & ZIP_STAT_NAME) && (st.valid & ZIP_STAT_SIZE) &&
           name == st.name && st.size == bytes.size() && (st.valid & ZIP_STAT_COMP_METHOD) &&
           (st.comp_method == ZIP_CM_STORE) == IsCompressedFormat(name);
    zip_file_t* file = same ? zip_fopen_index(za, i, 0) : nullptr;
    same = file != nullptr;
    size_t at = 0;
    while (same) {
      zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
      if (n <= 0) {
        same = n == 0 && at == bytes.size();
        break;
      }
      size_t got = static_cast<size_t>(n);
      same = at + got <= bytes.size() && std::memcmp(buffer.data(), bytes.data() + at, got) == 0;
      at += got;
    }
    if (file) zip_fclose(file);
  }
  zip_discard(za);
  return same;
}

/// A zip archive of the entries (name → bytes), in memory.
bool MakeZip(const Entries& entries, std::string* out, std::string* error) {
  zip_error_t zerr;
  zip_error_init(&zerr);
  zip_source_t* mem = zip_source_buffer_create(nullptr, 0, 0, &zerr);
  zip_t* za = mem ? zip_open_from_source(mem, ZIP_TRUNCATE, &zerr) : nullptr;
  if (!za) {
    *error = std::string("cannot create a zip archive: ") + zip_error_strerror(&zerr);
    zip_error_fini(&zerr);
    if (mem) zip_source_free(mem);
    return false;
  }
  zip_source_keep(mem);
  for (const auto& [name, bytes] : entries) {
    zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
    zip_int64_t index = src ? zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      if (src) zip_source_free(src);
      *error = "cannot add \"" + name + "\" to a zip archive: " + zip_strerror(za);
      zip_discard(za);
      zip_source_free(mem);
      return false;
    }
    zip_file_set_mtime(za, static_cast<zip_uint64_t>(index), kEntryTime, 0);
    if (IsCompressedFormat(name)) zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  if (zip_close(za) < 0) {
    *error = std::string("cannot finish a zip archive: ") + zip_strerror(za);
    zip_discard(za);
    zip_source_free(mem);
    return false;
  }
  zip_stat_t st;
  bool ok = zip_source_stat(mem, &st) == 0 && zip_source_open(mem) == 0;
  if (ok) {
    out->resize(static_cast<size_t>(st.size));
    ok = zip_source_read(mem, out->data(), st.size) == static_cast<zip_int64_t>(st.size);
    zip_source_close(mem);
  }
  zip_source_free(mem);
  if (!ok) *error = "cannot read back a zip archive";
  return ok;
}

struct BundleRule {
  std::string name;
  std::vector<std::string> paths;
};

/// Every asset path a template names through {"asset": PATH}.
void CollectAssetRefs(const Json& j, std::set<std::string>& out) {
  if (j.is_object()) {
    if (auto a = j.find("asset"); a != j.end() && a->is_string() && j.size() == 1) out.insert(a->get<std::string>());
    for (const auto& [k, v] : j.items()) CollectAssetRefs(v, out);
  } else if (j.is_array()) {
    for (const auto& v : j) CollectAssetRefs(v, out);
  }
}

class Packer {
 public:
  explicit Packer(const PackOptions& o) : o_(o), root_(fs::absolute(o.projectRoot)) {}

  PackReport Run() {
    Json layout;
    if (!ReadLayout(&layout)) return report_;
    BuildTables(layout);
    if (!report_.errors.empty()) return report_;
    std::vector<BundleRule> rules = ReadRules(layout);
    if (!report_.errors.empty()) return report_;
    AssignAssets(rules);
    WriteBundles();
    return report_;
  }

  /// The asset paths the layout packs, read from the folders; nothing is built or written.
  std::vector<std::string> Assets(std::vector<std::string>* errors) {
    Json layout;
    if (ReadLayout(&layout)) {
      std::vector<BundleRule> rules = ReadRules(layout);
      if (report_.errors.empty()) AssignAssets(rules);
    }
    *errors = report_.errors;
    std::vector<std::string> paths;
    if (!errors->empty()) return paths;
    for (const auto& [path, owner] : owner_) paths.push_back(path);
    return paths;
  }

 private:
  void Error(std::string what) { report_.errors.push_back(std::move(what)); }
  void Tell(const std::string& status) const {
    if (o_.progress) o_.progress(status);
  }
  /// A path of the layout (relative to the project root, or absolute) as a file path.
  fs::path InProject(const std::string& path) const { return engine::ProjectFilePath(root_.string(), path); }

  bool ReadLayout(Json* layout) {
    std::string text, why;
    fs::path path = InProject(o_.layoutFile);
    if (!engine::ReadFileLimited(path.string(), kMaxLayoutBytes, &text, &why)) {
      Error("the bundle layout: " + why);
      return false;
    }
    std::string err;
    auto parsed = engine::rec::ParseJson(text, &err);
    if (!parsed || !parsed->is_object()) {
      Error("the bundle layout \"" + path.string() + "\" is not a JSON object: " + err);
      return false;
    }
    *layout = std::move(*parsed);
    return true;
  }

  void BuildTables(const Json& layout) {
    auto tables = layout.find("tables");
    if (tables == layout.end()) return;
    for (const Json& t : *tables) {
      std::string source = t.value("source", ""), record = t.value("record", ""), output = t.value("output", "");
      const engine::rec::TypeDesc* type = TableType(record);
      if (source.empty() || output.empty() || !type) {
        Error("a table needs \"source\", \"output\" and a known \"record\" (PlotData or Characters); got " + t.dump());
        continue;
      }
      if (!InsideProject("the table source", source) || !InsideProject("the table output", output)) continue;
      Tell("table " + output);
      std::string xml, err;
      if (!engine::ReadFileLimited(InProject(source).string(), kMaxSourceBytes, &xml, &err)) {
        Error("the table source: " + err);
        continue;
      }
      std::shared_ptr<void> value = type->ops.make();
      if (!engine::rec::FromXmlString(*type, xml, value.get(), &err)) {
        Error(source + ": " + err);
        continue;
      }
      std::vector<uint8_t> bytes = engine::nrbf::WriteRecord(*type, value.get(), &err);
      if (bytes.empty()) {
        Error(source + ": cannot write it as a binary table: " + err);
        continue;
      }
      // The game streams a table from its bundle: a bigger one would pack, then fail to load.
      if (bytes.size() > o_.maxTableBytes) {
        Error(source + ": the binary table \"" + output + "\" would be " + std::to_string(bytes.size()) +
              " bytes, more than the " + std::to_string(o_.maxTableBytes) +
              " bytes the game reads of a table; it is not written");
        continue;
      }
      tableOutputs_.insert(output);
      err.clear();
      WriteIfChanged(InProject(output), std::string(bytes.begin(), bytes.end()), &err);
      if (!err.empty()) Error(err);
      ++report_.tables;
    }
  }

  std::vector<BundleRule> ReadRules(const Json& layout) {
    std::vector<BundleRule> rules;
    auto bundles = layout.find("bundles");
    if (bundles == layout.end() || !bundles->is_array()) {
      Error("the bundle layout has no \"bundles\" array");
      return rules;
    }
    std::set<std::string> names{kConfigBundle};
    for (const Json& b : *bundles) {
      BundleRule rule;
      rule.name = b.value("name", "");
      if (std::string why = BundleNameProblem(rule.name); !why.empty()) {
        Error("the bundle name \"" + rule.name + "\" " + why);
        continue;
      }
      if (!names.insert(rule.name).second) {
        Error("every bundle needs a name of its own; \"" + rule.name + "\" is repeated");
        continue;
      }
      for (const Json& p : b.value("paths", Json::array())) {
        if (p.is_string() && InsideProject("the path of bundle \"" + rule.name + "\"", p.get<std::string>())) {
          rule.paths.push_back(p.get<std::string>());
        }
      }
      rules.push_back(std::move(rule));
    }
    return rules;
  }

  void AssignAssets(const std::vector<BundleRule>& rules) {
    for (const BundleRule& rule : rules) {
      for (const std::string& p : rule.paths) {
        fs::path dir = InProject(p);
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) {
          report_.warnings.push_back("bundle \"" + rule.name + "\": no folder \"" + p + "\"; nothing packed from it");
          continue;
        }
        for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
          if (!it->is_regular_file()) continue;
          std::string name = it->path().filename().string();
          if (name.empty() || name[0] == '.' || it->path().extension() == ".tmp") continue;
          std::string assetPath = fs::relative(it->path(), root_).generic_string();
          // A link can lead out of the project; such an entry name would lead out of the
          // folder of whoever unpacks it.
          if (!EscapeProblem(assetPath).empty()) {
            Error("\"" + it->path().string() + "\" lies outside the project folder; it is not packed");
            continue;
          }
          // The longest bundle path that holds the asset wins.
          auto found = owner_.find(assetPath);
          if (found == owner_.end() || found->second.second < p.size()) owner_[assetPath] = {rule.name, p.size()};
        }
      }
    }
  }

  void WriteBundles() {
    std::map<std::string, std::vector<std::string>> byBundle;
    for (const auto& [path, owner] : owner_) byBundle[owner.first].push_back(path);
    AssetBundleConfig config;
    std::string err;
    size_t done = 0;
    for (const auto& [bundle, paths] : byBundle) {
      Tell("bundle " + std::to_string(++done) + " of " + std::to_string(byBundle.size()) + ": " + bundle + " (" +
           std::to_string(paths.size()) + " assets)");
      Entries entries;
      for (const std::string& path : paths) {
        std::string bytes, why;
        const uint64_t limit = tableOutputs_.contains(path) ? o_.maxTableBytes : o_.maxAssetBytes;
        if (!engine::ReadFileLimited(InProject(path).string(), static_cast<size_t>(limit), &bytes, &why)) {
          Error(why);
          continue;
        }
        ABBase entry;
        entry.Path = path;
        entry.Crc = NoltFramework::Util::Crc32::GetCrc32(path);
        entry.ABName = bundle;
        entry.AssetName = path;
        entry.ABDependce = Dependencies(path, bytes, bundle);
        config.ABList.push_back(std::move(entry));
        entries.emplace_back(path, std::move(bytes));
        ++report_.assets;
      }
      WriteArchive(bundle, entries);
    }
    std::vector<uint8_t> bytes = engine::nrbf::WriteRecord(engine::rec::TypeOf<AssetBundleConfig>(), &config, &err);
    if (bytes.empty()) {
      Error("cannot write the asset index: " + err);
      return;
    }
    WriteArchive(kConfigBundle, {{kConfigBundle, std::string(bytes.begin(), bytes.end())}});
  }

  std::vector<std::string> Dependencies(const std::string& path, const std::string& bytes, const std::string& own) {
    if (fs::path(path).extension() != ".prefab") return {};
    auto doc = engine::rec::ParseJson(bytes);
    if (!doc) {
      Error("the template \"" + path + "\" is not valid JSON");
      return {};
    }
    std::set<std::string> refs;
    CollectAssetRefs(*doc, refs);
    std::set<std::string> bundles;
    for (const std::string& ref : refs) {
      auto it = owner_.find(ref);
      if (it == owner_.end()) {
        Error("the template \"" + path + "\" names \"" + ref + "\", which no bundle holds");
      } else if (it->second.first != own) {
        bundles.insert(it->second.first);
      }
    }
    return {bundles.begin(), bundles.end()};
  }

  void WriteArchive(const std::string& bundle, const Entries& entries) {
    fs::path path = fs::absolute(o_.outputDir) / bundle;
    ++report_.bundles;
    if (ArchiveHolds(path, entries)) return;
    std::string zipBytes, err;
    if (!MakeZip(entries, &zipBytes, &err)) {
      Error("bundle \"" + bundle + "\": " + err);
      return;
    }
    if (WriteIfChanged(path, zipBytes, &err)) ++report_.bundlesWritten;
    if (!err.empty()) Error(err);
  }

  /// Whether a path of the layout stays inside the project folder; an error line when not.
  bool InsideProject(const std::string& what, const std::string& path) {
    std::string why = EscapeProblem(path);
    if (!why.empty()) Error(what + " \"" + path + "\" " + why);
    return why.empty();
  }

  const PackOptions& o_;
  fs::path root_;
  PackReport report_;
  std::map<std::string, std::pair<std::string, size_t>> owner_;  // asset path → (bundle, rule path length)
  std::set<std::string> tableOutputs_;                           // the binary tables' asset paths
};

}  // namespace

PackReport Pack(const PackOptions& options) { return Packer(options).Run(); }

std::vector<std::string> PackedAssets(const PackOptions& options, std::vector<std::string>* errors) {
  return Packer(options).Assets(errors);
}

}  // namespace NoltTools
