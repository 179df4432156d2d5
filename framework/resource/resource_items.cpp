/*
 * Resets the framework's pooled records and describes the bundle index configuration for
 * serialisation. Each reset drops the handles, callbacks and parameters a record holds, so a
 * recycled record keeps nothing of its former use alive. The two Describe functions bind field
 * names to members; AssetBundleConfig's list nests the ABBase entries.
 */
#include "framework/resource/resource_items.h"

#include "engine/core/log.h"
#include "engine/record/record.h"

namespace NoltFramework::ResFram::Item {

void ResouceItem::SetRefCount(int32_t value) {
  refCount_ = value;
  if (refCount_ < 0) {
    // The asset is looked up only to name it in the message; its handle may read null by then.
    engine::Asset* asset = obj.Get();
    engine::Log::Error("refcount < 0" + std::to_string(refCount_) + " ," + (asset ? asset->Name() : "name is null"));
  }
}

void AsyncCallBack::Reset() {
  dealFinish = nullptr;
  resObj = nullptr;
  dealObjFinish = nullptr;
  param1.reset();
  param2.reset();
  param3.reset();
}

void AsyncLoadResParam::Reset() {
  callBackList.clear();
  crc = 0;
  path.clear();
  sprite = false;
  priority = LoadResPriority::RES_SLOW;
}

void ResourceObj::Reset() {
  crc = 0;
  resItem.reset();
  cloneObj.Reset();
  // True is the declared default, so a reused record starts out with its pooled instance open to
  // the cache clears.
  scenceClear = true;
  guid = 0;
  isRecyclePoll = false;
  isSetSceneParent = false;
  param1.reset();
  param2.reset();
  param3.reset();
  offlineData.Reset();
}

void AssetBundleItem::Rest() {
  assetBundle.Reset();
  RefCount = 0;
}

const engine::rec::TypeDesc& ABBase::Describe() {
  using engine::rec::XmlForm;
  // The static makes the builder run on the first call only; later calls return the same
  // description. The quoted names belong to the stored format, so changing one changes which files
  // can be read.
  static const auto& d = engine::rec::RecordBuilder<ABBase>("ABBase")
                             .Nrbf("NoltFramework.ResFram.Item.ABBase", "")
                             .Field("Path", &ABBase::Path, {.xml = XmlForm::Attribute})
                             .Field("Crc", &ABBase::Crc, {.xml = XmlForm::Attribute})
                             .Field("ABName", &ABBase::ABName, {.xml = XmlForm::Attribute})
                             .Field("AssetName", &ABBase::AssetName, {.xml = XmlForm::Attribute})
                             .Field("ABDependce", &ABBase::ABDependce, {.xml = XmlForm::Repeated})
                             .Build();
  return d;
}

const engine::rec::TypeDesc& AssetBundleConfig::Describe() {
  static const auto& d = engine::rec::RecordBuilder<AssetBundleConfig>("AssetBundleConfig")
                             .Nrbf("NoltFramework.ResFram.Item.AssetBundleConfig", "")
                             .Field("ABList", &AssetBundleConfig::ABList, {.xml = engine::rec::XmlForm::Repeated})
                             .Build();
  return d;
}

}  // namespace NoltFramework::ResFram::Item
