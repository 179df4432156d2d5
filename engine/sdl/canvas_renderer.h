#pragma once
// Draws the scene's root canvases onto an SDL renderer: images (simple, nine-slice, or a plain
// colour without a sprite), texts character by character from a shared atlas, button tints, and the effects (lines,
// trails, particles; effect_drawing.h). Sliders need nothing of their own: their track, fill and
// handle are images. Every point goes through the canvas's own world-to-screen mapping, so what
// is drawn is where the pointer hits.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"

struct SDL_Color;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine {

class Canvas;
class GlyphAtlas;
class Graphic;
class Image;
class Sprite;
class TextRaster;
namespace internal {
class FrameCommands;
}

class CanvasRenderer {
 public:
  /// Draws a graphic of a kind the renderer does not know (lines, trails, particles); returns
  /// whether it drew it. Drawers are asked in the order they were added.
  using GraphicDrawer = std::function<bool(CanvasRenderer& renderer, const Canvas& canvas, const Graphic& graphic)>;

  /// Maps world points of one canvas to the target's pixels (origin top-left).
  struct ScreenMap {
    const Canvas* canvas;
    float scaleX, scaleY;  // target pixels per screen pixel
    float targetHeight;

    Vec2 ToTarget(Vec3 world) const;
    /// The four corners of a rectangle of local space m (lower-left, lower-right, upper-right, upper-left).
    std::array<Vec2, 4> Corners(const Affine2D& m, float x0, float y0, float x1, float y1) const;
  };
  /// A vertex of a mesh in the target's pixels; uv runs 0–1 over a sprite, top-left first.
  struct MeshVertex {
    Vec2 position;
    Color color;
    Vec2 uv;
  };

  /// Draws onto target, which stays the caller's.
  explicit CanvasRenderer(SDL_Renderer* target);
  ~CanvasRenderer();
  CanvasRenderer(const CanvasRenderer&) = delete;
  CanvasRenderer& operator=(const CanvasRenderer&) = delete;

  /// A rectangle of the target's pixels, origin top-left.
  struct Region {
    int x = 0, y = 0, width = 0, height = 0;
  };

  /// Draws every active root canvas of the running scene in drawing order over black; each
  /// camera first fills its viewport with its background colour. A frame that would draw exactly
  /// what the target holds from the last one (the same calls on the same textures) is not drawn:
  /// false, and the target is left as it is. On a target that keeps its pixels (the software
  /// renderer) only the regions where this frame's calls differ from the last one's are drawn.
  bool Render();
  /// The regions the last Render drew (the whole target, or less when only part changed).
  const std::vector<Region>& DrawnRegions() const { return drawn_; }
  /// The next Render draws the whole target, changed or not: the target lost what was drawn on it.
  void Invalidate() { texturesChanged_ = true; }

  /// Adds a drawer for graphics the renderer does not draw itself.
  void AddGraphicDrawer(GraphicDrawer drawer) { drawers_.push_back(std::move(drawer)); }
  /// Fills the quadrilateral of four world points (lower-left, lower-right, upper-right,
  /// upper-left as seen on the canvas) with the colour, or with the sprite tinted by it.
  void DrawQuad(const Canvas& canvas, const std::array<Vec3, 4>& world, Color color, const Sprite* sprite = nullptr);
  /// The map from a canvas's world points to the target's pixels; false when there is nothing
  /// to draw on.
  bool MapOf(const Canvas& canvas, ScreenMap* map) const;
  /// Draws triangles (index triples into vertices, in the target's pixels) blended over what is
  /// there: in their vertex colours, or the sprite tinted by them.
  void DrawMesh(const std::vector<MeshVertex>& vertices, const std::vector<int>& indices, const Sprite* sprite = nullptr);
  /// The same with a texture of the caller's, made on Target().
  void DrawMesh(const std::vector<MeshVertex>& vertices, const std::vector<int>& indices, SDL_Texture* texture);
  /// The name of the SDL renderer drawn on ("software", "opengl", …).
  std::string BackendName() const;
  /// The SDL renderer drawn on (for drawers that make textures of their own).
  SDL_Renderer* Target() const { return target_; }

  /// Textures held now: one per sprite drawn, and the pages of the characters' atlas (not the
  /// copies kept stretched and tinted for the software renderer).
  size_t CachedTextureCount() const;
  /// Texts laid out since this renderer was made (a text is laid out again only when it, its
  /// size or its box changed).
  int64_t TextLayoutCount() const { return textLayouts_; }
  /// The characters' atlas (its pages and glyphs, for their counts).
  const GlyphAtlas& Glyphs() const { return *glyphs_; }
  /// Frames not drawn since this renderer was made, as nothing on screen changed.
  int64_t SkippedFrameCount() const { return skippedFrames_; }

