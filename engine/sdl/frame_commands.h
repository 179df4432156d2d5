#pragma once
// The drawing calls of one frame, grouped by what made them (a camera's background, a graphic),
// kept so the next frame can be told apart from it: on a target that keeps its pixels between
// frames only the regions where the calls differ are drawn again.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::internal {

class FrameCommands {
 public:
  /// One drawing call; bounds is the area of the target it may touch (within its group's clip).
  struct Command {
    enum class Op { Fill, Copy, Geometry } op = Op::Fill;
    SDL_Texture* texture = nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_Color color{};
    SDL_Rect rect{};    // Fill (a camera's viewport), Copy (the source)
    SDL_FRect area{};   // Fill (a plain colour), Copy (the destination)
    bool fractional = false;  // Fill: area, not rect
    size_t first = 0, vertexCount = 0, indexStart = 0, indexCount = 0;  // Geometry
    SDL_Rect bounds{};
  };

  /// Regions a frame may have at most before they are merged into fewer.
  static constexpr size_t kMaxRegions = 8;

  /// Starts a frame on a target of that size.
  void Clear(int targetWidth, int targetHeight);
  /// Starts the calls of one source (a graphic's id, a camera's background), drawn within clip
  /// (null: the whole target).
  void BeginGroup(uint64_t key, const SDL_Rect* clip);
  /// Adds a call to the current group (Geometry: with its vertices and indices).
  void Add(Command command);
  void AddGeometry(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* vertices, size_t vertexCount,
                   const int* indices, size_t indexCount);

  /// The regions of the target where this frame draws differently from before (which holds the
  /// calls of the frame the target shows): empty when nothing differs, the whole target when the
  /// order of things changed or the regions would cover most of it.
  std::vector<SDL_Rect> ChangedSince(const FrameCommands& before) const;
  /// The whole target.
  SDL_Rect Whole() const { return {0, 0, width_, height_}; }
  /// Draws the frame inside the regions: each cleared to black, then every call that reaches it.
  void Replay(SDL_Renderer* target, const std::vector<SDL_Rect>& regions) const;

 private:
  struct Group {
    uint64_t key;
    bool whole;
    SDL_Rect clip;
    size_t first, count;
    SDL_Rect bounds;
  };
  bool SameCommand(const Command& a, const FrameCommands& other, const Command& b) const;
  bool SameGroup(const Group& a, const FrameCommands& other, const Group& b) const;

  std::vector<Command> commands_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<Group> groups_;
  int width_ = 0, height_ = 0;
};

}  // namespace engine::internal
