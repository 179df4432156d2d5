#include "engine/sdl/canvas_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/asset/asset.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "engine/sdl/effect_drawing.h"
#include "engine/sdl/frame_commands.h"
#include "engine/sdl/glyph_atlas.h"
#include "engine/sdl/text_raster.h"
#include "engine/ui/button.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"

namespace engine {
namespace {

using Command = internal::FrameCommands::Command;

// A text's layout not drawn for this many frames is let go (a blinking or briefly hidden text
// keeps it).
constexpr int64_t kTextKeepFrames = 60;
// Baked copies of images larger than this many pixels are not kept (they are drawn as they are).
constexpr int64_t kMaxBakedPixels = int64_t{4096} * 4096;
// Texts are drawn at most this many pixels high, whatever their scale.
constexpr int kMaxPixelSize = 512;

// Adding 0.5 rounds to the nearest step, so 0.5 becomes 128. Values above 1 are cut to 255 here;
// DrawScreenQuad draws what exceeds 1 in a second pass.
Uint8 To8(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// color tinted by the state of the object's button, when it is one.
Color ButtonTinted(const SceneObject& so, Color color) {
  // A disabled button component leaves the colour as it is.
  const auto* button = so.GetComponent<Button>();
  return button && button->Enabled() ? color * button->CurrentTint() : color;
}

// A hundredth of a pixel absorbs the float error that corners pick up on their way through the
// matrices.
bool Near(float a, float b) { return std::fabs(a - b) < 0.01f; }

}  // namespace

// Screen y runs up from the bottom and target y runs down from the top, hence the flip. With a
// target 1080 high and scaleY 1.5, a screen y of 100 lands at 1080 - 150 = 930.
Vec2 CanvasRenderer::ScreenMap::ToTarget(Vec3 world) const {
  Vec2 s = canvas->WorldToScreen(world);
  return {s.x * scaleX, targetHeight - s.y * scaleY};
}

// The order is (x0, y0), (x1, y0), (x1, y1), (x0, y1): for an unturned rectangle bottom left,
// bottom right, top right, top left. DrawScreenQuadPass relies on it both to recognise upright
// quads and to assign texture coordinates.
std::array<Vec2, 4> CanvasRenderer::ScreenMap::Corners(const Affine2D& m, float x0, float y0, float x1,
                                                       float y1) const {
  return {ToTarget(m.Apply({x0, y0, 0})), ToTarget(m.Apply({x1, y0, 0})), ToTarget(m.Apply({x1, y1, 0})),
          ToTarget(m.Apply({x0, y1, 0}))};
}

CanvasRenderer::CanvasRenderer(SDL_Renderer* target)
    : target_(target),
      raster_(std::make_unique<TextRaster>()),
      glyphs_(std::make_unique<GlyphAtlas>(target, *raster_)),
      recording_(std::make_unique<internal::FrameCommands>()),
      shown_(std::make_unique<internal::FrameCommands>()) {
  SDL_RendererInfo info{};
  keepsPixels_ = SDL_GetRendererInfo(target_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  AddEffectDrawers(*this);
}

CanvasRenderer::~CanvasRenderer() {
  for (auto& [key, copy] : baked_) {
    if (copy.texture) SDL_DestroyTexture(copy.texture);
  }
  for (auto& [id, entry] : sprites_) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
  }
}

std::string CanvasRenderer::BackendName() const {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(target_, &info) == 0 && info.name ? info.name : "unknown";
}

size_t CanvasRenderer::CachedTextureCount() const { return sprites_.size() + glyphs_->PageCount(); }

bool CanvasRenderer::Render() {
  ++frame_;
  if (glyphs_->StartFrame()) texturesChanged_ = true;
  int outW = 0, outH = 0;
  if (SDL_GetRendererOutputSize(target_, &outW, &outH) != 0) outW = outH = 0;
  recording_->Clear(outW, outH);
  Record();
  // The target still holds the last frame drawn: where this frame makes the same calls on the
  // same textures, none of them remade since, it would draw the same pixels.
  std::vector<SDL_Rect> regions;
  if (texturesChanged_) {
    regions = {recording_->Whole()};
  } else {
    regions = recording_->ChangedSince(*shown_);
    if (!keepsPixels_ && !regions.empty()) regions = {recording_->Whole()};
  }
  drawn_.clear();
  if (regions.empty()) {
    ++skippedFrames_;
  } else {
    texturesChanged_ = false;
    recording_->Replay(target_, regions);
    std::swap(recording_, shown_);
    for (const SDL_Rect& r : regions) drawn_.push_back({r.x, r.y, r.w, r.h});
  }
  DropUnused();
  return !regions.empty();
}

void CanvasRenderer::Record() {
  int outW = 0, outH = 0;
  float scaleX = 1, scaleY = 1;
  if (!TargetScale(&outW, &outH, &scaleX, &scaleY)) return;
  std::vector<const Camera*> cleared;
  for (Canvas* canvas : Canvas::RootCanvases()) {
    ScreenMap map{canvas, scaleX, scaleY, static_cast<float>(outH)};
    SDL_Rect clip{};
    bool clipped = false;
    if (const Camera* camera = canvas->worldCamera.Get()) {
      // The camera draws only inside its viewport; the rest of the window stays black.
      Rect px = camera->PixelRect();
      int left = std::max(0, static_cast<int>(std::lround(px.x * scaleX)));
      int right = std::min(outW, static_cast<int>(std::lround((px.x + px.width) * scaleX)));
      int top = std::max(0, static_cast<int>(std::lround(outH - (px.y + px.height) * scaleY)));
      int bottom = std::min(outH, static_cast<int>(std::lround(outH - px.y * scaleY)));
      if (right <= left || bottom <= top) continue;
      clip = {left, top, right - left, bottom - top};
      clipped = true;
      if (std::find(cleared.begin(), cleared.end(), camera) == cleared.end()) {
        cleared.push_back(camera);
        const Color bg = camera->backgroundColor;
        // Keyed apart from the graphics' ids: the high bit marks a camera's background.
        recording_->BeginGroup(uint64_t{1} << 63 | static_cast<uint32_t>(camera->GetInstanceId()), &clip);
        recording_->Add({.op = Command::Op::Fill,
                         .blend = SDL_BLENDMODE_NONE,
                         .color = {To8(bg.r), To8(bg.g), To8(bg.b), 255},
                         .rect = clip});
      }
    }
    // The focus's frame is drawn just after the focused control and what it holds, so whatever
    // is drawn over the control (a window opened above it) covers its frame too.
    const EventSystem* events = EventSystem::Current();
    const SceneObject* focused = events ? events->Selected() : nullptr;
    if (focused && (!focused->ActiveInHierarchy() || Canvas::Of(focused) != canvas)) focused = nullptr;
    bool inFocused = false;
    auto frameFocus = [&] {
      // Keyed apart from the graphics' ids and the cameras' backgrounds.
      recording_->BeginGroup(uint64_t{1} << 62 | static_cast<uint32_t>(focused->GetInstanceId()), clipped ? &clip : nullptr);
      DrawFocusRing(map, *focused);
      focused = nullptr;
    };
    for (Graphic* graphic : canvas->GraphicsInDrawOrder()) {
      if (focused) {
        const SceneObject* so = graphic->GetSceneObject();
        const bool inside = so == focused || so->IsChildOf(focused);
        if (inFocused && !inside) frameFocus();
        inFocused = inside;
      }
      recording_->BeginGroup(static_cast<uint32_t>(graphic->GetInstanceId()), clipped ? &clip : nullptr);
      if (auto* image = dynamic_cast<Image*>(graphic)) {
        DrawImage(map, *image);
      } else if (auto* text = dynamic_cast<Text*>(graphic)) {
        DrawText(map, *text);
      } else {
        DrawOther(*canvas, *graphic);
      }
    }
    if (focused) frameFocus();
  }
}

void CanvasRenderer::DrawFocusRing(const ScreenMap& map, const SceneObject& so) {
  // A frame a little outside the control, in canvas units so it scales with the screen.
  constexpr float kGap = 4, kWidth = 3;
  constexpr Color kRing{0.95f, 0.68f, 0.38f, 1};
  const Rect r = so.LocalRect();
  const Affine2D m = so.WorldMatrix();
  const float x0 = r.x - kGap - kWidth, x1 = r.x + r.width + kGap + kWidth;
  const float y0 = r.y - kGap - kWidth, y1 = r.y + r.height + kGap + kWidth;
  const std::array<std::array<float, 4>, 4> edges{{{x0, y0, x1, y0 + kWidth},
                                                   {x0, y1 - kWidth, x1, y1},
                                                   {x0, y0 + kWidth, x0 + kWidth, y1 - kWidth},
                                                   {x1 - kWidth, y0 + kWidth, x1, y1 - kWidth}}};
  for (const auto& [ex0, ey0, ex1, ey1] : edges) DrawScreenQuad(nullptr, 0, 0, {}, map.Corners(m, ex0, ey0, ex1, ey1), kRing);
}

void CanvasRenderer::DrawImage(const ScreenMap& map, const Image& image) {
  const SceneObject* so = image.GetSceneObject();
  Color color = ButtonTinted(*so, image.color);
  if (color.a <= 0) return;
  Rect r = so->LocalRect();
  if (r.width == 0 || r.height == 0) return;
  Affine2D m = so->WorldMatrix();
  const Sprite* sprite = image.sprite.Get();
  if (!sprite) {
    // An image without a sprite is a plain rectangle in its colour.
    DrawScreenQuad(nullptr, 0, 0, {}, map.Corners(m, r.x, r.y, r.x + r.width, r.y + r.height), color);
    return;
  }
  SpriteTexture* tex = TextureFor(*sprite);
  // A sprite whose texture could not be made draws nothing, rather than the plain rectangle used
  // for no sprite at all.
  if (!tex || !tex->texture) return;
  auto w = static_cast<float>(tex->width), h = static_cast<float>(tex->height);
  if (image.type == ImageType::Simple) {
    DrawScreenQuad(tex->texture, tex->width, tex->height, {0, 0, w, h},
                   map.Corners(m, r.x, r.y, r.x + r.width, r.y + r.height), color, tex->opaque);
    return;
  }
  // Nine-slice: the corners keep their size (one sprite pixel per canvas unit, shrunk when the
  // rectangle is too small for them), the edges stretch along, the middle both ways.
  float border = std::floor(std::min(w, h) / 4);
  // The border is a quarter of the sprite's shorter side in whole pixels, so a 64 by 40 sprite
  // gives 10. On a rectangle 12 wide bx becomes 6: the left and right columns meet and the middle
  // one is empty.
  float bx = std::min(border, std::fabs(r.width) / 2), by = std::min(border, std::fabs(r.height) / 2);
  const float xs[4] = {r.x, r.x + bx, r.x + r.width - bx, r.x + r.width};
  const float ys[4] = {r.y, r.y + by, r.y + r.height - by, r.y + r.height};
  const float us[4] = {0, border, w - border, w};
  const float vs[4] = {h, h - border, border, 0};  // sprite rows run top to bottom
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      // ys runs upwards while vs runs down the sprite's rows, so vs[j + 1] is the upper edge of
      // the cell. For a sprite 40 high with border 10, the bottom row (j = 0) reads from y 30 with
      // height 10.
      Rect source{us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]};
      // Skips cells with nothing to show. A sprite under 4 pixels on one side has border 0, so its
      // middle cell alone is drawn, stretched over the whole rectangle.
      if (source.width <= 0 || source.height <= 0 || xs[i] == xs[i + 1] || ys[j] == ys[j + 1]) continue;
      DrawScreenQuad(tex->texture, tex->width, tex->height, source, map.Corners(m, xs[i], ys[j], xs[i + 1], ys[j + 1]),
                     color, tex->opaque);
    }
  }
}

