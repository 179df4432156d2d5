#include "tools/nolt-pack/packer.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "engine/asset/asset.h"
#include "engine/platform/file_io.h"
#include "engine/platform/platform.h"
#include "engine/record/json_codec.h"
#include "engine/record/nrbf/nrbf_record.h"
#include "engine/record/xml_codec.h"
#include "framework/resource/res_frame_config.h"
#include "framework/resource/resource_items.h"
#include "framework/util/crc32.h"
#include "game/model/characters.h"
#include "game/model/plot_data.h"
#include "game/model/string_table.h"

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
      {"StringTable", &engine::rec::TypeOf<GameData::Scripts::Model::StringTable>()},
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
  if (path.find('\\') != std::string::npos) return "holds a backslash; paths are written with \"/\"";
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

/// Whether path is a link (which the packer replaces, never writes through).
bool IsLink(const fs::path& path) {
  std::error_code ec;
  return fs::is_symlink(path, ec);
}

/// Writes bytes to path unless the file already holds exactly them; true when it wrote. A write
/// replaces the file whole (WriteFileAtomic), so a failure keeps the old file and no temporary;
/// a link at path is replaced by the file, its target left alone. The temporaries of earlier
/// packs that were killed mid-write go first.
bool WriteIfChanged(const fs::path& path, const std::string& bytes, std::string* error) {
  std::error_code ec;
  std::string old;
  if (!IsLink(path) && fs::file_size(path, ec) == bytes.size() && !ec &&
      engine::ReadFileLimited(path.string(), bytes.size(), &old) && old == bytes) {
    return false;
  }
  fs::create_directories(path.parent_path(), ec);
  engine::RemoveStaleTemporaries(path.string());
  return engine::WriteFileAtomic(path.string(), bytes, error, engine::Durability::Flush, engine::Links::Replace);
}

