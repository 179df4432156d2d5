/*
 * Builds live scene objects from JSON trees and makes deep copies of live ones. Loading takes two
 * passes between BeginLoad and EndLoad: the first creates objects and components and queues each
 * component's "fields" member, the second sets the queued fields, so a reference may name an
 * object that comes later in the document. Cloning keeps the same order: the whole tree first,
 * then the field values, with references redirected through a map from old ids to new ones.
 * Results are held in Ref across EndLoad, because components wake there and can destroy what was
 * just made.
 */
#include "engine/scene/scene_file.h"

#include <functional>
#include <map>
#include <unordered_map>

#include "engine/asset/asset.h"
#include "engine/asset/asset_system.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/file_io.h"
#include "engine/record/json_codec.h"
#include "engine/record/record.h"
#include "engine/runtime/runtime.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// A root has depth 0, so a node at depth 256 is still built and one at 257 is refused with
// everything under it. The bound keeps Build's recursion from using up the stack.
constexpr int kMaxDepth = 256;
// A scene file is a few kilobytes of JSON; anything near this is not one.
constexpr size_t kMaxSceneFileBytes = size_t{64} << 20;

// Picks the asset kind from the path alone and ignores the field's target type. It needs a live
// runtime, since it loads through that runtime's asset system.
ObjectId DefaultAssetResolver(const std::string& path, std::string_view) {
  Asset* asset = Runtime::Get().Assets().LoadFromFile(path, KindForPath(path));
  return asset ? asset->GetInstanceId() : 0;
}

// Made on first use and shared by the whole process, so an installed resolver stays in place when
// one runtime ends and another starts.
SceneAssetResolver& AssetResolver() {
  static SceneAssetResolver resolver = DefaultAssetResolver;
  return resolver;
}

// Both pointers are borrowed. The fields pointer leads into the document being loaded, so that
// document must stay alive and unchanged until ResolveFields has run.
struct PendingFields {
  Component* component;
  const Json* fields;
};

/// Builds one document's objects; references are resolved once the whole tree exists.
class TreeBuilder {
 public:
  // The source name is kept as a view, so its text must outlive the builder.
  TreeBuilder(World& world, std::string_view source) : world_(world), source_(source) {}

  // Returns null when this node itself cannot be made. Optional members of the wrong type, such as
  // a numeric tag, are passed over silently, while a malformed vector is logged and replaced by
  // its default.
  SceneObject* Build(const Json& node, SceneObject* parent, int depth) {
    if (!node.is_object() || !node.contains("name") || !node["name"].is_string()) {
      Error("an object must be a JSON object with a \"name\" text");
      return nullptr;
    }
    if (depth > kMaxDepth) {
      Error("objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
      return nullptr;
    }
    SceneObject* so = world_.CreateObject(node["name"].get<std::string>(), parent);
    if (!so) return nullptr;
    if (auto t = node.find("tag"); t != node.end() && t->is_string()) so->SetTag(t->get<std::string>());
    if (auto l = node.find("layer"); l != node.end() && l->is_number_integer()) so->SetLayer(l->get<int>());
    // An empty "layout" object still gives the object a layout, with its default values.
    if (auto layout = node.find("layout"); layout != node.end() && layout->is_object()) ReadLayout(*layout, so->AddLayout());
    if (auto p = node.find("position"); p != node.end()) so->SetLocalPosition(ReadVec3(*p, {0, 0, 0}));
    if (auto r = node.find("rotation"); r != node.end()) so->SetLocalEulerAngles(ReadVec3(*r, {0, 0, 0}));
    // Two numbers are enough for a vector, the third coming from the default: a scale of [2, 3]
    // becomes (2, 3, 1).
    if (auto s = node.find("scale"); s != node.end()) so->SetLocalScale(ReadVec3(*s, {1, 1, 1}));
    if (auto a = node.find("active"); a != node.end() && a->is_boolean()) so->SetActive(a->get<bool>());
    if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
      for (const Json& c : *comps) AddComponent(so, c);
    }
    if (auto kids = node.find("children"); kids != node.end() && kids->is_array()) {
      // The result is ignored on purpose: a bad child drops its own subtree and its siblings are
      // still built.
      for (const Json& k : *kids) Build(k, so, depth + 1);
    }
    return so;
  }