void CanvasRenderer::DrawText(const ScreenMap& map, const Text& text) {
  if (text.color.a <= 0) return;
  const SceneObject* so = text.GetSceneObject();
  // A text that is itself a button (a text link) shows the button's state in its tint.
  const Color tint = ButtonTinted(*so, {1, 1, 1, text.color.a});
  const Rect r = so->LocalRect();
  const Affine2D m = so->WorldMatrix();
  // The local space maps to the target by an affine map: an origin and the target's step per
  // local unit along each axis. The font size and the box in pixels follow the steps' lengths.
  const Vec2 origin = map.ToTarget(m.Apply({r.x, r.y, 0}));
  const Vec2 stepX = map.ToTarget(m.Apply({r.x + 1, r.y, 0})) - origin;
  const Vec2 stepY = map.ToTarget(m.Apply({r.x, r.y + 1, 0})) - origin;
  const float scaleX = stepX.Length(), scaleY = stepY.Length();
  if (!(scaleX > 0) || !(scaleY > 0)) return;
  const int pixelSize = static_cast<int>(std::lround(std::min(static_cast<float>(kMaxPixelSize), text.fontSize * scaleY)));
  if (pixelSize < 1) return;
  auto toPixels = [](float v) {
    const float size = std::fabs(v);
    return size < 1e9f ? static_cast<int>(std::lround(size)) : 1000000000;  // also when not a number
  };
  const float boxW = std::fabs(r.width) * scaleX, boxH = std::fabs(r.height) * scaleY;
  const TextLayout* layout = LayoutFor(text, pixelSize, toPixels(boxW), toPixels(boxH));
  if (!layout || layout->lines.empty()) return;

  // Layout pixels (x right, y down from the top of the block of lines) to target pixels.
  const float blockH = static_cast<float>(layout->Height());
  const int column = static_cast<int>(text.alignment) % 3, row = static_cast<int>(text.alignment) / 3;
  const float fromBottom = row == 0 ? boxH : row == 1 ? (boxH + blockH) / 2 : blockH;  // block top, up from the box's bottom
  const Vec2 right = stepX * (1 / scaleX), down = stepY * (-1 / scaleY);
  const Vec2 top = origin + stepY * (fromBottom / scaleY);
  auto at = [&](float x, float y) { return top + right * x + down * y; };
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(target_, &outW, &outH);
  auto outside = [&](const std::array<Vec2, 4>& c) {
    auto [minX, maxX] = std::minmax({c[0].x, c[1].x, c[2].x, c[3].x});
    auto [minY, maxY] = std::minmax({c[0].y, c[1].y, c[2].y, c[3].y});
    return maxX < 0 || maxY < 0 || minX > static_cast<float>(outW) || minY > static_cast<float>(outH);
  };
  const auto skip = static_cast<float>(layout->lineSkip);
  for (size_t n = 0; n < layout->lines.size(); ++n) {
    const LaidLine& line = layout->lines[n];
    const float lineTop = static_cast<float>(n) * skip;
    const float lineWidth = static_cast<float>(line.width);
    const float left = column == 0 ? 0 : column == 1 ? (boxW - lineWidth) / 2 : boxW - lineWidth;
    if (outside({at(left, lineTop + skip), at(left + lineWidth, lineTop + skip), at(left + lineWidth, lineTop),
                 at(left, lineTop)})) {
      continue;
    }
    for (size_t k = line.first; k < line.first + line.count; ++k) {
      if (text.visibleCharacters >= 0 && k >= static_cast<size_t>(text.visibleCharacters)) return;
      const PlacedGlyph& g = layout->glyphs[k];
      const GlyphAtlas::Glyph& glyph = glyphs_->Find(pixelSize, g.codePoint);
      if (!glyph.page) continue;
      const float x0 = left + static_cast<float>(g.x + glyph.left), y0 = lineTop + static_cast<float>(glyph.top);
      const float x1 = x0 + static_cast<float>(glyph.width), y1 = y0 + static_cast<float>(glyph.height);
      const std::array<Vec2, 4> corners{at(x0, y1), at(x1, y1), at(x1, y0), at(x0, y0)};
      if (outside(corners)) continue;
      const Color c = layout->colors[g.color];
      DrawScreenQuad(glyph.page, GlyphAtlas::kPageSide, GlyphAtlas::kPageSide,
                     {static_cast<float>(glyph.x), static_cast<float>(glyph.y), static_cast<float>(glyph.width),
                      static_cast<float>(glyph.height)},
                     corners, {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a});
    }
  }
}

