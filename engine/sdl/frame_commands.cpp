/*
 * Records a frame's drawing calls and works out which rectangles of the target differ from an
 * earlier recording, so that just those are drawn again. Clear sets the target size, BeginGroup
 * opens a group, and Add or AddGeometry append to the last one, so a group is a contiguous range
 * of commands_ and a geometry call a range of vertices_ and indices_. Bounds are computed once, as
 * a call is added. ChangedSince turns them into dirty regions, and Replay uses them to skip calls
 * that miss a region.
 */
#include "engine/sdl/frame_commands.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace engine::internal {
namespace {

bool Empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

// Rectangles that miss each other give a width or height of 0, never a negative one: spans 0 to 10
// and 20 to 30 give x 20, width 0.
SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// An empty side is ignored rather than joined, so bounds that start as {} do not stretch the
// result to the origin.
SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}

// Widened to 64 bits before multiplying: Covering can return sides of about two billion, whose
// product overflows an int.
int64_t Area(const SDL_Rect& r) { return Empty(r) ? 0 : int64_t{r.w} * r.h; }

// The whole pixels a float rectangle touches, with a pixel of margin for the renderers' rounding.
SDL_Rect Covering(float x0, float y0, float x1, float y1) {
  // Far off (or not a number, from a degenerate placement): clamped, so the area stays whole.
  auto clampInt = [](float v) { return v > -1e9f ? (v < 1e9f ? static_cast<int>(v) : 1000000000) : -1000000000; };
  // From 10.2 to 20.5, left is 10 - 1 = 9 and the width 21 + 1 - 9 = 13, so pixels 9 to 21 are
  // covered.
  const int left = clampInt(std::floor(x0)) - 1, top = clampInt(std::floor(y0)) - 1;
  return {left, top, clampInt(std::ceil(x1)) + 1 - left, clampInt(std::ceil(y1)) + 1 - top};
}

bool Same(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
// Exact comparison: a coordinate that is NaN does not equal even itself, so its call counts as
// changed and is drawn again.
bool Same(const SDL_FRect& a, const SDL_FRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool Same(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
bool Same(const SDL_Vertex& a, const SDL_Vertex& b) {
  return a.position.x == b.position.x && a.position.y == b.position.y && Same(a.color, b.color) &&
         a.tex_coord.x == b.tex_coord.x && a.tex_coord.y == b.tex_coord.y;
}

// Merges regions that overlap or touch, then the closest ones while there are too many.
std::vector<SDL_Rect> Merged(std::vector<SDL_Rect> rects, size_t most) {
  std::erase_if(rects, Empty);
  // Starts over after each merge, because the grown region may now touch one that was already
  // passed. Each merge removes a rectangle, so the loop ends.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i) {
      for (size_t j = i + 1; j < rects.size(); ++j) {
        // Rectangles that merely share an edge have an empty intersection. Growing one by a pixel
        // on each side makes 0 to 10 and 10 to 20 overlap, and so merge.
        const SDL_Rect grown{rects[i].x - 1, rects[i].y - 1, rects[i].w + 2, rects[i].h + 2};
        const SDL_Rect both = Union(rects[i], rects[j]);
        // Touching, or so close that one region costs less than two.
        if (!Empty(Intersect(grown, rects[j])) || Area(both) <= Area(rects[i]) + Area(rects[j])) {
          rects[i] = both;
          rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
          break;
        }
      }
    }
  }
  // Each round joins the pair whose union adds the least area to redraw. Two 10 x 10 squares at x
  // 0 and x 30 have a 40 x 10 union, a growth of 400 - 200 = 200.
  while (rects.size() > most) {
    size_t bi = 0, bj = 1;
    int64_t best = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < rects.size(); ++i) {
      for (size_t j = i + 1; j < rects.size(); ++j) {
        const int64_t growth = Area(Union(rects[i], rects[j])) - Area(rects[i]) - Area(rects[j]);
        if (growth < best) best = growth, bi = i, bj = j;
      }
    }
    rects[bi] = Union(rects[bi], rects[bj]);
    // bj is always greater than bi, so erasing it leaves the union stored at bi in place.
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
  }
  return rects;
}

}  // namespace

void FrameCommands::Clear(int targetWidth, int targetHeight) {
  commands_.clear();
  vertices_.clear();
  indices_.clear();
  groups_.clear();
  width_ = targetWidth;
  height_ = targetHeight;
}

// The clip is cut to the target size, so Clear must have run for this frame first. The group
// starts empty at the current end of commands_ and takes the calls added until the next
// BeginGroup.
void FrameCommands::BeginGroup(uint64_t key, const SDL_Rect* clip) {
  const SDL_Rect whole = Whole();
  groups_.push_back({key, clip == nullptr, clip ? Intersect(*clip, whole) : whole, commands_.size(), 0, {}});
}