  /// Sets every pending component's fields; paths resolve through find.
  void ResolveFields(const std::function<SceneObject*(std::string_view)>& find) {
    rec::JsonRefHooks hooks;
    // FromJson calls this for the references it meets. The wanted type reaches it through
    // refTarget_, which the loop below sets before each field.
    hooks.read = [&](const Json& j) -> ObjectId {
      if (j.is_object() && j.contains("asset") && j["asset"].is_string()) {
        std::string path = j["asset"].get<std::string>();
        ObjectId id = AssetResolver() ? AssetResolver()(path, refTarget_) : 0;
        if (id == 0) Error("cannot load the asset \"" + path + "\"");
        return id;
      }
      // A value that is neither an asset object nor a text, such as null, means no reference and
      // is not an error.
      if (!j.is_string()) return 0;
      SceneObject* so = find(j.get<std::string>());
      if (!so) {
        Error("no object at path \"" + j.get<std::string>() + "\"");
        return 0;
      }
      // A field that wants an object gets the object's own id. A field that wants a component gets
      // the first one on the object that is of that type, so the order of attachment decides
      // between several.
      if (refTarget_.empty() || refTarget_ == "SceneObject") return so->GetInstanceId();
      for (Component* c : so->Components()) {
        if (ComponentRegistry::IsA(c, refTarget_)) return c->GetInstanceId();
      }
      Error("object \"" + j.get<std::string>() + "\" has no " + refTarget_);
      return 0;
    };
    for (const PendingFields& p : pending_) {
      const rec::TypeDesc* desc = p.component->Fields();
      if (!desc) {
        Error(std::string(p.component->TypeName()) + " has no fields to set");
        continue;
      }
      // Each ObjectRef field names its own target type; set it before the field is read.
      for (const rec::FieldDesc& f : desc->fields) {
        // The walk follows the described fields: one missing from the JSON keeps the value the
        // component was constructed with, and a JSON member with no description is ignored.
        auto it = p.fields->find(f.jsonName);
        if (it == p.fields->end()) continue;
        refTarget_ = RefTargetOf(*f.type);
        // Each field is read from a small object of its own, so refTarget_ fits the one being read
        // and a failure in it does not stop the fields after it.
        Json one = Json::object();
        one[f.jsonName] = *it;
        std::string error;
        if (!rec::FromJson(*desc, one, dynamic_cast<void*>(p.component), &error, &hooks)) {
          Error(std::string(p.component->TypeName()) + "." + f.jsonName + ": " + error);
        }
      }
    }
    pending_.clear();
  }

 private:
  // Looks through lists and optionals to the reference inside, so a list of Button references
  // gives "Button". A type with no reference at the end of that chain gives an empty text, and
  // paths read under it resolve to the object itself.
  static std::string RefTargetOf(const rec::TypeDesc& t) {
    if (t.kind == rec::Kind::ObjectRef) return t.refTarget;
    if (t.element) return RefTargetOf(*t.element);
    return {};
  }

