#include "engine/sdl/effect_drawing.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/fx/line_renderer.h"
#include "engine/fx/particle_emitter.h"
#include "engine/fx/trail_renderer.h"
#include "engine/sdl/canvas_renderer.h"

namespace engine {
namespace {

using Vertex = CanvasRenderer::MeshVertex;

// Target pixels over which an edge fades into what is behind it.
constexpr float kFeather = 1.0f;
// A ribbon's corners reach out at most this many half widths (sharp turns would spike).
constexpr float kMaxMiter = 2.0f;

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<int> indices;

  void Triangle(int a, int b, int c) { indices.insert(indices.end(), {a, b, c}); }
  void Quad(int a, int b, int c, int d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
};

/// One point of a ribbon in target pixels.
struct Node {
  Vec2 at;
  float halfWidth;
  Color color;
};

Color Transparent(Color c) { return {c.r, c.g, c.b, 0}; }
Vec2 Normalized(Vec2 v) {
  float length = v.Length();
  return length > 0 ? v * (1 / length) : Vec2{};
}
float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
Vec2 Perpendicular(Vec2 v) { return {-v.y, v.x}; }

/// Target pixels per world unit on the canvas (its cameras are orthographic: the same everywhere).
float PixelsPerUnit(const CanvasRenderer::ScreenMap& map, Vec3 at) {
  return (map.ToTarget(at + Vec3{1, 0, 0}) - map.ToTarget(at)).Length();
}

/// A ribbon through the nodes: a solid core with edges fading out on both sides and, for an
/// open ribbon, past both ends.
void AppendRibbon(std::vector<Node> nodes, bool closed, Mesh& mesh) {
  std::vector<Node> kept;
  for (const Node& n : nodes) {
    if (kept.empty() || (n.at - kept.back().at).Length() > 0.05f) kept.push_back(n);
  }
  if (closed && kept.size() > 2 && (kept.front().at - kept.back().at).Length() <= 0.05f) kept.pop_back();
  if (kept.size() < 2) return;
  closed = closed && kept.size() > 2;
  if (!closed) {
    Vec2 first = Normalized(kept[1].at - kept[0].at);
    Vec2 last = Normalized(kept.back().at - kept[kept.size() - 2].at);
    Node head = kept.front(), tail = kept.back();
    head.at = head.at - first * kFeather;
    head.color = Transparent(head.color);
    tail.at = tail.at + last * kFeather;
    tail.color = Transparent(tail.color);
    kept.insert(kept.begin(), head);
    kept.push_back(tail);
  }
  size_t n = kept.size();
  int base = static_cast<int>(mesh.vertices.size());
  for (size_t i = 0; i < n; ++i) {
    const Node& node = kept[i];
    bool hasPrev = closed || i > 0, hasNext = closed || i + 1 < n;
    Vec2 in = hasPrev ? Normalized(node.at - kept[(i + n - 1) % n].at) : Vec2{};
    Vec2 out = hasNext ? Normalized(kept[(i + 1) % n].at - node.at) : Vec2{};
    if (!hasPrev) in = out;
    if (!hasNext) out = in;
    Vec2 along = Normalized(in + out);
    if (along == Vec2{}) along = in;  // a full turn back
    Vec2 normal = Perpendicular(along);
    float miter = 1 / std::max(Dot(normal, Perpendicular(in)), 1 / kMaxMiter);
    // Narrower than the fade, a ribbon is drawn as the fade alone, as faint as it is thin.
    float core = std::max(node.halfWidth - kFeather / 2, 0.0f);
    Color color = node.color;
    if (node.halfWidth * 2 < kFeather) color.a *= node.halfWidth * 2 / kFeather;
    float edge = core + kFeather;
    mesh.vertices.push_back({node.at + normal * (edge * miter), Transparent(color), {}});
    mesh.vertices.push_back({node.at + normal * (core * miter), color, {}});
    mesh.vertices.push_back({node.at - normal * (core * miter), color, {}});
    mesh.vertices.push_back({node.at - normal * (edge * miter), Transparent(color), {}});
  }
  for (size_t i = 0; i + 1 < n || (closed && i < n); ++i) {
    int a = base + static_cast<int>(i) * 4, b = base + static_cast<int>((i + 1) % n) * 4;
    for (int k = 0; k < 3; ++k) mesh.Quad(a + k, a + k + 1, b + k + 1, b + k);
  }
}

/// Round dots with a one-pixel fading rim, made once per size: a particle is drawn as the dot
/// nearest its size above, a single quad (a fan of triangles would cost the software renderer
/// dozens of blended triangles per particle).
class DotTextures {
 public:
  explicit DotTextures(SDL_Renderer* target) : target_(target) {}
  ~DotTextures() {
    for (auto& [size, texture] : textures_) {
      if (texture) SDL_DestroyTexture(texture);
    }
  }
  DotTextures(const DotTextures&) = delete;
  DotTextures& operator=(const DotTextures&) = delete;

