// The stage on screen: the story's actors as scene objects, their pointer reactions, and the
// script-method table.
#include "game/sys/script_sys.h"

#include <algorithm>
#include <utility>

#include "engine/core/world.h"
#include "engine/fx/trail_renderer.h"
#include "engine/physics/collider2d.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/util/nolt_log.h"
#include "game/config/img_const.h"
#include "game/config/tag_const.h"
#include "game/model/scene_script.h"
#include "game/sys/player_data.h"
#include "game/sys/plot_sys.h"

namespace GameData::Scripts::Sys {
namespace {

using Model::ActorDrag;
using Model::ActorPress;
using Model::StageActor;
using NoltFramework::UIFram::UIListener;
using NoltFramework::Util::NoltLog;

/// The object's pointer listener, added when it has none.
UIListener* Listener(engine::SceneObject* go) { return go ? go->GetOrAddComponent<UIListener>() : nullptr; }

/// Where a move shown part way stands: the tweens' ease (out, quadratic) at the part done.
engine::Vec2 PartWay(const StageActor& actor) {
  // With no duration there is nothing to divide by, so the actor counts as arrived.
  if (actor.moveDuration <= 0) return actor.position;
  // moveSeconds counts down to 0, so t is the share done. With 0.5 s left of a 2 s move, t is 0.75
  // and eased is 0.75 * 1.25 = 0.9375: an actor going from x 0 to x 100 is shown at 93.75. The
  // clamp keeps a time left beyond the duration from placing it before moveFrom.
  const float t = std::clamp(1 - actor.moveSeconds / actor.moveDuration, 0.0f, 1.0f);
  const float eased = t * (2 - t);
  return actor.moveFrom + (actor.position - actor.moveFrom) * eased;
}

engine::Vec3 At(engine::Vec2 p) { return {p.x, p.y, 0}; }

}  // namespace

void ScriptSys::InitSys() {
  resSvc = Service::ResSvc::Instance();
  audioSvc = Service::AudioSvc::Instance();
  timerSvc = Service::TimerSvc::Instance();
  uiCamera = engine::Camera::UI();
  // Not fatal: DragTo checks the camera again and leaves the object where it is, while presses and
  // drops still reach the story.
  if (!uiCamera) NoltLog::LogError("ScriptSys: no camera is tagged \"UICamera\"; drags cannot follow the pointer");
}

bool ScriptSys::HasMethod(std::string_view methodName) {
  const auto names = Model::Stage::ScriptMethodNames();
  return std::find(names.begin(), names.end(), methodName) != names.end();
}

ScriptSys::Method ScriptSys::GetMethod(std::string_view methodName) {
  if (!HasMethod(methodName)) return nullptr;
  // The name is copied into the function because the caller's string_view may be gone when it
  // runs. PlotSys is looked up at each call, so a method may be fetched before PlotSys exists.
  return [name = std::string(methodName)](const std::string& text) {
    PlotSys* plot = PlotSys::Instance();
    if (!plot) {
      NoltLog::LogError("ScriptSys: the scene has no PlotSys; " + name + " does not run");
      return;
    }
    if (name == "Script") {
      plot->RunScript(text);
    } else {
      // A set piece receives its name alone; the text argument counts only for "Script".
      plot->RunSetPiece(name);
    }
  };
}

// Calls the result unchecked, so "Script" must stay in Model::Stage::ScriptMethodNames(): calling
// an empty std::function throws.
void ScriptSys::Script(const std::string& scriptText) { GetMethod("Script")(scriptText); }

// --- The stage on screen -------------------------------------------------------------------------

engine::SceneObject* ScriptSys::ObjectOf(int32_t actorId) const {
  auto it = shown_.find(actorId);
  if (it == shown_.end()) return nullptr;
  engine::SceneObject* go = it->second.object.Get();
  // An object released behind the stage's back (a closed window) may serve someone else now.
  return go && go->Parent() == sceneTrs.Get() && go->Name() == it->second.actor.name ? go : nullptr;
}

// Works by difference against shown_, matching actors by id: leavers go first, then each actor is
// made or updated. The barrage comes last because StartBarrage finds its targets through ObjectOf,
// which needs their objects already recorded in shown_.
void ScriptSys::SyncStage(const Model::StoryState& state) {
  if (!sceneTrs) return;
  for (auto it = shown_.begin(); it != shown_.end();) {
    const bool stays = std::any_of(state.stage.begin(), state.stage.end(),
                                   [id = it->first](const StageActor& a) { return a.id == id; });
    if (stays) {
      ++it;
      continue;
    }
    // Must come before the erase, since ObjectOf reads the entry. It may yield null, which
    // ReleaseGo accepts.
    ReleaseGo(ObjectOf(it->first));
    it = shown_.erase(it);
  }
  for (const StageActor& actor : state.stage) {
    engine::SceneObject* go = ObjectOf(actor.id);
    if (!go) {
      go = Make(actor);
      // Nothing is recorded for an actor whose object could not be made, so the next SyncStage
      // tries again.
      if (!go) continue;
      // Also replaces an entry whose object ObjectOf no longer accepts. Passing no last state
      // makes Apply treat every property as changed.
      shown_[actor.id] = {engine::Ref<engine::SceneObject>(go), actor};
      Apply(actor, nullptr, go);
      continue;
    }
    Shown& entry = shown_[actor.id];
    // A copy, not a reference: the next line overwrites the entry, and Apply needs the old state
    // to see what changed.
    const StageActor last = entry.actor;
    entry.actor = actor;
    Apply(actor, &last, go);
  }
  // firing_ stays true after the last shot until StopBarrage, so repeated syncs during one barrage
  // do not start it again.
  if (state.barrage && !firing_) StartBarrage(state);
  if (!state.barrage && (firing_ || !tidList.empty())) StopBarrage();
}

void ScriptSys::RebuildStage(const Model::StoryState& state) {
  ClearStage();
  SyncStage(state);
}

void ScriptSys::ClearStage() {
  StopBarrage();
  shown_.clear();
  engine::SceneObject* scene = sceneTrs.Get();
  if (!scene) return;
  // Walks a copy, so a release that takes an object out of the scene's child list cannot upset the
  // loop. It covers every direct child, including shots, which have no entry in shown_.
  std::vector<engine::SceneObject*> children = scene->Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) ReleaseGo(*it);
}