/// Where a file of the project lies, its folders' links followed but not a link it is itself:
/// the place a write to it lands, for telling an output from a file the packer reads.
std::string Place(const fs::path& path) {
  std::error_code ec;
  fs::path folder = fs::weakly_canonical(path.parent_path(), ec);
  return ((ec ? path.parent_path().lexically_normal() : folder) / path.filename()).string();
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
  if (IsLink(path)) return false;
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

struct TableRule {
  std::string source;
  std::string record;
  std::string output;
  std::string where;  ///< "\"tables\"[N]", for errors
};

struct BundleRule {
  std::string name;
  std::vector<std::string> paths;
};

struct Layout {
  std::vector<TableRule> tables;
  std::vector<BundleRule> bundles;
};

/// The name of a JSON value's type, for an error.
std::string TypeName(const Json& j) {
  if (j.is_number()) return "a number";
  if (j.is_boolean()) return "true or false";
  if (j.is_null()) return "null";
  if (j.is_array()) return "an array";
  if (j.is_object()) return "an object";
  return "a string";
}

/// Reads the layout document into rules, every member checked for its type: each fault is an
/// error naming the file and the member ("\"bundles\"[2].\"paths\"[0] is a number, not a
/// string"), never an exception.
class LayoutReader {
 public:
  LayoutReader(std::string file, std::vector<std::string>& errors) : file_(std::move(file)), errors_(errors) {}

  std::optional<Layout> Read(const Json& doc) {
    Layout layout;
    if (!Only(doc, "the layout", {"tables", "bundles"})) return std::nullopt;
    if (auto tables = doc.find("tables"); tables != doc.end()) {
      if (Is(*tables, "\"tables\"", &Json::is_array, "an array")) {
        for (size_t i = 0; i < tables->size(); ++i) ReadTable((*tables)[i], "\"tables\"[" + std::to_string(i) + "]", layout);
      }
    }
    auto bundles = doc.find("bundles");
    if (bundles == doc.end()) {
      Fail("has no \"bundles\" array");
    } else if (Is(*bundles, "\"bundles\"", &Json::is_array, "an array")) {
      for (size_t i = 0; i < bundles->size(); ++i) {
        ReadBundle((*bundles)[i], "\"bundles\"[" + std::to_string(i) + "]", layout);
      }
    }
    if (failed_) return std::nullopt;
    return layout;
  }

 private:
  void Fail(const std::string& what) {
    errors_.push_back("the bundle layout \"" + file_ + "\": " + what);
    failed_ = true;
  }
  bool Is(const Json& j, const std::string& where, bool (Json::*test)() const noexcept, const char* kind) {
    if ((j.*test)()) return true;
    Fail(where + " is " + TypeName(j) + ", not " + kind);
    return false;
  }
  /// Whether j is an object holding no member but those named.
  bool Only(const Json& j, const std::string& where, std::initializer_list<const char*> members) {
    if (!Is(j, where, &Json::is_object, "an object")) return false;
    std::string known;
    for (const char* m : members) known += std::string(known.empty() ? "" : " and ") + "\"" + m + "\"";
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      if (std::find_if(members.begin(), members.end(), [&](const char* m) { return key == m; }) == members.end()) {
        Fail(where + " has a member \"" + key + "\" it does not know (it has " + known + ")");
      }
    }
    return true;
  }
  /// The string member key of object j; empty with an error when it is missing or not a string.
  std::string Text(const Json& j, const std::string& where, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) {
      Fail(where + " has no \"" + key + "\"");
      return "";
    }
    return Is(*it, where + ".\"" + key + "\"", &Json::is_string, "a string") ? it->get<std::string>() : "";
  }
  void ReadTable(const Json& t, const std::string& where, Layout& layout) {
    if (!Only(t, where, {"source", "record", "output"})) return;
    TableRule rule{Text(t, where, "source"), Text(t, where, "record"), Text(t, where, "output"), where};
    if (!rule.record.empty() && !TableType(rule.record)) {
      Fail(where + ".\"record\" is \"" + rule.record + "\"; a table holds PlotData, Characters or StringTable");
    }
    layout.tables.push_back(std::move(rule));
  }
  void ReadBundle(const Json& b, const std::string& where, Layout& layout) {
    if (!Only(b, where, {"name", "paths"})) return;
    BundleRule rule{Text(b, where, "name"), {}};
    auto paths = b.find("paths");
    if (paths == b.end()) {
      Fail(where + " has no \"paths\"");
    } else if (Is(*paths, where + ".\"paths\"", &Json::is_array, "an array")) {
      for (size_t i = 0; i < paths->size(); ++i) {
        const Json& p = (*paths)[i];
        if (Is(p, where + ".\"paths\"[" + std::to_string(i) + "]", &Json::is_string, "a string")) {
          rule.paths.push_back(p.get<std::string>());
        }
      }
    }
    layout.bundles.push_back(std::move(rule));
  }

  std::string file_;
  std::vector<std::string>& errors_;
  bool failed_ = false;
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
    if (!OutputFolderUsable()) return report_;
    std::optional<Layout> layout = ReadLayout();
    if (!layout) return report_;
    ExpandTables(layout->tables);
    if (!report_.errors.empty()) return report_;
    BuildTables(layout->tables);
    if (!report_.errors.empty()) return report_;
    CheckBundleRules(layout->bundles);
    if (!report_.errors.empty()) return report_;
    AssignAssets(layout->bundles);
    WriteBundles();
    return report_;
  }

  /// The asset paths the layout packs, read from the folders; nothing is built or written.
  std::vector<std::string> Assets(std::vector<std::string>* errors) {
    if (std::optional<Layout> layout = ReadLayout()) {
      CheckBundleRules(layout->bundles);
      if (report_.errors.empty()) AssignAssets(layout->bundles);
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

  /// Whether the output folder can take the bundles: a folder (or none yet) outside the project's
  /// Assets folder, where a bundle could take the place of a source of the same name; an error
  /// line when not.
  bool OutputFolderUsable() {
    std::error_code ec;
    const fs::path output = fs::weakly_canonical(fs::absolute(o_.outputDir), ec);
    if (fs::exists(output, ec) && !fs::is_directory(output, ec)) {
      Error("the output folder \"" + o_.outputDir + "\" is not a folder");
      return false;
    }
    const fs::path inside = output.lexically_relative(fs::weakly_canonical(root_ / "Assets", ec));
    if (inside.empty() || *inside.begin() == "..") return true;
    Error("the output folder \"" + o_.outputDir + "\" lies in the project's Assets folder, among the sources; give "
          "--output a folder of its own");
    return false;
  }

  std::optional<Layout> ReadLayout() {
    std::string text, why;
    fs::path path = InProject(o_.layoutFile);
    if (!engine::ReadFileLimited(path.string(), kMaxLayoutBytes, &text, &why)) {
      Error("the bundle layout: " + why);
      return std::nullopt;
    }
    std::string err;
    auto parsed = engine::rec::ParseJson(text, &err);
    if (!parsed) {
      Error("the bundle layout \"" + path.string() + "\" is not JSON: " + err);
      return std::nullopt;
    }
    read_.insert(Place(path));
    return LayoutReader(path.string(), report_.errors).Read(*parsed);
  }

  /// The tables with a "*" in their file names made one table per source file the pattern
  /// matches, the "*" of the output standing for what it matched, in file name order; an error
  /// line for a pattern that is not one "*" in the file names of both source and output.
  void ExpandTables(std::vector<TableRule>& tables) {
    std::vector<TableRule> expanded;
    for (TableRule& t : tables) {
      const fs::path source(t.source);
      const std::string name = source.filename().string();
      const bool wild = t.source.find('*') != std::string::npos || t.output.find('*') != std::string::npos;
      if (!wild) {
        expanded.push_back(std::move(t));
        continue;
      }
      auto starInFileName = [](const std::string& path) {
        const size_t slash = path.rfind('/');
        return std::count(path.begin(), path.end(), '*') == 1 && (slash == std::string::npos || path.find('*') > slash);
      };
      if (!starInFileName(t.source) || !starInFileName(t.output)) {
        Error(t.where + ": a table of many files has one \"*\" in the file name of its source and one in its "
              "output's (\"Data/Xml/Strings/*.xml\" to \"Data/Binary/Strings_*.bytes\")");
        continue;
      }
      if (!InsideProject("the table source", t.source)) continue;
      const size_t star = name.find('*');
      const std::string prefix = name.substr(0, star), suffix = name.substr(star + 1);
      std::vector<std::string> stems;
      std::error_code ec;
      for (const fs::directory_entry& entry : fs::directory_iterator(InProject(source.parent_path().string()), ec)) {
        const std::string file = entry.path().filename().string();
        if (!entry.is_regular_file(ec) || file.size() <= prefix.size() + suffix.size() || !file.starts_with(prefix) ||
            !file.ends_with(suffix)) {
          continue;
        }
        stems.push_back(file.substr(prefix.size(), file.size() - prefix.size() - suffix.size()));
      }
      std::sort(stems.begin(), stems.end());
      for (const std::string& stem : stems) {
        auto replaced = [&stem](std::string pattern) { return pattern.replace(pattern.find('*'), 1, stem); };
        expanded.push_back({replaced(t.source), t.record, replaced(t.output), t.where + " (" + replaced(name) + ")"});
      }
    }
    tables = std::move(expanded);
  }

  /// Whether a table's paths can be used: both inside the project, its output a binary table in
  /// the tables' folder that is no file the packer reads (a table's source, the layout) and no
  /// other table's output. An error line for each fault.
  bool TablePathsUsable(const TableRule& t, const std::set<std::string>& sources, std::set<std::string>& outputs) {
    if (!InsideProject("the table source", t.source) || !InsideProject("the table output", t.output)) return false;
    const std::string folder = NoltFramework::ResFram::ResFrameConfig::binaryPath;
    const std::string output = fs::path(t.output).lexically_normal().generic_string();
    std::string why;
    if (!output.starts_with(folder) || fs::path(output).extension() != ".bytes") {
      why = "is not a .bytes file in " + folder + ", where the game reads its binary tables";
    } else if (read_.contains(Place(InProject(t.output)))) {
      why = sources.contains(Place(InProject(t.output))) ? "is the source of a table" : "is the bundle layout";
    } else if (!outputs.insert(Place(InProject(t.output))).second) {
      why = "is the output of another table too";
    }
    if (!why.empty()) Error(t.where + ": the table output \"" + t.output + "\" " + why + "; it is not written");
    return why.empty();
  }

  void BuildTables(const std::vector<TableRule>& tables) {
    std::set<std::string> sources, outputs;
    for (const TableRule& t : tables) {
      if (EscapeProblem(t.source).empty()) sources.insert(Place(InProject(t.source)));
    }
    read_.insert(sources.begin(), sources.end());
    for (const TableRule& t : tables) {
      if (!TablePathsUsable(t, sources, outputs)) continue;
      const engine::rec::TypeDesc* type = TableType(t.record);
      Tell("table " + t.output);
      std::string xml, err;
      if (!engine::ReadFileLimited(InProject(t.source).string(), kMaxSourceBytes, &xml, &err)) {
        Error("the table source: " + err);
        continue;
      }
      std::shared_ptr<void> value = type->ops.make();
      if (!engine::rec::FromXmlString(*type, xml, value.get(), &err)) {
        Error(t.source + ": " + err);
        continue;
      }
      std::vector<uint8_t> bytes = engine::nrbf::WriteRecord(*type, value.get(), &err);
      if (bytes.empty()) {
        Error(t.source + ": cannot write it as a binary table: " + err);
        continue;
      }
      // The game streams a table from its bundle: a bigger one would pack, then fail to load.
      if (bytes.size() > o_.maxTableBytes) {
        Error(t.source + ": the binary table \"" + t.output + "\" would be " + std::to_string(bytes.size()) +
              " bytes, more than the " + std::to_string(o_.maxTableBytes) +
              " bytes the game reads of a table; it is not written");
        continue;
      }
      tableOutputs_.insert(fs::path(t.output).lexically_normal().generic_string());
      err.clear();
      WriteOutput(InProject(t.output), std::string(bytes.begin(), bytes.end()), &err);
      if (!err.empty()) Error(err);
      ++report_.tables;
    }
  }

  /// Checks the bundles' names (plain file names, each once) and paths (inside the project).
  void CheckBundleRules(std::vector<BundleRule>& rules) {
    std::set<std::string> names{kConfigBundle};
    for (BundleRule& rule : rules) {
      if (std::string why = BundleNameProblem(rule.name); !why.empty()) {
        Error("the bundle name \"" + rule.name + "\" " + why);
      } else if (!names.insert(rule.name).second) {
        Error("every bundle needs a name of its own; \"" + rule.name + "\" is repeated");
      }
      std::erase_if(rule.paths, [&](const std::string& p) {
        return !InsideProject("the path of bundle \"" + rule.name + "\"", p);
      });
    }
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
          // A backslash is a folder separator where the bundles may be unpacked, and never in
          // the asset paths the game asks for.
          if (name.find('\\') != std::string::npos) {
            Error("\"" + it->path().string() + "\" has a backslash in its name, which no asset path holds; "
                  "rename it (it is not packed)");
            continue;
          }
          // A link can lead out of the project; such an entry name would lead out of the
          // folder of whoever unpacks it.
          if (!EscapeProblem(assetPath).empty()) {
            Error("\"" + it->path().string() + "\" lies outside the project folder; it is not packed");
            continue;
          }
          read_.insert(Place(it->path()));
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
    // An output folder among the sources would put a bundle over a file of the same name.
    if (read_.contains(Place(path))) {
      Error("bundle \"" + bundle + "\": \"" + path.string() + "\" is a file the packer reads; give --output a folder "
            "of its own");
      return;
    }
    if (ArchiveHolds(path, entries)) return;
    std::string zipBytes, err;
    if (!MakeZip(entries, &zipBytes, &err)) {
      Error("bundle \"" + bundle + "\": " + err);
      return;
    }
    if (WriteOutput(path, zipBytes, &err)) ++report_.bundlesWritten;
    if (!err.empty()) Error(err);
  }

  /// WriteIfChanged, with a warning when the file replaced a link.
  bool WriteOutput(const fs::path& path, const std::string& bytes, std::string* error) {
    const bool link = IsLink(path);
    const bool written = WriteIfChanged(path, bytes, error);
    if (written && link) {
      report_.warnings.push_back("\"" + path.string() + "\" was a link; the file replaced it, its target is untouched");
    }
    return written;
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
  std::set<std::string> read_;                                   // Place() of every file read
};

}  // namespace

PackReport Pack(const PackOptions& options) { return Packer(options).Run(); }

std::vector<std::string> PackedAssets(const PackOptions& options, std::vector<std::string>* errors) {
  return Packer(options).Assets(errors);
}

}  // namespace NoltTools