void CanvasRenderer::DrawOther(const Canvas& canvas, const Graphic& graphic) {
  // Drawers are asked in the order they are stored, and the first one that returns true ends the
  // search.
  for (GraphicDrawer& drawer : drawers_) {
    if (drawer(*this, canvas, graphic)) return;
  }
  std::string kind = graphic.TypeName();
  // Each unknown kind is reported once per renderer; otherwise the warning would come back every
  // frame.
  if (std::find(unknownKinds_.begin(), unknownKinds_.end(), kind) != unknownKinds_.end()) return;
  unknownKinds_.push_back(kind);
  Log::Warning("CanvasRenderer: nothing draws graphics of the kind " + kind + "; they stay invisible");
}

// Gives target pixels per unit of the platform's screen size: an output 2560 wide for a screen
// width of 1280 gives 2. The runtime is tested first because the platform is reached through it.
// The outputs are meaningful only when it returns true.
bool CanvasRenderer::TargetScale(int* width, int* height, float* scaleX, float* scaleY) const {
  if (!Runtime::Exists() || SDL_GetRendererOutputSize(target_, width, height) != 0 || *width <= 0 || *height <= 0)
    return false;
  const Platform& platform = Runtime::Get().GetPlatform();
  *scaleX = static_cast<float>(*width) / static_cast<float>(platform.ScreenWidth());
  *scaleY = static_cast<float>(*height) / static_cast<float>(platform.ScreenHeight());
  return true;
}