 private:
  struct SpriteTexture {
    SDL_Texture* texture = nullptr;  // null: it could not be made (reported once)
    int width = 0, height = 0;
    bool opaque = false;  // every pixel fully opaque: drawn untinted it needs no blending
  };
  struct LaidText {
    // What the layout was made from.
    std::string text;
    bool richText = true;
    Color tint;
    int pixelSize = 0;
    int boxWidth = 0, boxHeight = 0;
    bool wrapping = true;
    TextOverflow overflow = TextOverflow::Overflow;
    TextLayout layout;
    int64_t lastFrame = 0;  // the last frame it was drawn in
  };
  void DrawImage(const ScreenMap& map, const Image& image);
  void DrawText(const ScreenMap& map, const Text& text);
  void DrawOther(const Canvas& canvas, const Graphic& graphic);
  /// The keyboard focus (the event system's selected object), drawn as a frame around it after
  /// it and what it holds, so a player who plays with keys sees where Return goes.
  void DrawFocusRing(const ScreenMap& map, const SceneObject& so);
  /// Draws the source rectangle (pixels) of a texture, or a colour without one, over four screen
  /// points in the target's pixels (lower-left, lower-right, upper-right, upper-left); a tint
  /// above 1 brightens the texture.
  void DrawScreenQuad(SDL_Texture* texture, int texW, int texH, const Rect& source, const std::array<Vec2, 4>& corners,
                      Color color, bool opaque = false);
  /// One pass of DrawScreenQuad: blended over what is there (or copied when opaque), or added to it.
  void DrawScreenQuadPass(SDL_Texture* texture, int texW, int texH, const Rect& source,
                          const std::array<Vec2, 4>& corners, Color color, bool opaque, bool additive);
  /// DrawMesh blended over what is there, or added to it.
  void DrawMeshPass(const std::vector<MeshVertex>& vertices, const std::vector<int>& indices, SDL_Texture* texture,
                    bool additive);
  /// The target's size, and its pixels per screen pixel; false when there is nothing to draw on.
  bool TargetScale(int* width, int* height, float* scaleX, float* scaleY) const;
  SpriteTexture* TextureFor(const Sprite& sprite);
  /// The source rectangle of a texture stretched to width × height and tinted, made once the same
  /// tint is asked for two frames running (at once untinted); null until then, or when it is too
  /// large to keep or cannot be made.
  SDL_Texture* BakedCopy(SDL_Texture* texture, const SDL_Rect& source, int width, int height, SDL_Color tint);
  const TextLayout* LayoutFor(const Text& text, int pixelSize, int boxWidth, int boxHeight);
  void DropUnused();
  /// Notes the drawing calls of every root canvas into recording_.
  void Record();

  SDL_Renderer* target_;
  std::unique_ptr<TextRaster> raster_;
  std::unique_ptr<GlyphAtlas> glyphs_;
  std::unordered_map<ObjectId, SpriteTexture> sprites_;
  std::unordered_map<ObjectId, LaidText> texts_;
  struct BakeKey {
    SDL_Texture* texture;
    int x, y, w, h, width, height;
    uint8_t r, g, b, a;
    bool operator==(const BakeKey&) const = default;
  };
  struct BakeHash {
    size_t operator()(const BakeKey& k) const {
      size_t h = std::hash<const void*>()(k.texture);
      for (int v : {k.x, k.y, k.w, k.h, k.width, k.height, k.r << 24 | k.g << 16 | k.b << 8 | k.a}) {
        h = h * 1000003u ^ std::hash<int>()(v);
      }
      return h;
    }
  };
  struct Baked {
    SDL_Texture* texture = nullptr;
    int64_t lastFrame = 0;
  };
  // Images stretched and tinted ahead, on a target that keeps its pixels (software).
  std::unordered_map<BakeKey, Baked, BakeHash> baked_;
  std::vector<GraphicDrawer> drawers_;
  std::vector<std::string> unknownKinds_;  // graphic kinds reported as undrawable
  std::unique_ptr<internal::FrameCommands> recording_;  // this frame's calls
  std::unique_ptr<internal::FrameCommands> shown_;      // the calls of the frame the target holds
  std::vector<SDL_Vertex> meshScratch_;                 // a mesh's vertices on their way in
  std::vector<Region> drawn_;
  bool keepsPixels_ = false;     // the target holds what was drawn until it is drawn over
  bool texturesChanged_ = true;  // a texture made, remade or let go since that frame
  int64_t frame_ = 0;
  int64_t textLayouts_ = 0;
  int64_t skippedFrames_ = 0;
};

}  // namespace engine