  /// The smallest dot size (pixels across) at least this large.
  static int SizeFor(float diameter) {
    for (int size : kSizes) {
      if (static_cast<float>(size) >= diameter) return size;
    }
    return kSizes[std::size(kSizes) - 1];
  }
  /// The dot of that size; null (reported once) when it cannot be made.
  SDL_Texture* Get(int size) {
    auto [it, made] = textures_.try_emplace(size, nullptr);
    if (made) it->second = Make(size);
    return it->second;
  }

 private:
  static constexpr int kSizes[] = {3, 4, 6, 8, 11, 16, 22, 32, 45, 64, 90, 128};

  SDL_Texture* Make(int size) {
    std::vector<uint32_t> argb(static_cast<size_t>(size) * size);
    float r = static_cast<float>(size) / 2;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        float d = std::hypot(static_cast<float>(x) + 0.5f - r, static_cast<float>(y) + 0.5f - r);
        float alpha = std::clamp(r - d + 0.5f - kFeather / 2, 0.0f, 1.0f);
        argb[static_cast<size_t>(y) * size + x] = static_cast<uint32_t>(alpha * 255 + 0.5f) << 24 | 0xffffffu;
      }
    }
    SDL_Texture* texture = SDL_CreateTexture(target_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, size, size);
    if (!texture || SDL_UpdateTexture(texture, nullptr, argb.data(), size * 4) != 0) {
      if (!reported_) Log::Error(std::string("Particles: cannot make the dot texture: ") + SDL_GetError());
      reported_ = true;
      if (texture) SDL_DestroyTexture(texture);
      return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
  }

  SDL_Renderer* target_;
  std::map<int, SDL_Texture*> textures_;
  bool reported_ = false;
};

/// A sprite over a square, top-left first.
void AppendSprite(Vec2 centre, float half, Color color, Mesh& mesh) {
  int c = static_cast<int>(mesh.vertices.size());
  mesh.vertices.push_back({centre + Vec2{-half, -half}, color, {0, 0}});
  mesh.vertices.push_back({centre + Vec2{half, -half}, color, {1, 0}});
  mesh.vertices.push_back({centre + Vec2{half, half}, color, {1, 1}});
  mesh.vertices.push_back({centre + Vec2{-half, half}, color, {0, 1}});
  mesh.Quad(c, c + 1, c + 2, c + 3);
}

void DrawLine(CanvasRenderer& renderer, const CanvasRenderer::ScreenMap& map, const LineRenderer& line) {
  std::vector<Vec3> points = line.WorldPositions();
  if (points.size() < 2) return;
  std::vector<float> along(points.size(), 0);
  for (size_t i = 1; i < points.size(); ++i) along[i] = along[i - 1] + (points[i].xy() - points[i - 1].xy()).Length();
  float total = along.back();
  float pixels = PixelsPerUnit(map, points.front()) * line.WorldScale();
  std::vector<Node> nodes;
  nodes.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    float t = total > 0 ? along[i] / total : static_cast<float>(i) / static_cast<float>(points.size() - 1);
    nodes.push_back({map.ToTarget(points[i]), line.WidthAt(t) * pixels / 2, line.ColorAt(t) * line.color});
  }
  Mesh mesh;
  AppendRibbon(std::move(nodes), line.loop, mesh);
  renderer.DrawMesh(mesh.vertices, mesh.indices);
}