// Lets drawers work from a canvas alone, without the map that Record built. The map keeps a
// pointer to the canvas, so it must not outlive it.
bool CanvasRenderer::MapOf(const Canvas& canvas, ScreenMap* map) const {
  int outW = 0, outH = 0;
  float scaleX = 1, scaleY = 1;
  if (!TargetScale(&outW, &outH, &scaleX, &scaleY)) return false;
  *map = {&canvas, scaleX, scaleY, static_cast<float>(outH)};
  return true;
}

// The corners must come in the order ScreenMap::Corners uses, as the sprite's bottom edge is laid
// along the first two.
void CanvasRenderer::DrawQuad(const Canvas& canvas, const std::array<Vec3, 4>& world, Color color,
                              const Sprite* sprite) {
  ScreenMap map{};
  if (!MapOf(canvas, &map)) return;
  std::array<Vec2, 4> corners{map.ToTarget(world[0]), map.ToTarget(world[1]), map.ToTarget(world[2]),
                              map.ToTarget(world[3])};
  SpriteTexture* tex = sprite ? TextureFor(*sprite) : nullptr;
  // A sprite that was asked for but has no texture draws nothing; a null sprite means a plain
  // colour.
  if (sprite && (!tex || !tex->texture)) return;
  if (!tex) {
    DrawScreenQuad(nullptr, 0, 0, {}, corners, color);
    return;
  }
  DrawScreenQuad(tex->texture, tex->width, tex->height,
                 {0, 0, static_cast<float>(tex->width), static_cast<float>(tex->height)}, corners, color);
}