engine::SceneObject* ScriptSys::Make(const StageActor& actor) {
  if (actor.name == POINT_TARGET) return MakePointTarget(actor.size);
  // Handled before InstantiateGo, which would dress the line as a character. The name is set
  // because ObjectOf accepts only an object bearing its actor's name.
  if (actor.name == LINE_RENDER) {
    engine::SceneObject* line = Take(Model::Stage::TemplateFor(LINE_RENDER));
    if (line) line->SetName(LINE_RENDER);
    return line;
  }
  engine::SceneObject* go = InstantiateGo(actor.name);
  if (go) ClearTrails(go);
  return go;
}

void ScriptSys::Apply(const StageActor& actor, const StageActor* last, engine::SceneObject* go) {
  // The ink line keeps its template's own place; everything else stands where the actor does.
  if (actor.name != LINE_RENDER) {
    // A running move keeps its serial, so later syncs leave its tween alone; a changed serial or a
    // fresh object starts one.
    const bool newMove = !last || actor.moveSerial != last->moveSerial;
    if (actor.moveSeconds > 0 && newMove) {
      engine::KillTweensOf(go);
      go->SetLocalPosition(At(PartWay(actor)));
      // Starting part way with only the time left keeps the original curve, because the rest of a
      // quadratic ease-out is itself one. In the 2 s example, 0.25 s later the full move stands at
      // 0.984375, and the resumed one at 0.9375 + 0.0625 * 0.75, the same.
      engine::DoLocalMove(go, At(actor.position), actor.moveSeconds);
    } else if (actor.moveSeconds <= 0 && !actor.held && missedDrops_.contains(actor.id)) {
      // Dropped off its target: it glides back from where the pointer left it, to be seen going.
      engine::KillTweensOf(go);
      engine::DoLocalMove(go, At(actor.position), kMissedDropSeconds);
    } else if (actor.moveSeconds <= 0 && !actor.held &&
               (!last || last->moveSeconds > 0 || go->LocalPosition() != At(actor.position))) {
      // A still actor goes where it stands, also after the pointer dragged it off and let go.
      engine::KillTweensOf(go);
      go->SetLocalPosition(At(actor.position));
    }
    // Pauses only on the change to held, so a tween does not pull the object away from the
    // pointer.
    if (actor.held && last && !last->held) engine::PauseTweensOf(go);
  }
  // Erased whichever branch ran, so a missed drop affects a single Apply.
  missedDrops_.erase(actor.id);
  if (engine::SceneObject* ring = Model::Stage::HasRing(actor.name) ? go->Find("Around") : nullptr) {
    if (ring->ActiveSelf() != actor.ring) ring->SetActive(actor.ring);
  }
  // An empty tag means the actor asks for none, and the object keeps the one it was made with.
  if (!actor.tag.empty() && go->Tag() != actor.tag) go->SetTag(actor.tag);
  if (!last || last->pointer != actor.pointer) {
    for (engine::Text* text : go->GetComponentsInChildren<engine::Text>(true)) text->raycastTarget = actor.pointer;
  }
  // Bind discards the listener and builds another, so it runs only when a reaction changed.
  if (!last || last->press != actor.press || last->drag != actor.drag || last->jumpTo != actor.jumpTo) {
    Bind(actor, go);
  }
}

