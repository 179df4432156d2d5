#pragma once
// Image controls: a sprite drawn over the layout rectangle, tinted by the colour.
#include "engine/asset/asset.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace engine {

namespace rec {
struct TypeDesc;
}

/// How the sprite fills the rectangle: stretched whole, or with its borders kept (nine-slice).
enum class ImageType { Simple = 0, Sliced = 1 };
const rec::TypeDesc& DescribeEnum(ImageType*);

class Image : public Graphic {
  NOLT_COMPONENT("Image")
 public:
  /// The sprite shown; null draws a plain rectangle of the colour.
  Ref<Sprite> sprite;
  ImageType type = ImageType::Simple;

  /// Makes the layout rectangle the sprite's size in pixels; false (logged) without a sprite.
  bool SetNativeSize();

  /// The fields scene and template files set (Fields() returns the same).
  static const rec::TypeDesc& Describe();
  const rec::TypeDesc* Fields() const override { return &Describe(); }
};

}  // namespace engine