// Vertex positions are target pixels with y running down: they are recorded as given, with no
// canvas mapping.
void CanvasRenderer::DrawMesh(const std::vector<MeshVertex>& vertices, const std::vector<int>& indices,
                              const Sprite* sprite) {
  SDL_Texture* texture = nullptr;
  if (sprite) {
    SpriteTexture* tex = TextureFor(*sprite);
    if (!tex || !tex->texture) return;
    texture = tex->texture;
  }
  DrawMesh(vertices, indices, texture);
}

// The texture is borrowed and has to stay alive until Render has replayed the recording.
void CanvasRenderer::DrawMesh(const std::vector<MeshVertex>& vertices, const std::vector<int>& indices,
                              SDL_Texture* texture) {
  DrawMeshPass(vertices, indices, texture, false);
}

void CanvasRenderer::DrawMeshPass(const std::vector<MeshVertex>& vertices, const std::vector<int>& indices,
                                  SDL_Texture* texture, bool additive) {
  if (vertices.empty() || indices.size() < 3) return;
  meshScratch_.clear();
  for (const MeshVertex& v : vertices) {
    meshScratch_.push_back({{v.position.x, v.position.y},
                            {To8(v.color.r), To8(v.color.g), To8(v.color.b), To8(v.color.a)},
                            {v.uv.x, v.uv.y}});
  }
  recording_->AddGeometry(texture, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND, meshScratch_.data(),
                          meshScratch_.size(), indices.data(), indices.size());
}