// Starts from no listener, so reactions the actor has lost cannot linger. The callbacks hold the
// actor's id and Refs instead of the actor or raw pointers, because they run later, when the state
// or the object may have gone.
void ScriptSys::Bind(const StageActor& actor, engine::SceneObject* go) {
  if (auto* listener = go->GetComponent<UIListener>()) go->GetWorld().Destroy(listener);
  if (actor.press == ActorPress::None && actor.drag == ActorDrag::None) return;
  UIListener* listener = Listener(go);
  if (!listener) return;
  const int32_t id = actor.id;
  if (actor.press != ActorPress::None) {
    listener->onClickDown = [id](engine::PointerEventData&) {
      if (PlotSys* plot = PlotSys::Instance()) plot->PressActor(id);
    };
  }
  if (actor.drag == ActorDrag::None) return;
  const engine::Ref<ScriptSys> self(this);
  const engine::Ref<engine::SceneObject> goRef(go);
  listener->onDrag = [self, goRef, id](engine::PointerEventData& eventData) {
    ScriptSys* sys = self.Get();
    engine::SceneObject* dragged = goRef.Get();
    if (!sys || !dragged) return;
    engine::PauseTweensOf(dragged);
    if (PlotSys* plot = PlotSys::Instance()) plot->GrabActor(id);
    sys->DragTo(dragged, eventData);
  };
  listener->onClickUp = [self, goRef, id](engine::PointerEventData&) {
    ScriptSys* sys = self.Get();
    engine::SceneObject* dropped = goRef.Get();
    PlotSys* plot = PlotSys::Instance();
    if (!sys || !dropped || !plot) return;
    const engine::SceneObject* target = sys->FindGo(POINT_TARGET);
    // A missing tap target counts as a miss. Inside tests the dropped object's position, a single
    // point, so overlapping the target's edge is not enough.
    const bool inside = target && Inside(dropped, target);
    // Marked before the story hears of the drop, so that a SyncStage run from within DropActor
    // already finds it and lets the object glide back.
    if (!inside) sys->missedDrops_.insert(id);
    plot->DropActor(id, inside);
  };
}

