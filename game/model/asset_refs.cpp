/*
 * Turns the names written in plot items into project paths and reports those that the packed
 * content lacks. AssetRefsOf gathers the references of one item, with ScriptRefs adding those of
 * its scene script. CheckAssetRefs runs it over every item of every chapter and looks each path up
 * in the packed set, so a path must be spelled exactly as it is there.
 */
#include "game/model/asset_refs.h"

#include "game/config/img_const.h"
#include "game/config/path_define.h"
#include "game/model/scene_script.h"
#include "game/model/stage.h"

namespace GameData::Scripts::Model {
namespace {

namespace SceneScript = GameData::Scripts::Model::SceneScript;
using Config::PathDefine;

/// The templates and effects a scene script makes, and the figures of the characters it stands
/// up, in command order; malformed items are the shape checks' to report.
void ScriptRefs(const std::string& script, std::vector<AssetRef>& out) {
  for (const SceneScript::Command& command : SceneScript::Parse(script)) {
    if (command.kind == SceneScript::Kind::Ins) {
      for (const std::string& item : SceneScript::Items(command.argument)) {
        SceneScript::Parsed<SceneScript::InsItem> ins = SceneScript::ParseIns(item);
        if (!ins.value) continue;
        out.push_back({"Script ins:", ins.value->name, Stage::TemplateFor(ins.value->name)});
        // A name with a ring needs a figure picture besides its template, so one "ins" item can
        // give two references. The picture is named after ObjectName's result, not the raw name.
        if (Stage::HasRing(ins.value->name)) {
          out.push_back({"Script ins:", ins.value->name,
                         std::string(Config::Const::ImgConst::FIGURE) + SceneScript::ObjectName(ins.value->name) + ".png"});
        }
      }
    } else if (command.kind == SceneScript::Kind::Point) {
      out.push_back({"Script point:", command.argument, Stage::TemplateFor(Stage::kPointTarget)});
    } else if (command.kind == SceneScript::Kind::Ef && !command.argument.empty()) {
      out.push_back({"Script ef:", command.argument, Stage::EffectTemplate(command.argument)});
    }
  }
}

}  // namespace

std::vector<AssetRef> AssetRefsOf(const PlotItem& item) {
  std::vector<AssetRef> refs;
  if (!item.AudioPath.empty()) {
    const bool music = item.AudioType == AudioType::Bgm;
    // The sound's name is joined as it stands and so must carry its own extension, while the
    // picture names below get ".png" added.
    refs.push_back({"AudioPath", item.AudioPath,
                    std::string(music ? PathDefine::BGM_PATH : PathDefine::SOUNDS_PATH) + item.AudioPath});
  }
  if (item.Dialog && !item.Dialog->PicPath.empty()) {
    refs.push_back({"PicPath", item.Dialog->PicPath,
                    std::string(Config::Const::ImgConst::NPC) + item.Dialog->PicPath + ".png"});
  }
  if (item.Scene && !item.Scene->BgPath.empty()) {
    refs.push_back({"BgPath", item.Scene->BgPath,
                    std::string(Config::Const::ImgConst::LOCATION) + item.Scene->BgPath + ".png"});
  }
  ScriptRefs(item.Script, refs);
  return refs;
}

std::vector<PlotFinding> CheckAssetRefs(const PlotData& data, const std::set<std::string>& packed,
                                        const PlotLines* lines) {
  std::vector<PlotFinding> findings;
  for (size_t c = 0; c < data.ChapterList.size(); ++c) {
    const std::vector<PlotItem>& items = data.ChapterList[c].PlotItemList;
    for (size_t i = 0; i < items.size(); ++i) {
      for (const AssetRef& ref : AssetRefsOf(items[i])) {
        if (packed.count(ref.path)) continue;
        // The line is looked up by position, not by id, so items with a repeated or empty id still
        // get their own. Without line data the finding carries 0.
        const PlotLines::Item* at = lines ? lines->ItemAt(c, i) : nullptr;
        // Chapters are numbered from 1 in messages: index 0 is reported as "c1".
        findings.push_back({true, "c" + std::to_string(c + 1), items[i].PlotId,
                            ref.field + " \"" + ref.name + "\" names " + ref.path + ", which the bundles do not hold",
                            at ? at->plot : 0});
      }
    }
  }
  return findings;
}

}  // namespace GameData::Scripts::Model