void CanvasRenderer::DrawScreenQuad(SDL_Texture* texture, int texW, int texH, const Rect& source,
                                    const std::array<Vec2, 4>& c, Color color, bool opaque) {
  // The first pass cuts each channel at full strength. With a red tint of 1.4 it draws red at 255,
  // and the second pass adds the sprite again with red at 102 and any channel not above 1 at zero.
  DrawScreenQuadPass(texture, texW, texH, source, c, color, opaque, false);
  // Tint channels above 1 brighten: the sprite is added once more, scaled by what exceeds 1.
  Color extra{std::max(0.0f, color.r - 1), std::max(0.0f, color.g - 1), std::max(0.0f, color.b - 1), color.a};
  // A plain colour gets no second pass, so its channels stop at 255.
  if (texture && (extra.r > 0 || extra.g > 0 || extra.b > 0)) {
    DrawScreenQuadPass(texture, texW, texH, source, c, extra, false, true);
  }
}

void CanvasRenderer::DrawScreenQuadPass(SDL_Texture* texture, int texW, int texH, const Rect& source,
                                        const std::array<Vec2, 4>& c, Color color, bool opaque, bool additive) {
  SDL_Color tint{To8(color.r), To8(color.g), To8(color.b), To8(color.a)};
  bool upright = Near(c[0].y, c[1].y) && Near(c[2].y, c[3].y) && Near(c[0].x, c[3].x) && Near(c[1].x, c[2].x) &&
                 c[1].x > c[0].x && c[0].y > c[3].y;
  if (upright) {
    // Edges land on whole pixels, so the cells of a nine-slice (and neighbouring controls) meet
    // without seams and images drawn at their own size stay sharp.
    float left = std::round(c[0].x), right = std::round(c[1].x), top = std::round(c[3].y), bottom = std::round(c[0].y);
    if (texture && Near(c[1].x - c[0].x, source.width) && Near(c[0].y - c[3].y, source.height)) {
      right = left + source.width;
      bottom = top + source.height;
    }
    if (right <= left || bottom <= top) return;
    SDL_FRect dst{left, top, right - left, bottom - top};
    if (!texture) {
      recording_->Add(
          {.op = Command::Op::Fill, .blend = SDL_BLENDMODE_BLEND, .color = tint, .area = dst, .fractional = true});
      return;
    }
    SDL_Rect src{static_cast<int>(source.x), static_cast<int>(source.y), static_cast<int>(source.width),
                 static_cast<int>(source.height)};
    const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
    const SDL_BlendMode blend = additive                  ? SDL_BLENDMODE_ADD
                                : opaque && tint.a == 255 ? SDL_BLENDMODE_NONE
                                                          : SDL_BLENDMODE_BLEND;
    const bool tinted = !additive && (tint.r != 255 || tint.g != 255 || tint.b != 255 || tint.a != 255);
    // Characters stay in their atlas: they are small, and a copy per colour would be many.
    if (keepsPixels_ && (w != src.w || h != src.h || tinted) && !glyphs_->Holds(texture)) {
      // Stretched and tinted once and kept: software blits an image at its own size without a
      // tint many times faster, and the same when clipped to a region.
      if (SDL_Texture* baked = BakedCopy(texture, src, w, h, additive ? SDL_Color{255, 255, 255, 255} : tint)) {
        texture = baked;
        src = {0, 0, w, h};
        if (!additive) tint = {255, 255, 255, 255};
      }
    }
    recording_->Add({.op = Command::Op::Copy,
                     .texture = texture,
                     .blend = blend,
                     .color = tint,
                     .rect = src,
                     .area = dst});
    return;
  }
  // Turned or mirrored: two textured triangles.
  float u0 = texW > 0 ? source.x / static_cast<float>(texW) : 0,
        u1 = texW > 0 ? (source.x + source.width) / static_cast<float>(texW) : 0;
  float v0 = texH > 0 ? source.y / static_cast<float>(texH) : 0,
        v1 = texH > 0 ? (source.y + source.height) / static_cast<float>(texH) : 0;
  const Vec2 uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
  std::vector<MeshVertex> vertices;
  for (int i = 0; i < 4; ++i) vertices.push_back({c[i], color, uv[i]});
  DrawMeshPass(vertices, {0, 1, 2, 0, 2, 3}, texture, additive);
}