void FrameCommands::Add(Command c) {
  // Calls made before any BeginGroup land in a group with key 0 that spans the target.
  if (groups_.empty()) BeginGroup(0, nullptr);
  Group& group = groups_.back();
  SDL_Rect reach{};
  switch (c.op) {
    case Command::Op::Fill:
      reach = c.fractional ? Covering(c.area.x, c.area.y, c.area.x + c.area.w, c.area.y + c.area.h) : c.rect;
      break;
    case Command::Op::Copy:
      reach = Covering(c.area.x, c.area.y, c.area.x + c.area.w, c.area.y + c.area.h);
      break;
    case Command::Op::Geometry: {
      // Starts inside out, so the first vertex sets all four sides. The vertices are read from
      // vertices_, so they must be stored there before Add is called.
      float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
      for (size_t k = c.first; k < c.first + c.vertexCount; ++k) {
        x0 = std::min(x0, vertices_[k].position.x), x1 = std::max(x1, vertices_[k].position.x);
        y0 = std::min(y0, vertices_[k].position.y), y1 = std::max(y1, vertices_[k].position.y);
      }
      reach = c.vertexCount > 0 ? Covering(x0, y0, x1, y1) : SDL_Rect{};
      break;
    }
  }
  // What the clip hides cannot change a pixel, so it is left out of the bounds. A call hidden
  // entirely is still recorded, with empty bounds, and Replay skips it.
  c.bounds = Intersect(reach, group.clip);
  group.bounds = Union(group.bounds, c.bounds);
  commands_.push_back(c);
  ++group.count;
}

void FrameCommands::AddGeometry(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* vertices,
                                size_t vertexCount, const int* indices, size_t indexCount) {
  // The two starts are the list sizes before the inserts below, which makes them the positions of
  // this call's first vertex and index. The index values stay relative to the call's own vertices.
  Command c{.op = Command::Op::Geometry,
            .texture = texture,
            .blend = blend,
            .first = vertices_.size(),
            .vertexCount = vertexCount,
            .indexStart = indices_.size(),
            .indexCount = indexCount};
  vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
  indices_.insert(indices_.end(), indices, indices + indexCount);
  Add(c);
}

// Compares what the ranges contain, not where they start: first and indexStart shift whenever an
// earlier call grows or shrinks. Textures are compared by address, not by their pixels.
bool FrameCommands::SameCommand(const Command& a, const FrameCommands& other, const Command& b) const {
  if (a.op != b.op || a.texture != b.texture || a.blend != b.blend || !Same(a.color, b.color) ||
      !Same(a.rect, b.rect) || !Same(a.area, b.area) || a.fractional != b.fractional || !Same(a.bounds, b.bounds) ||
      a.vertexCount != b.vertexCount || a.indexCount != b.indexCount) {
    return false;
  }
  // The counts were found equal above, which std::equal relies on here, as it gets no end for the
  // second range.
  return std::equal(vertices_.begin() + static_cast<std::ptrdiff_t>(a.first),
                    vertices_.begin() + static_cast<std::ptrdiff_t>(a.first + a.vertexCount),
                    other.vertices_.begin() + static_cast<std::ptrdiff_t>(b.first),
                    [](const SDL_Vertex& x, const SDL_Vertex& y) { return Same(x, y); }) &&
         std::equal(indices_.begin() + static_cast<std::ptrdiff_t>(a.indexStart),
                    indices_.begin() + static_cast<std::ptrdiff_t>(a.indexStart + a.indexCount),
                    other.indices_.begin() + static_cast<std::ptrdiff_t>(b.indexStart));
}

bool FrameCommands::SameGroup(const Group& a, const FrameCommands& other, const Group& b) const {
  if (a.whole != b.whole || !Same(a.clip, b.clip) || a.count != b.count) return false;
  for (size_t k = 0; k < a.count; ++k) {
    if (!SameCommand(commands_[a.first + k], other, other.commands_[b.first + k])) return false;
  }
  return true;
}