  void AddComponent(SceneObject* so, const Json& c) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      Error("a component of \"" + so->Name() + "\" has no \"type\"");
      return;
    }
    auto component = ComponentRegistry::Create(c["type"].get<std::string>());
    if (!component) {
      Error("object \"" + so->Name() + "\" names an unknown component \"" + c["type"].get<std::string>() + "\"");
      return;
    }
    // Set before Attach, so the component joins the object already in its final enabled state.
    if (auto e = c.find("enabled"); e != c.end() && e->is_boolean()) component->SetEnabled(e->get<bool>());
    Component* raw = so->Attach(std::move(component));
    if (!raw) return;
    if (auto f = c.find("fields"); f != c.end() && f->is_object()) pending_.push_back({raw, &*f});
  }

  // All or nothing: [1, "x", 3] gives the whole fallback, not a mix of read and default numbers.
  Vec3 ReadVec3(const Json& j, Vec3 fallback) {
    if (!j.is_array() || j.size() < 2 || j.size() > 3) {
      Error("a vector must be an array of 2 or 3 numbers");
      return fallback;
    }
    float v[3] = {fallback.x, fallback.y, fallback.z};
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) {
        Error("a vector must be an array of 2 or 3 numbers");
        return fallback;
      }
      v[i] = j[i].get<float>();
    }
    return {v[0], v[1], v[2]};
  }

  // A third number is accepted and dropped, since the reading is shared with ReadVec3.
  Vec2 ReadVec2(const Json& j, Vec2 fallback) {
    Vec3 v = ReadVec3(j, {fallback.x, fallback.y, 0});
    return {v.x, v.y};
  }

  // The current value serves as the fallback, so a missing or malformed member leaves that part of
  // the layout as it was.
  void ReadLayout(const Json& j, LayoutData& l) {
    if (auto v = j.find("anchorMin"); v != j.end()) l.anchorMin = ReadVec2(*v, l.anchorMin);
    if (auto v = j.find("anchorMax"); v != j.end()) l.anchorMax = ReadVec2(*v, l.anchorMax);
    if (auto v = j.find("pivot"); v != j.end()) l.pivot = ReadVec2(*v, l.pivot);
    if (auto v = j.find("sizeDelta"); v != j.end()) l.sizeDelta = ReadVec2(*v, l.sizeDelta);
    if (auto v = j.find("anchoredPosition"); v != j.end()) l.anchoredPosition = ReadVec2(*v, l.anchoredPosition);
  }

  void Error(const std::string& what) { Log::Error(std::string(source_) + ": " + what); }

  World& world_;
  std::string_view source_;
  std::vector<PendingFields> pending_;
  std::string refTarget_;
};

/// Calls fn for every object reference inside a described value.
void ForEachRef(const rec::TypeDesc& type, void* value, const std::function<void(void*, const rec::TypeDesc&)>& fn) {
  switch (type.kind) {
    case rec::Kind::ObjectRef:
      fn(value, type);
      break;
    case rec::Kind::Record:
      for (const rec::FieldDesc& f : type.fields) {
        // Properties are skipped, so a reference exposed through one is not visited.
        if (!f.IsProperty()) ForEachRef(*f.type, f.In(value), fn);
      }
      break;
    case rec::Kind::List:
      // The length is taken once before the loop, so fn must not resize the list it is called for.
      for (size_t i = 0, n = type.ops.listSize(value); i < n; ++i) ForEachRef(*type.element, type.ops.listAt(value, i), fn);
      break;
    case rec::Kind::Optional:
      if (type.ops.optHas(value)) ForEachRef(*type.element, type.ops.optGet(value), fn);
      break;
    default:
      break;
  }
}

// Copies objects and components parent first, without field values. It records old and new ids in
// map, and each component with its copy in pairs, for Clone to finish.
SceneObject* CloneTree(const SceneObject* src, SceneObject* parent, World& world,
                       std::unordered_map<ObjectId, ObjectId>& map,
                       std::vector<std::pair<const Component*, Component*>>& pairs) {
  SceneObject* dst = world.CreateObject(src->Name(), parent);
  if (!dst) return nullptr;
  map[src->GetInstanceId()] = dst->GetInstanceId();
  dst->SetTag(src->Tag());
  dst->SetLayer(src->Layer());
  if (src->HasLayout()) dst->AddLayout() = src->Layout();
  dst->SetLocalPosition(src->LocalPosition());
  dst->SetLocalEulerAngles(src->LocalEulerAngles());
  dst->SetLocalScale(src->LocalScale());
  dst->SetActive(src->ActiveSelf());
  for (Component* c : src->Components()) {
    auto copy = ComponentRegistry::Create(c->TypeName());
    // A component that the registry cannot create is left out of the copy. It gets no map entry,
    // so references to it keep pointing at the original.
    if (!copy) continue;
    copy->SetEnabled(c->Enabled());
    Component* raw = dst->Attach(std::move(copy));
    if (!raw) continue;
    map[c->GetInstanceId()] = raw->GetInstanceId();
    pairs.emplace_back(c, raw);
  }
  for (size_t i = 0; i < src->ChildCount(); ++i) CloneTree(src->Child(i), dst, world, map, pairs);
  return dst;
}

}  // namespace

