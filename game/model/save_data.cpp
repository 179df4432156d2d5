/*
 * Describes the save records to the record library for the binary format; unlike the story's
 * authoring records, the fields here are given no XML options. The descriptors nest from SaveData,
 * which holds the list of archives, through Archive, which gathers one slot's settings, plot
 * position, switches and properties, down to records of plain values. Each descriptor is built on
 * the first call of its Describe and reused after that.
 */
#include "game/model/save_data.h"

#include "engine/record/nrbf/nrbf_record.h"

namespace GameData::Scripts::Model {
namespace {

using engine::rec::RecordBuilder;
using engine::rec::TypeDesc;

// The library name is the same for all the records below, so it is kept in one place.
constexpr const char* kLibrary = engine::nrbf::kDefaultLibrary;

}  // namespace

// The class name is written without the C++ namespace, as the data files have it; adding the
// namespace would name a different class.
const TypeDesc& SystemSet::Describe() {
  static const auto& d = RecordBuilder<SystemSet>("SystemSet")
                             .Nrbf("SystemSet", kLibrary)
                             .Field("Bgm", &SystemSet::Bgm)
                             .Field("Ui", &SystemSet::Ui)
                             .Field("LoopUi", &SystemSet::LoopUi)
                             .Build();
  return d;
}

// The binary format stores member names beside the values, so these strings have to stay as they
// are when a C++ member is renamed, or existing saves no longer match.
const TypeDesc& CurrentPlot::Describe() {
  static const auto& d = RecordBuilder<CurrentPlot>("CurrentPlot")
                             .Nrbf("CurrentPlot", kLibrary)
                             .Field("BgPath", &CurrentPlot::BgPath)
                             .Field("SceneName", &CurrentPlot::SceneName)
                             .Field("Bgm", &CurrentPlot::Bgm)
                             .Field("Date", &CurrentPlot::Date)
                             .Field("SceneGo", &CurrentPlot::SceneGo)
                             .Field("PlotId", &CurrentPlot::PlotId)
                             .Field("LastDialoguePlotId", &CurrentPlot::LastDialoguePlotId)
                             .Build();
  return d;
}

const TypeDesc& Switch::Describe() {
  static const auto& d = RecordBuilder<Switch>("Switch")
                             .Nrbf("Switch", kLibrary)
                             .Field("Id", &Switch::Id)
                             .Field("Value", &Switch::Value)
                             .Build();
  return d;
}

// The list sits in a record of its own, so from an archive the path is CurrentSwitch, then
// SwitchList, one level deeper than a plain list field.
const TypeDesc& CurrentSwitch::Describe() {
  static const auto& d = RecordBuilder<CurrentSwitch>("CurrentSwitch")
                             .Nrbf("CurrentSwitch", kLibrary)
                             .Field("SwitchList", &CurrentSwitch::SwitchList)
                             .Build();
  return d;
}

const TypeDesc& CurrentProperty::Describe() {
  static const auto& d = RecordBuilder<CurrentProperty>("CurrentProperty")
                             .Nrbf("CurrentProperty", kLibrary)
                             .Field("PropertyList", &CurrentProperty::PropertyList)
                             .Build();
  return d;
}

// Several members share their name with a record type, so the member pointers are qualified with
// Archive to name the field and not the type.
const TypeDesc& Archive::Describe() {
  static const auto& d = RecordBuilder<Archive>("Archive")
                             .Nrbf("Archive", kLibrary)
                             .Field("Id", &Archive::Id)
                             .Field("Date", &Archive::Date)
                             .Field("SystemSet", &Archive::SystemSet)
                             .Field("CurrentPlot", &Archive::CurrentPlot)
                             .Field("CurrentSwitch", &Archive::CurrentSwitch)
                             .Field("CurrentProperty", &Archive::CurrentProperty)
                             .Build();
  return d;
}

const TypeDesc& SaveData::Describe() {
  static const auto& d = RecordBuilder<SaveData>("SaveData")
                             .Nrbf("SaveData", kLibrary)
                             .Field("ArchiveList", &SaveData::ArchiveList)
                             .Build();
  return d;
}

}  // namespace GameData::Scripts::Model
