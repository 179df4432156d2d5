// The scene-script interpreter: the command handlers, the scripted objects and their pointer
// listeners, and the script-method table.
#include "game/sys/script_sys.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/core/world.h"
#include "engine/fx/trail_renderer.h"
#include "engine/physics/collider2d.h"
#include "engine/runtime/runtime.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/util/nolt_log.h"
#include "game/config/path_define.h"
#include "game/config/tag_const.h"
#include "game/model/text_util.h"
#include "game/sys/player_data.h"
#include "game/sys/plot_sys.h"
#include "game/sys/scene_script.h"
#include "game/ui/plot_wnd.h"

namespace GameData::Scripts::Sys {
namespace {

using NoltFramework::UIFram::UIListener;
using NoltFramework::Util::NoltLog;
namespace Script = SceneScript;

/// The script-method table, fixed at build time.
struct MethodEntry {
  std::string_view name;
  void (ScriptSys::*method)(const std::string&);
};
// The array size must equal the number of entries. A larger size would compile and leave an entry
// with an empty name and a null method, which a look-up of "" would then find.
constexpr std::array<MethodEntry, 5> kMethods{{
    {"Script", &ScriptSys::Script},
    {"Script_c3_RepairTheDoor", &ScriptSys::Script_c3_RepairTheDoor},
    {"Script_c3_FjmOutbreakByYsg", &ScriptSys::Script_c3_FjmOutbreakByYsg},
    {"Script_c4_WyaRunEastByFyf", &ScriptSys::Script_c4_WyaRunEastByFyf},
    {"Script_c4_SayHelloToQiro", &ScriptSys::Script_c4_SayHelloToQiro},
}};

// Compares whole names, case included. The pointer returned refers to the constant table, so it
// stays valid for the whole run.
const MethodEntry* FindMethod(std::string_view name) {
  for (const MethodEntry& entry : kMethods) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

/// The object's pointer listener, added when it has none.
UIListener* Listener(engine::SceneObject* go) { return go ? go->GetOrAddComponent<UIListener>() : nullptr; }

/// The camera object the set pieces shake and "rel:tid" puts back.
engine::SceneObject* CameraObject() {
  std::vector<engine::SceneObject*> tagged = engine::Runtime::Get().GetWorld().FindWithTag(Config::TagConst::UICamera);
  return tagged.empty() ? nullptr : tagged.front();
}

}  // namespace

void ScriptSys::InitSys() {
  resSvc = Service::ResSvc::Instance();
  audioSvc = Service::AudioSvc::Instance();
  timerSvc = Service::TimerSvc::Instance();
  uiCamera = engine::Camera::UI();
  // A missing camera does not stop the system: DragTo returns without moving anything, and the
  // other commands work without it.
  if (!uiCamera) NoltLog::LogError("ScriptSys: no camera is tagged \"UICamera\"; drags cannot follow the pointer");
}

// The function returned holds a Ref to this system, so calling it after the system is gone does
// nothing. For an unknown name it is empty, and a caller must test it first, as calling an empty
// std::function throws.
ScriptSys::Method ScriptSys::GetMethod(std::string_view methodName) {
  const MethodEntry* entry = FindMethod(methodName);
  if (!entry) return nullptr;
  return [self = engine::Ref<ScriptSys>(this), method = entry->method](const std::string& text) {
    if (ScriptSys* sys = self.Get()) (sys->*method)(text);
  };
}

bool ScriptSys::HasMethod(std::string_view methodName) { return FindMethod(methodName) != nullptr; }

// --- The interpreter ---------------------------------------------------------------------------

void ScriptSys::Script(const std::string& scriptText) {
  const std::vector<Script::Command> commands = Script::Parse(scriptText);
  // This comes before the scene test, so a blank script or one of nothing but ";" ends without the
  // warning about a missing story window.
  if (commands.empty()) return;
  if (!sceneTrs) {
    NoltLog::LogWarn("ScriptSys: no story window holds the scene; the script \"" + scriptText + "\" was not run");
    return;
  }
  for (const Script::Command& command : commands) {
    // Keeps the command as written for the warnings of the handler called next.
    running_ = command.text;
    switch (command.kind) {
      case Script::Kind::Ins:
        ScriptInsGo(command.argument);
        break;
      case Script::Kind::InsAround:
        ScriptInsAround(command.argument);
        break;
      case Script::Kind::Rel:
        ScriptRelGo(command.argument);
        break;
      case Script::Kind::Move:
        ScriptMoveGo(command.argument, false);
        break;
      case Script::Kind::MoveRelease:
        ScriptMoveGo(command.argument, true);
        break;
      case Script::Kind::Point:
        PointTargetHideEvent(command.argument);
        break;
      case Script::Kind::InsUIListener:
        // The type goes along with the argument because it forms the first part of the plot id.
        ScriptInsUIListener(command.argument, command.type);
        break;
      case Script::Kind::RelUIListener:
        ScriptRelUIListener(command.argument);
        break;
      case Script::Kind::Pro:
        ScriptProperty(command.argument);
        break;
      case Script::Kind::Ef:
        ScriptEffect(command.argument);
        break;
      case Script::Kind::Unknown:
        break;
    }
  }
  // Cleared at the end so that a handler called directly later does not report its warnings under
  // the last command of this script.
  running_.clear();
}

void ScriptSys::Skip(const std::string& command, const std::string& item, const std::string& reason) const {
  const PlotSys* plot = PlotSys::Instance();
  const std::string plotId = plot && !plot->currentPlotId.empty() ? plot->currentPlotId : "no plot item";
  // The text from the running script wins over the one the handler rebuilt, because rebuilding can
  // lose parts. For "move:a:b" the argument is "b", so the handler would report "move:b". The
  // rebuilt text serves handlers called outside Script.
  const std::string& text = running_.empty() ? command : running_;
  NoltLog::LogWarn("ScriptSys: skipped \"" + item + "\" of the command \"" + text + "\" (" + plotId + "): " + reason);
}

engine::SceneObject* ScriptSys::Standing(const std::string& command, const std::string& item,
                                         const std::string& name) const {
  // For commands that need their object. "rel" and "ins" call FindGo directly instead, because a
  // missing name is normal there and must not warn.
  engine::SceneObject* go = FindGo(name);
  if (!go) Skip(command, item, "no object named \"" + name + "\" stands in the scene");
  return go;
}

void ScriptSys::ScriptInsGo(const std::string& scriptText) {
  for (const std::string& item : Script::Items(scriptText)) {
    Script::Parsed<Script::InsItem> parsed = Script::ParseIns(item);
    if (!parsed.value) {
      Skip("ins:" + scriptText, item, parsed.error);
      continue;
    }
    const Script::InsItem& ins = *parsed.value;
    // The name is compared without its ring mark, so "兵+" is skipped when 兵 already stands: its
    // ring and position stay as they are. The test runs for each item, so the second of two equal
    // names in one command is skipped as well.
    if (FindGo(Script::ObjectName(ins.name))) continue;
    if (ins.name == POINT_TARGET) {
      InsPointTarget(ins.size, ins.position);
    } else if (ins.name == LINE_RENDER) {
      InsLineRender();
    } else {
      InstantiateGo(ins.name, ins.position.x, ins.position.y);
    }
  }
}

void ScriptSys::ScriptInsAround(const std::string& scriptText) {
  for (const std::string& item : Script::Items(scriptText)) {
    Script::Parsed<Script::AroundItem> parsed = Script::ParseAround(item);
    if (!parsed.value) {
      Skip("ins-ar:" + scriptText, item, parsed.error);
      continue;
    }
    engine::SceneObject* go = Standing("ins-ar:" + scriptText, item, parsed.value->name);
    if (!go) continue;
    // The ring is taken by its place as the first child, whereas DressCharacter finds it by the
    // name "Around". The character template therefore has to keep the ring first.
    engine::SceneObject* ring = go->Child(0);
    if (!ring) {
      Skip("ins-ar:" + scriptText, item, "\"" + go->Name() + "\" has no orbit ring");
      continue;
    }
    ring->SetActive(true);
    // The ring is already on at this point. "兵" leaves it on, "兵,3" hides it after three seconds,
    // and without a timer service it stays on and a warning is logged.
    if (!parsed.value->seconds) continue;
    Service::TimerSvc* timer = timerSvc.Get();
    if (!timer) {
      Skip("ins-ar:" + scriptText, item, "there is no timer service to hide the ring again");
      continue;
    }
    timer->AddTimeTask(
        [ringRef = engine::Ref<engine::SceneObject>(ring)](int32_t) {
          if (engine::SceneObject* r = ringRef.Get()) r->SetActive(false);
        },
        *parsed.value->seconds, Service::TimerSvc::TimeUnit::Second, 1);
  }
}

// The item tid ends the barrage: its timer tasks go, 兵 is an ordinary character again (the
// others keep their tag) and four seconds later the camera is put back where it stood before
// the shakes, first in world and then in local position. Without 兵 in the scene only the tag
// step is left out.
void ScriptSys::ScriptRelGo(const std::string& scriptText) {
  for (const std::string& item : Script::Items(scriptText)) {
    // The word is reserved: an object named tid cannot be released with "rel".
    if (item != "tid") {
      // An unknown name gives null here, which ReleaseGo accepts, so releasing something absent is
      // silent.
      ReleaseGo(FindGo(item));
      continue;
    }
    Service::TimerSvc* timer = timerSvc.Get();
    if (timer) {
      for (int32_t tid : tidList) timer->DelTimeTask(tid);
    }
    // The ids are dropped even without a timer service, so a later barrage starts with an empty
    // list.
    tidList.clear();
    if (engine::SceneObject* soldier = FindGo("兵")) soldier->SetTag(Config::TagConst::Npc);
    if (!timer) {
      Skip("rel:" + scriptText, item, "there is no timer service to put the camera back");
      continue;
    }
    timer->AddTimeTask(
        [](int32_t) {
          if (engine::SceneObject* camera = CameraObject()) {
            camera->SetPosition({0, 0, -100});
            // The local position is set last and so decides where the camera ends. Under an
            // unrotated, unscaled parent at z = 10, the first call gives world z -100 and this one
            // world z -90.
            camera->SetLocalPosition({0, 0, -100});
          }
        },
        4, Service::TimerSvc::TimeUnit::Second, 1);
  }
}

void ScriptSys::ScriptMoveGo(const std::string& scriptText, bool isRel) {
  const std::string command = (isRel ? "mr:" : "move:") + scriptText;
  for (const std::string& item : Script::Items(scriptText)) {
    Script::Parsed<Script::MoveItem> parsed = Script::ParseMove(item);
    if (!parsed.value) {
      Skip(command, item, parsed.error);
      continue;
    }
    engine::SceneObject* go = Standing(command, item, parsed.value->name);
    if (!go) continue;
    const Script::MoveItem& move = *parsed.value;
    // The tween only starts here; the script does not wait for it. In "move:危,100,50,2;rel:兵" 兵 is
    // released while 危 is still moving, and several items of one command move at the same time.
    engine::Tween tween = engine::DoLocalMove(go, {move.position.x, move.position.y, 0}, move.seconds);
    if (isRel) {
      // The release hangs on the tween itself. If the object goes back to the pool early and is
      // taken again, Take kills this tween first, so the old completion cannot release the new
      // character.
      tween.OnComplete([self = engine::Ref<ScriptSys>(this), goRef = engine::Ref<engine::SceneObject>(go)] {
        if (ScriptSys* sys = self.Get()) sys->ReleaseGo(goRef.Get());
      });
    }
  }
}

// Reads the text form and hands it to the overload with a size and a position. The argument is not
// split at "|", so it also stands as the item in the warning.
void ScriptSys::PointTargetHideEvent(const std::string& scriptText) {
  Script::Parsed<Script::PointItem> parsed = Script::ParsePoint(scriptText);
  if (!parsed.value) {
    Skip("point:" + scriptText, scriptText, parsed.error);
    return;
  }
  PointTargetHideEvent(parsed.value->size, parsed.value->position);
}

void ScriptSys::ScriptInsUIListener(const std::string& scriptText, const std::string& type) {
  for (const std::string& name : Script::Items(scriptText)) {
    engine::SceneObject* go = Standing(type + ":" + scriptText, name, name);
    if (!go) continue;
    // The plot id is built now and kept in the callback: type "c3-insUIListener" with the name "危"
    // gives "c3-insUIListener-危".
    OnClickDown(go, [self = engine::Ref<ScriptSys>(this), goRef = engine::Ref<engine::SceneObject>(go),
                     plotId = type + "-" + name](engine::PointerEventData&) {
      ScriptSys* sys = self.Get();
      PlotSys* plot = PlotSys::Instance();
      if (!sys || !plot) return;
      // LoadPlot takes no argument, so the id has to be in place before the call. It is set even
      // when no window is there to show it.
      plot->currentPlotId = plotId;
      if (UIWnd::PlotWnd* wnd = plot->plotWnd.Get()) {
        wnd->LoadPlot();
      } else {
        NoltLog::LogWarn("ScriptSys: no story window to show " + plotId);
      }
      // This comes last because it destroys the listener that holds this callback. It also makes
      // the jump happen once per binding, and the object loses its drag and release callbacks with
      // it.
      sys->ReleaseUIListener(goRef.Get());
    });
  }
}

void ScriptSys::ScriptRelUIListener(const std::string&) {
  engine::SceneObject* scene = sceneTrs.Get();
  if (!scene) return;
  // Goes over every direct child, so tap targets made by "point" lose their press as well, though
  // they stay in the scene.
  for (engine::SceneObject* child : scene->Children()) ReleaseUIListener(child);
}

void ScriptSys::ScriptProperty(const std::string& scriptText) {
  for (const std::string& item : Script::Items(scriptText)) {
    Script::Parsed<Script::PropertyItem> parsed = Script::ParseProperty(item);
    if (!parsed.value) {
      Skip("pro:" + scriptText, item, parsed.error);
      continue;
    }
    // The amount is checked as a 32-bit number and then passed on as text, for example "-3". An id
    // that appears in two items is added to twice.
    Model::PlayerData::Instance()->AddProperty(parsed.value->id, std::to_string(parsed.value->amount));
  }
}

void ScriptSys::ScriptEffect(const std::string& scriptText) {
  if (scriptText.empty()) {
    Skip("ef:", scriptText, "names no effect");
    return;
  }
  Service::ResSvc* res = resSvc.Get();
  if (!res) {
    Skip("ef:" + scriptText, scriptText, "there is no resource service");
    return;
  }
  // The argument is one name and is not split at "|". The effect does not pass through Take, so
  // neither the clean-up of pooled objects nor a name or position is applied here.
  res->InstantiateObject(EffectTemplate(scriptText));
}

// --- Objects -------------------------------------------------------------------------------------

engine::SceneObject* ScriptSys::FindGo(std::string_view name) const {
  const engine::SceneObject* scene = sceneTrs.Get();
  if (!scene) return nullptr;
  // Looks at direct children only, not deeper, and finds inactive ones too. When two share a name,
  // as two tap targets can, the earlier child is returned.
  for (size_t i = 0; i < scene->ChildCount(); ++i) {
    engine::SceneObject* child = scene->Child(i);
    if (child->Name() == name) return child;
  }
  return nullptr;
}

engine::SceneObject* ScriptSys::Take(const std::string& path) {
  Service::ResSvc* res = resSvc.Get();
  if (!res) {
    NoltLog::LogError("ScriptSys: no resource service to make " + path + " with");
    return nullptr;
  }
  engine::SceneObject* go = res->InstantiateObject(path);
  if (!go) return nullptr;
  // A tween left from the last use would move the new object, and one started by "mr" would even
  // release it on completion.
  engine::KillTweensOf(go);
  if (auto* listener = go->GetComponent<UIListener>()) go->GetWorld().Destroy(listener);
  // Undoes StopCatchingThePointer, which leaves the text of a dropped character deaf to the
  // pointer.
  for (engine::Text* text : go->GetComponentsInChildren<engine::Text>(true)) text->raycastTarget = true;
  return go;
}

// The ring goes off before the object takes its name and on again after, so that it colours
// itself after this character even when the pooled object was another one with its ring on.
void ScriptSys::DressCharacter(engine::SceneObject* go, const std::string& name) {
  const std::string objectName = Script::ObjectName(name);
  engine::SceneObject* ring = go->Find("Around");
  if (ring) ring->SetActive(false);
  go->SetName(objectName);
  go->SetTag(Config::TagConst::Npc);
  // Looks for the mark in the name as written, because objectName has already lost it: "兵+" gives
  // an object named 兵 with the ring on.
  if (ring) ring->SetActive(name.find('+') != std::string::npos);
  if (engine::SceneObject* disc = go->Find("Disc")) {
    if (auto* image = disc->GetComponent<engine::Image>()) {
      image->color = Model::PlayerData::Instance()->GetNpcColor(objectName);
    }
  }
  if (auto* text = go->GetComponentInChildren<engine::Text>(true)) {
    // The length is at least 1, so an empty name cannot divide by zero. It counts UTF-16 units, so
    // a character outside the basic plane counts as two.
    const auto length = static_cast<float>(std::max<size_t>(1, NoltFramework::Util::TextUtil::Utf16Length(objectName)));
    // The factor is capped at 1. One character keeps size 84, two give 0.75 and 63, three give 0.5
    // and 42; four give 31.5, which the cast cuts to 31.
    text->fontSize = static_cast<int>(std::min(1.0f, 1.5f / length) * kNameFontSize);
    text->SetText(objectName);
  }
}

std::string ScriptSys::TemplateFor(const std::string& insName) {
  // The comparison is exact, so "兵+" and every other name that is not one of these three leads to
  // "Npc.prefab".
  const bool own = insName == BLACK_MASK || insName == POINT_TARGET || insName == LINE_RENDER;
  return std::string(NPC_PRE_PATH) + (own ? insName : "Npc") + ".prefab";
}

std::string ScriptSys::EffectTemplate(const std::string& name) {
  return std::string(Config::PathDefine::EFFECT_PRE_PATH) + "EF_" + name + ".prefab";
}

// Names and tags the object but neither places nor dresses it; MakePointTarget does the rest for a
// tap target.
engine::SceneObject* ScriptSys::InstantiateGo(const std::string& name) {
  engine::SceneObject* go = Take(TemplateFor(name));
  if (!go) return nullptr;
  go->SetName(name);
  go->SetTag(Config::TagConst::Npc);
  return go;
}

engine::SceneObject* ScriptSys::InstantiateGo(const std::string& name, float x, float y) {
  engine::SceneObject* go = Take(TemplateFor(name));
  if (!go) return nullptr;
  if (name == BLACK_MASK) {
    // The mask gets its name and nothing more: it keeps the tag it came with and has no ring, disc
    // or text set here.
    go->SetName(BLACK_MASK);
  } else {
    DressCharacter(go, name);
  }
  go->SetLocalPosition({x, y, 0});
  // Must follow the placing above, otherwise the move from the old place could be drawn as a
  // streak.
  ClearTrails(go);
  return go;
}

void ScriptSys::ClearTrails(engine::SceneObject* go) {
  for (engine::TrailRenderer* trail : go->GetComponentsInChildren<engine::TrailRenderer>(true)) trail->Clear();
}

void ScriptSys::ReleaseGo(engine::SceneObject* go) {
  // The parent test makes late calls harmless: when "rel" has already taken an object out of the
  // scene, the end of its "mr" move does nothing more.
  if (!go || go->Parent() != sceneTrs.Get()) return;
  if (Service::ResSvc* res = resSvc.Get()) res->ReleaseObject(go);
}

engine::SceneObject* ScriptSys::InsPointTarget(engine::Vec2 size, engine::Vec2 position) {
  // The standing target is returned unchanged, so a caller cannot rely on the size and position it
  // passed in.
  if (engine::SceneObject* standing = FindGo(POINT_TARGET)) return standing;
  return MakePointTarget(size, position);
}

engine::SceneObject* ScriptSys::MakePointTarget(engine::Vec2 size, engine::Vec2 position) {
  engine::SceneObject* target = InstantiateGo(POINT_TARGET);
  if (!target) return nullptr;
  // The size goes to the layout and the collider alike. Inside uses the collider when there is one
  // and otherwise the rectangle, so both must describe the same area.
  target->AddLayout().sizeDelta = size;
  target->SetLocalPosition({position.x, position.y, 0});
  if (auto* box = target->GetComponent<engine::BoxCollider2D>()) {
    box->size = size;
    // The offset is reset so that a value from the template or an earlier use cannot shift the
    // area.
    box->offset = {0, 0};
  } else {
    NoltLog::LogError("ScriptSys: the tap target template has no box collider; drops are judged by its rectangle");
  }
  return target;
}

engine::SceneObject* ScriptSys::InsLineRender() {
  engine::SceneObject* line = Take(TemplateFor(LINE_RENDER));
  if (line) line->SetName(LINE_RENDER);
  return line;
}

engine::SceneObject* ScriptSys::PointTargetHideEvent(engine::Vec2 size, engine::Vec2 position) {
  engine::SceneObject* target = MakePointTarget(size, position);
  if (!target) return nullptr;
  // The target comes from MakePointTarget and not InsPointTarget, so a target already standing
  // keeps its own listener and this one gets a separate press.
  OnClickDown(target, [self = engine::Ref<ScriptSys>(this),
                       targetRef = engine::Ref<engine::SceneObject>(target)](engine::PointerEventData&) {
    ScriptSys* sys = self.Get();
    if (!sys) return;
    sys->TargetHideEvent();
    // The target goes after one press even when no story window could take the event, since
    // TargetHideEvent then just warns and returns. The Ref covers the case that the event itself
    // removed the target.
    sys->ReleaseGo(targetRef.Get());
  });
  return target;
}

void ScriptSys::TargetHideEvent() {
  PlotSys* plot = PlotSys::Instance();
  UIWnd::PlotWnd* wnd = plot ? plot->plotWnd.Get() : nullptr;
  if (!wnd) {
    NoltLog::LogWarn("ScriptSys: a hidden-event target was pressed while no story window is shown");
    return;
  }
  wnd->TriggerHideEvent();
}

void ScriptSys::AddTargetTag(const std::string& names) {
  for (const std::string& name : Script::Items(names)) {
    // A tag replaces the one before it, so 兵 stops being "Npc" until "rel:tid" gives that tag
    // back. Names that do not stand in the scene are passed over without a warning.
    if (engine::SceneObject* go = FindGo(name)) go->SetTag(Config::TagConst::Target);
  }
}

// --- Pointer listeners ---------------------------------------------------------------------------

void ScriptSys::OnClickDown(engine::SceneObject* go, PointerCallback callback) {
  // Writes one slot of the shared listener and leaves the others alone, so a drag and a release
  // callback can be bound to the same object. A null object is ignored.
  if (UIListener* listener = Listener(go)) listener->onClickDown = std::move(callback);
}

void ScriptSys::OnClickUp(engine::SceneObject* go, PointerCallback callback) {
  if (UIListener* listener = Listener(go)) listener->onClickUp = std::move(callback);
}

void ScriptSys::OnDrag(engine::SceneObject* go, PointerCallback callback) {
  if (UIListener* listener = Listener(go)) listener->onDrag = std::move(callback);
}

void ScriptSys::ReleaseUIListener(engine::SceneObject* go) {
  // Listener gives null for a null object, so go is used here only when it exists. The whole
  // component goes, and with it the press, release and drag callbacks together.
  if (UIListener* listener = Listener(go)) go->GetWorld().Destroy(listener);
}

}  // namespace GameData::Scripts::Sys