void DrawTrail(CanvasRenderer& renderer, const CanvasRenderer::ScreenMap& map, const TrailRenderer& trail) {
  std::vector<TrailRenderer::RibbonPoint> ribbon = trail.Ribbon();
  if (ribbon.size() < 2) return;
  float pixels = PixelsPerUnit(map, ribbon.back().position);
  std::vector<Node> nodes;
  nodes.reserve(ribbon.size());
  for (const TrailRenderer::RibbonPoint& p : ribbon) {
    nodes.push_back({map.ToTarget(p.position), trail.WidthAt(p.age) * pixels / 2,
                     trail.ColorAt(p.age) * trail.color});
  }
  Mesh mesh;
  AppendRibbon(std::move(nodes), false, mesh);
  renderer.DrawMesh(mesh.vertices, mesh.indices);
}

void DrawParticles(CanvasRenderer& renderer, const CanvasRenderer::ScreenMap& map, const ParticleEmitter& emitter,
                   DotTextures& dots) {
  if (emitter.ParticleCount() == 0) return;
  const Sprite* sprite = emitter.sprite.Get();
  float pixels = PixelsPerUnit(map, emitter.GetSceneObject()->Position());
  // Runs of particles drawn with the same image go out together, in birth order.
  Mesh mesh;
  int runSize = 0;
  auto flush = [&] {
    if (sprite) {
      renderer.DrawMesh(mesh.vertices, mesh.indices, sprite);
    } else if (SDL_Texture* dot = dots.Get(runSize)) {
      renderer.DrawMesh(mesh.vertices, mesh.indices, dot);
    }
    mesh = {};
  };
  for (const ParticleEmitter::Particle& p : emitter.Particles()) {
    Color color = emitter.ColorOf(p);
    float diameter = emitter.WorldSize(p) * pixels;
    if (color.a <= 0 || diameter <= 0) continue;
    int size = sprite ? 0 : DotTextures::SizeFor(diameter);
    if (size != runSize && !mesh.vertices.empty()) flush();
    runSize = size;
    // A dot smaller than its smallest image fades instead of shrinking further.
    float shown = sprite ? diameter : std::max(diameter, static_cast<float>(DotTextures::SizeFor(0)));
    if (!sprite) color.a *= std::min(1.0f, diameter / shown);
    AppendSprite(map.ToTarget(emitter.WorldPosition(p)), shown / 2, color, mesh);
  }
  if (!mesh.vertices.empty()) flush();
}

}  // namespace

void AddEffectDrawers(CanvasRenderer& renderer) {
  auto dots = std::make_shared<DotTextures>(renderer.Target());
  renderer.AddGraphicDrawer([dots](CanvasRenderer& r, const Canvas& canvas, const Graphic& graphic) {
    const auto* line = dynamic_cast<const LineRenderer*>(&graphic);
    const auto* trail = dynamic_cast<const TrailRenderer*>(&graphic);
    const auto* emitter = dynamic_cast<const ParticleEmitter*>(&graphic);
    if (!line && !trail && !emitter) return false;
    CanvasRenderer::ScreenMap map{};
    if (!r.MapOf(canvas, &map)) return true;
    if (line) DrawLine(r, map, *line);
    if (trail) DrawTrail(r, map, *trail);
    if (emitter) DrawParticles(r, map, *emitter, *dots);
    return true;
  });
}

}  // namespace engine
