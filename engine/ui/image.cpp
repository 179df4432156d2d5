/*
 * Gives images their sprite-based sizing and their field descriptions.
 */
#include "engine/ui/image.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/record/record.h"

namespace engine {

// The unnamed pointer only selects the overload for this enum; its value is not read.
const rec::TypeDesc& DescribeEnum(ImageType*) {
  static const rec::TypeDesc& d =
      rec::EnumBuilder<ImageType>("ImageType").Value("Simple", ImageType::Simple).Value("Sliced", ImageType::Sliced).Build();
  return d;
}

bool Image::SetNativeSize() {
  Sprite* s = sprite.Get();
  // Checked before AddLayout, so a failed call leaves the object's layout untouched.
  if (!s) {
    Log::Error("Image " + GetSceneObject()->Path() + ": SetNativeSize needs a sprite");
    return false;
  }
  GetSceneObject()->AddLayout().sizeDelta = {static_cast<float>(s->Width()), static_cast<float>(s->Height())};
  return true;
}

// Building on Graphic's description lets files set color and raycastTarget on an image too.
const rec::TypeDesc& Image::Describe() {
  static const rec::TypeDesc& d = rec::RecordBuilder<Image>("Image")
                                      .Base(Graphic::Describe())
                                      .Field("sprite", &Image::sprite)
                                      .Field("type", &Image::type)
                                      .Build();
  return d;
}

}  // namespace engine
