#pragma once
// Draws the running scene without a display: SDL's software renderer onto a surface of the
// screen size, written out as a PNG (screenshots, benchmarks, renderer tests).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/math.h"

namespace engine {

class CanvasRenderer;

class OffscreenRenderer {
 public:
  OffscreenRenderer();
  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  /// Draws the running scene at the platform's screen size (remaking the surface when that
  /// changed); false (logged) when there is no runtime or the surface cannot be made.
  bool Render();
  /// Replaces file with the last drawing as a PNG (WriteFileAtomic); false before a Render or when
  /// it cannot write, with the reason (naming the file) in *error, or logged when error is null.
  bool SavePng(const std::string& file, std::string* error = nullptr) const;
  /// The colour of the pixel x, y of the last drawing, origin bottom-left like screen points
  /// (opaque black outside it or before a Render).
  Color PixelAt(int x, int y) const;

  /// The renderer, for its counters and drawing hooks; null before the first Render.
  CanvasRenderer* Canvases() { return canvases_.get(); }

 private:
  struct Target;
  std::unique_ptr<Target> target_;
  std::unique_ptr<CanvasRenderer> canvases_;
};

/// Draws the running scene once and writes it to file as a PNG; false when it could not, with the
/// reason in *error, or logged when error is null.
bool WriteScreenshot(const std::string& file, std::string* error = nullptr);

}  // namespace engine