void ScriptSys::ShakeStage() {
  engine::SceneObject* stage = sceneTrs.Get();
  if (!stage) return;
  engine::KillTweensOf(stage, true);
  engine::DoShakePosition(stage, kShakeSeconds, {kShakeStrength, kShakeStrength, 0}, 10, 90, false, true);
}

void ScriptSys::ScriptEffect(const std::string& name) {
  Service::ResSvc* res = resSvc.Get();
  if (!res) {
    NoltLog::LogWarn("ScriptSys: there is no resource service for the effect " + name);
    return;
  }
  res->InstantiateObject(Model::Stage::EffectTemplate(name));
}

// --- Objects -------------------------------------------------------------------------------------

engine::SceneObject* ScriptSys::FindGo(std::string_view name) const {
  const engine::SceneObject* scene = sceneTrs.Get();
  if (!scene) return nullptr;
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
  engine::KillTweensOf(go);
  if (auto* listener = go->GetComponent<UIListener>()) go->GetWorld().Destroy(listener);
  // Apply may have turned this off for the object's previous actor. A shot never passes through
  // Apply, so it keeps the value set here.
  for (engine::Text* text : go->GetComponentsInChildren<engine::Text>(true)) text->raycastTarget = true;
  return go;
}

// The ring goes off before the object takes its name, so that it colours itself after this
// character when the stage turns it on, even when the pooled object was another one with its
// ring on. The character shows as its figure; its text control, clear in the template, holds its
// name and takes the pointer.
void ScriptSys::DressCharacter(engine::SceneObject* go, const std::string& name) {
  if (engine::SceneObject* ring = go->Find("Around")) ring->SetActive(false);
  go->SetName(name);
  // Replaces a tag left from the pooled object's last use, such as Target; Apply changes it again
  // only when the actor names a tag.
  go->SetTag(Config::TagConst::Npc);
  if (engine::SceneObject* figure = go->Find("Figure")) {
    auto* image = figure->GetComponent<engine::Image>();
    Service::ResSvc* res = resSvc.Get();
    if (image && res) image->sprite = res->LoadSprite(Config::Const::ImgConst::FIGURE + name, Config::Enum::ImgType::png);
  }
  if (auto* text = go->GetComponentInChildren<engine::Text>(true)) text->SetText(name);
}

engine::SceneObject* ScriptSys::InstantiateGo(const std::string& name) {
  engine::SceneObject* go = Take(Model::Stage::TemplateFor(name));
  if (!go) return nullptr;
  if (name == BLACK_MASK) {
    go->SetName(BLACK_MASK);
  } else if (name == POINT_TARGET) {
    go->SetName(POINT_TARGET);
    go->SetTag(Config::TagConst::Npc);
  } else {
    DressCharacter(go, name);
  }
  return go;
}

void ScriptSys::ClearTrails(engine::SceneObject* go) {
  for (engine::TrailRenderer* trail : go->GetComponentsInChildren<engine::TrailRenderer>(true)) trail->Clear();
}

void ScriptSys::ReleaseGo(engine::SceneObject* go) {
  // The parent check keeps an object that has already left the scene, perhaps to serve elsewhere,
  // from being released again.
  if (!go || go->Parent() != sceneTrs.Get()) return;
  if (Service::ResSvc* res = resSvc.Get()) res->ReleaseObject(go);
}

engine::SceneObject* ScriptSys::MakePointTarget(engine::Vec2 size) {
  engine::SceneObject* target = InstantiateGo(POINT_TARGET);
  if (!target) return nullptr;
  // A pooled target still has its previous size, so the rectangle and the collider are both set
  // each time. Inside uses the collider's bounds when there is one and the rectangle otherwise, so
  // the two must agree.
  target->AddLayout().sizeDelta = size;
  if (auto* box = target->GetComponent<engine::BoxCollider2D>()) {
    box->size = size;
    box->offset = {0, 0};
  } else {
    NoltLog::LogError("ScriptSys: the tap target template has no box collider; drops are judged by its rectangle");
  }
  return target;
}

}  // namespace GameData::Scripts::Sys