std::vector<SDL_Rect> FrameCommands::ChangedSince(const FrameCommands& before) const {
  const SDL_Rect whole = Whole();
  // Nothing of a target of another size can be reused.
  if (width_ != before.width_ || height_ != before.height_) return {whole};
  std::unordered_map<uint64_t, size_t> earlier;
  for (size_t i = 0; i < before.groups_.size(); ++i) {
    // A key used twice in the earlier frame cannot be matched to one group, so everything is
    // redrawn.
    if (!earlier.emplace(before.groups_[i].key, i).second) return {whole};
  }
  std::vector<bool> kept(before.groups_.size(), false);
  std::vector<SDL_Rect> changed;
  // The position in before of the last matched group. With A, B, C before and A, C, B now, C sets
  // it to 2, then B is found at 1 and the whole target is returned. Groups added or dropped in
  // between do not disturb the order.
  size_t lastKept = 0;
  bool first = true;
  for (const Group& now : groups_) {
    auto it = earlier.find(now.key);
    if (it == earlier.end()) {
      changed.push_back(now.bounds);
      continue;
    }
    const Group& then = before.groups_[it->second];
    // Pixels outside the changed regions stay right only if what covers them keeps its order.
    if (kept[it->second] || (!first && it->second < lastKept)) return {whole};
    kept[it->second] = true;
    lastKept = it->second;
    first = false;
    if (SameGroup(now, before, then)) continue;
    // A new clip can show or hide parts of calls that are themselves unchanged, so the old and new
    // areas are both redrawn in full.
    if (now.whole != then.whole || !Same(now.clip, then.clip)) {
      changed.push_back(now.bounds);
      changed.push_back(then.bounds);
      continue;
    }
    // Within a group, only the calls between its unchanged start and unchanged end.
    size_t head = 0;
    while (head < now.count && head < then.count &&
           SameCommand(commands_[now.first + head], before, before.commands_[then.first + head])) {
      ++head;
    }
    size_t tail = 0;
    // Limited to what head left over, so no call is counted at both ends. From a, b, c to a, x, b,
    // c, head is 1 and tail 2, which leaves x as the one change.
    while (tail < now.count - head && tail < then.count - head &&
           SameCommand(commands_[now.first + now.count - 1 - tail], before,
                       before.commands_[then.first + then.count - 1 - tail])) {
      ++tail;
    }
    // New calls need their area painted, and old ones need theirs repainted to remove what they
    // drew.
    for (size_t k = head; k < now.count - tail; ++k) changed.push_back(commands_[now.first + k].bounds);
    for (size_t k = head; k < then.count - tail; ++k) changed.push_back(before.commands_[then.first + k].bounds);
  }
  // Groups that are gone leave pixels behind, so their areas are redrawn as well.
  for (size_t i = 0; i < before.groups_.size(); ++i) {
    if (!kept[i]) changed.push_back(before.groups_[i].bounds);
  }
  for (SDL_Rect& r : changed) r = Intersect(r, whole);
  std::vector<SDL_Rect> regions = Merged(std::move(changed), kMaxRegions);
  // The limit below is 60 percent in whole numbers: on a 1000 x 1000 target, 600000 pixels still
  // come back as regions, 600001 as the whole target.
  int64_t area = 0;
  for (const SDL_Rect& r : regions) area += Area(r);
  // Past most of the target, one region is cheaper than several.
  if (area * 10 > Area(whole) * 6) return {whole};
  return regions;
}

void FrameCommands::Replay(SDL_Renderer* target, const std::vector<SDL_Rect>& regions) const {
  for (const SDL_Rect& region : regions) {
    SDL_RenderSetClipRect(target, &region);
    // Without blending, the black replaces the old pixels, so translucent calls do not build up
    // over the previous frame.
    SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(target, 0, 0, 0, 255);
    SDL_RenderFillRect(target, &region);
    for (const Group& group : groups_) {
      // Clipping to the region as well as the group keeps translucent calls from blending a second
      // time onto pixels outside it, which were not cleared.
      const SDL_Rect clip = Intersect(group.clip, region);
      if (Empty(clip) || Empty(Intersect(group.bounds, clip))) continue;
      SDL_RenderSetClipRect(target, &clip);
      for (size_t k = group.first; k < group.first + group.count; ++k) {
        const Command& c = commands_[k];
        if (Empty(Intersect(c.bounds, clip))) continue;
        switch (c.op) {
          case Command::Op::Fill:
            SDL_SetRenderDrawBlendMode(target, c.blend);
            SDL_SetRenderDrawColor(target, c.color.r, c.color.g, c.color.b, c.color.a);
            if (c.fractional) {
              SDL_RenderFillRectF(target, &c.area);
            } else {
              SDL_RenderFillRect(target, &c.rect);
            }
            break;
          case Command::Op::Copy:
            // Tint, alpha and blend mode are stored in the texture, which several calls may share,
            // so they are set before each copy.
            SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
            SDL_SetTextureAlphaMod(c.texture, c.color.a);
            SDL_SetTextureBlendMode(c.texture, c.blend);
            SDL_RenderCopyF(target, c.texture, &c.rect, &c.area);
            break;
          case Command::Op::Geometry:
            if (c.texture) {
              // A tint left on the texture by an earlier Copy is put back to neutral; here the
              // colours come from the vertices.
              SDL_SetTextureColorMod(c.texture, 255, 255, 255);
              SDL_SetTextureAlphaMod(c.texture, 255);
              SDL_SetTextureBlendMode(c.texture, c.blend);
            } else {
              // Geometry without a texture takes its blend mode from the renderer.
              SDL_SetRenderDrawBlendMode(target, c.blend);
            }
            // Passing the address of the call's first vertex is what lets its indices count from
            // 0.
            SDL_RenderGeometry(target, c.texture, vertices_.data() + c.first, static_cast<int>(c.vertexCount),
                               indices_.data() + c.indexStart, static_cast<int>(c.indexCount));
            break;
        }
      }
    }
  }
  SDL_RenderSetClipRect(target, nullptr);
}

}  // namespace engine::internal