// A sprite is decoded once per object id. A failure is cached too, as an entry with a null
// texture, so the error is logged once and the decoding is not repeated each frame.
CanvasRenderer::SpriteTexture* CanvasRenderer::TextureFor(const Sprite& sprite) {
  auto [it, made] = sprites_.try_emplace(sprite.GetInstanceId());
  SpriteTexture& entry = it->second;
  if (!made) return &entry;
  // The recording compares textures by address, and a new texture may get the address of a
  // destroyed one, so its creation has to be reported separately.
  texturesChanged_ = true;
  entry.width = sprite.Width();
  entry.height = sprite.Height();
  std::string problem;
  std::vector<uint8_t> pixels = sprite.DecodePixels(&problem);
  if (pixels.empty()) {
    Log::Error("CanvasRenderer: the sprite " + sprite.Path() + " cannot be drawn: " + problem);
    return &entry;
  }
  // ARGB is the format renderers draw fastest (the software one blits it without converting);
  // converted in place, so the decoded image is the only copy, and it goes once uploaded.
  entry.opaque = true;
  for (size_t i = 0; i < pixels.size(); i += 4) {
    const uint8_t r = pixels[i], g = pixels[i + 1], b = pixels[i + 2], a = pixels[i + 3];
    // The format is defined on a whole 32-bit value, so building the number and copying its bytes
    // gives the right layout for either byte order. For r 0x11, g 0x22, b 0x33 and a 0xFF the
    // value is 0xFF112233.
    const uint32_t argb = uint32_t{a} << 24 | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
    std::memcpy(&pixels[i], &argb, sizeof argb);
    entry.opaque = entry.opaque && a == 255;
  }
  entry.texture =
      SDL_CreateTexture(target_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, entry.width, entry.height);
  // The fourth argument is the length of a row in bytes, at 4 bytes a pixel. If the upload fails
  // the texture is destroyed, so no half-made one stays in the cache.
  if (!entry.texture || SDL_UpdateTexture(entry.texture, nullptr, pixels.data(), entry.width * 4) != 0) {
    Log::Error("CanvasRenderer: cannot make a texture of the sprite " + sprite.Path() + ": " + SDL_GetError());
    if (entry.texture) SDL_DestroyTexture(entry.texture);
    entry.texture = nullptr;
    return &entry;
  }
  SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
  return &entry;
}

