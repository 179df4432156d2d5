/*
 * Resolves asset names to entries of an opened zip archive and passes loading and unloading on to
 * the AssetSystem that owns the bundle. The constructor builds three lower-case indexes over the
 * archive's names, and FindEntry searches them for loads, streams and Contains alike, so a name
 * means the same entry to each. OpenStream reads from the archive directly and leaves loaded_
 * untouched.
 */
#include "engine/asset/asset_bundle.h"

#include <algorithm>
#include <cctype>

#include "engine/asset/asset_system.h"
#include "engine/asset/zip_archive.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"

namespace engine {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold in non-ASCII names.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view FileName(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view Stem(std::string_view file) {
  size_t dot = file.rfind('.');
  // The last dot counts, so "a.b.png" gives "a.b"; a name whose sole dot comes first, such as
  // ".json", stays whole.
  return dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot);
}

}  // namespace

AssetBundle::AssetBundle(AssetSystem& system, std::string filePath, std::string key,
                         std::shared_ptr<internal::ZipArchive> archive)
    : system_(&system), filePath_(std::move(filePath)), key_(std::move(key)), archive_(std::move(archive)) {
  SetName(std::string(FileName(filePath_)));
  const std::vector<std::string>& names = archive_->Names();
  // One slot per archive entry, so the same index serves Names(), loaded_ and the three maps.
  loaded_.resize(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    std::string lower = Lower(names[i]);
    std::string_view file = FileName(lower);
    // emplace keeps the first entry when a key repeats. file is a view into lower, so byPath_,
    // which moves lower away, has to be filled last.
    byStem_.emplace(std::string(Stem(file)), i);
    byFile_.emplace(std::string(file), i);
    byPath_.emplace(std::move(lower), i);
  }
}

AssetBundle* AssetBundle::LoadFromFile(const std::string& path) {
  if (!Runtime::Exists()) {
    Log::Error("AssetBundle " + path + " cannot be loaded: no engine runtime is running");
    return nullptr;
  }
  return Runtime::Get().Assets().OpenBundle(path);
}

Asset* AssetBundle::LoadAsset(std::string_view name, AssetKind kind) {
  return system_->LoadFromBundle(*this, name, kind);
}

std::shared_ptr<AssetRequest> AssetBundle::LoadAssetAsync(std::string_view name, AssetKind kind) {
  return system_->LoadFromBundleAsync(*this, name, kind);
}

struct AssetStream::Impl {
  std::unique_ptr<internal::ZipArchive::Stream> stream;
};

AssetStream::AssetStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AssetStream::~AssetStream() = default;
uint64_t AssetStream::Size() const { return impl_->stream->Size(); }
size_t AssetStream::Read(uint8_t* dst, size_t n) { return impl_->stream->Read(dst, n); }
const std::string& AssetStream::Error() const { return impl_->stream->Error(); }

std::unique_ptr<AssetStream> AssetBundle::OpenStream(std::string_view name, std::string* error) {
  std::optional<size_t> entry = FindEntry(name);
  if (!entry) {
    *error = "AssetBundle " + Name() + " has no asset named " + std::string(name);
    return nullptr;
  }
  std::string why;
  std::unique_ptr<internal::ZipArchive::Stream> stream = archive_->OpenStream(*entry, kMaxStreamedAssetBytes, &why);
  if (!stream) {
    *error = "Asset " + archive_->Names()[*entry] + " could not be read: " + why;
    return nullptr;
  }
  auto impl = std::make_unique<AssetStream::Impl>();
  impl->stream = std::move(stream);
  return std::unique_ptr<AssetStream>(new AssetStream(std::move(impl)));
}

// UnloadBundle destroys this object, so nothing may touch a member after the call.
void AssetBundle::Unload(bool unloadAllLoadedObjects) { system_->UnloadBundle(this, unloadAllLoadedObjects); }

const std::vector<std::string>& AssetBundle::GetAllAssetNames() const { return archive_->Names(); }

std::optional<size_t> AssetBundle::FindEntry(std::string_view name) const {
  std::string lower = Lower(name);
  // The most exact index goes first: with "b/x.png" and "a/x" in the archive, "x" misses byPath_
  // and finds "a/x" in byFile_ before the stem of "b/x.png" is considered.
  for (const auto* map : {&byPath_, &byFile_, &byStem_}) {
    if (auto it = map->find(lower); it != map->end()) return it->second;
  }
  return std::nullopt;
}

}  // namespace engine
