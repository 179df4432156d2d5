#pragma once
// Layout controllers: components that size or place layout rectangles from their parent's
// rectangle or from their children, so one template serves every screen shape. The canvas runs
// them after it has placed itself, parents before children (Canvas::Refresh), which is every
// frame before pointer input is routed and before the frame is drawn.
//   AspectRatioFitter   keeps its own rectangle at an aspect ratio inside or around its parent's
//                       (art that must not stretch: banded, or cropped by the screen's edges)
//   VerticalLayoutGroup stacks its active children top to bottom without gaps between them
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

namespace rec {
struct TypeDesc;
}

/// Implemented by components that arrange layout rectangles.
class LayoutController {
 public:
  virtual ~LayoutController() = default;
  /// Sets the layout values it controls from the current rectangles.
  virtual void ArrangeLayout() = 0;
};

/// How an AspectRatioFitter sizes its rectangle.
enum class AspectMode {
  None = 0,            ///< leaves the rectangle alone
  FitInParent = 1,     ///< the largest rectangle of the ratio inside the parent's (bands beside it)
  EnvelopeParent = 2,  ///< the smallest rectangle of the ratio around the parent's (overflow cropped)
};
const rec::TypeDesc& DescribeEnum(AspectMode*);

class AspectRatioFitter : public Component, public LayoutController {
  NOLT_COMPONENT("AspectRatioFitter")
 public:
  AspectMode aspectMode = AspectMode::None;
  /// Width over height; not positive leaves the rectangle alone (logged once).
  float aspectRatio = 16.0f / 9.0f;

  /// The rectangle's size for a parent of that size: centred on the parent, at the ratio.
  Vec2 SizeFor(Vec2 parentSize) const;
  /// Anchors the rectangle to the parent's centre and gives it SizeFor the parent's size.
  void ArrangeLayout() override;

  /// The fields scene and template files set (Fields() returns the same).
  static const rec::TypeDesc& Describe();
  const rec::TypeDesc* Fields() const override { return &Describe(); }

 private:
  bool reportedBadRatio_ = false;  // arranged every frame: say it once
};

/// Where a VerticalLayoutGroup puts its stack when the stack is shorter than the group.
enum class VerticalAlignment { Upper = 0, Middle = 1, Lower = 2 };
const rec::TypeDesc& DescribeEnum(VerticalAlignment*);

class VerticalLayoutGroup : public Component, public LayoutController {
  NOLT_COMPONENT("VerticalLayoutGroup")
 public:
  /// Canvas units between two neighbouring children.
  float spacing = 0;
  /// Canvas units kept free at the top and at the bottom of the group.
  float paddingTop = 0;
  float paddingBottom = 0;
  VerticalAlignment childAlignment = VerticalAlignment::Upper;

  /// Places the active children with a layout, in child order, one under the other, centred
  /// across the group and keeping their own sizes; inactive children take no room.
  void ArrangeLayout() override;

  /// The fields scene and template files set (Fields() returns the same).
  static const rec::TypeDesc& Describe();
  const rec::TypeDesc* Fields() const override { return &Describe(); }
};

}  // namespace engine