void SetSceneAssetResolver(SceneAssetResolver resolver) {
  AssetResolver() = resolver ? std::move(resolver) : SceneAssetResolver(DefaultAssetResolver);
}

std::vector<SceneObject*> LoadScene(World& world, const Json& document, std::string_view source) {
  std::vector<SceneObject*> roots;
  // On a document that is not an object, find gives end(), so it can run ahead of the is_object
  // test.
  auto list = document.find("roots");
  if (!document.is_object() || list == document.end() || !list->is_array()) {
    Log::Error(std::string(source) + ": a scene must be a JSON object with a \"roots\" array");
    return roots;
  }
  world.BeginLoad();
  TreeBuilder builder(world, source);
  for (const Json& node : *list) {
    if (SceneObject* so = builder.Build(node, nullptr, 0)) roots.push_back(so);
  }
  builder.ResolveFields([&](std::string_view path) { return world.Find(path); });
  std::vector<Ref<SceneObject>> made(roots.begin(), roots.end());
  world.EndLoad();
  // A component's Awake may have destroyed what was made.
  roots.clear();
  for (const Ref<SceneObject>& ref : made) {
    if (ref) roots.push_back(ref.Get());
  }
  return roots;
}

bool LoadSceneFile(World& world, const std::string& path) {
  std::string text, error;
  if (!ReadFileLimited(path, kMaxSceneFileBytes, &text, &error)) {
    Log::Error(error);
    return false;
  }
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    Log::Error("scene file \"" + path + "\" is not valid JSON");
    return false;
  }
  // A document with an empty "roots" array also gives false, as no root comes out of it.
  return !LoadScene(world, doc, path).empty();
}

SceneObject* InstantiateTemplate(World& world, const Json& root, SceneObject* parent, std::string_view source) {
  world.BeginLoad();
  TreeBuilder builder(world, source);
  SceneObject* so = builder.Build(root, parent, 0);
  // The empty path has to be handled here to mean the template's root; other paths are searched
  // below it, so a template cannot refer to objects outside itself.
  if (so) builder.ResolveFields([&](std::string_view path) { return path.empty() ? so : so->Find(path); });
  Ref<SceneObject> made(so);
  world.EndLoad();
  return made.Get();
}

SceneObject* Clone(const SceneObject* original, SceneObject* parent) {
  if (!original) return nullptr;
  World& world = original->GetWorld();
  std::unordered_map<ObjectId, ObjectId> map;
  std::vector<std::pair<const Component*, Component*>> pairs;
  world.BeginLoad();
  Ref<SceneObject> copy = CloneTree(original, parent, world, map, pairs);
  for (auto& [src, dst] : pairs) {
    const rec::TypeDesc* desc = src->Fields();
    if (!desc) continue;
    // Field descriptions address the most-derived object, which dynamic_cast<void*> gives.
    void* target = dynamic_cast<void*>(dst);
    rec::CopyFields(*desc, dynamic_cast<const void*>(src), target);
    ForEachRef(*desc, target, [&](void* ref, const rec::TypeDesc& t) {
      auto it = map.find(t.ops.refGet(ref));
      // An id missing from the map belongs to something outside the tree and is kept. With object
      // 10 copied as 40, a field holding 10 becomes 40 and a field holding 7 stays 7.
      if (it != map.end()) t.ops.refSet(ref, it->second);
    });
  }
  world.EndLoad();
  return copy.Get();
}

}  // namespace engine