const TextLayout* CanvasRenderer::LayoutFor(const Text& text, int pixelSize, int boxWidth, int boxHeight) {
  LaidText& entry = texts_[text.GetInstanceId()];
  entry.lastFrame = frame_;
  // Only the colour's alpha may change for free: it is applied when the characters are drawn.
  const Color tint{text.color.r, text.color.g, text.color.b, 1};
  if (entry.pixelSize == pixelSize && entry.boxWidth == boxWidth && entry.boxHeight == boxHeight &&
      entry.wrapping == text.wrapping && entry.overflow == text.overflow && entry.richText == text.richText &&
      entry.tint == tint && entry.text == text.GetText()) {
    return &entry.layout;
  }
  entry.text = text.GetText();
  entry.richText = text.richText;
  entry.tint = tint;
  entry.pixelSize = pixelSize;
  entry.boxWidth = boxWidth;
  entry.boxHeight = boxHeight;
  entry.wrapping = text.wrapping;
  entry.overflow = text.overflow;
  entry.layout = {};
  FontMetrics* metrics = raster_->Metrics(pixelSize);
  if (!metrics) return nullptr;
  ++textLayouts_;
  // The runs carry the control's alpha; take it out again, it is applied when drawing.
  std::vector<TextRun> runs = text.Runs();
  for (TextRun& run : runs) run.color.a = std::min(1.0f, run.color.a / text.color.a);
  entry.layout = LayOutText(runs, *metrics, {boxWidth, boxHeight, text.wrapping, text.overflow});
  return &entry.layout;
}

SDL_Texture* CanvasRenderer::BakedCopy(SDL_Texture* texture, const SDL_Rect& source, int width, int height,
                                       SDL_Color tint) {
  if (static_cast<int64_t>(width) * height > kMaxBakedPixels) return nullptr;
  const BakeKey key{texture, source.x, source.y, source.w, source.h, width, height, tint.r, tint.g, tint.b, tint.a};
  auto [it, made] = baked_.try_emplace(key);
  Baked& entry = it->second;
  // A tint seen for the first time may be a fade's, different next frame: baked only once it stays.
  const bool steady = !made && entry.lastFrame == frame_ - 1;
  const bool plain = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
  entry.lastFrame = frame_;
  if (entry.texture || (!plain && !steady)) return entry.texture;
  entry.texture = SDL_CreateTexture(target_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!entry.texture) return nullptr;
  SDL_Texture* previous = SDL_GetRenderTarget(target_);
  SDL_SetRenderTarget(target_, entry.texture);
  SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(target_, 0, 0, 0, 0);
  SDL_RenderClear(target_);
  SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(texture, tint.a);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  const SDL_Rect whole{0, 0, width, height};
  SDL_RenderCopy(target_, texture, &source, &whole);
  SDL_SetRenderTarget(target_, previous);
  return entry.texture;
}

void CanvasRenderer::DropUnused() {
  for (auto it = sprites_.begin(); it != sprites_.end();) {
    if (Object::Find(it->first)) {
      ++it;
      continue;
    }
    if (SDL_Texture* texture = it->second.texture) {
      std::erase_if(baked_, [texture](const auto& copy) {
        if (copy.first.texture == texture && copy.second.texture) SDL_DestroyTexture(copy.second.texture);
        return copy.first.texture == texture;
      });
      SDL_DestroyTexture(texture);
    }
    texturesChanged_ = true;
    it = sprites_.erase(it);
  }
  // A copy not drawn lately is in no frame the target shows, so its going changes nothing there.
  std::erase_if(baked_, [this](const auto& entry) {
    const bool gone = frame_ - entry.second.lastFrame >= kTextKeepFrames;
    if (gone && entry.second.texture) SDL_DestroyTexture(entry.second.texture);
    return gone;
  });
  std::erase_if(texts_, [this](const auto& entry) {
    return !Object::Find(entry.first) || frame_ - entry.second.lastFrame >= kTextKeepFrames;
  });
}

}  // namespace engine
