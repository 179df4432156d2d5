/*
 * Computes rectangles for two kinds of layout controller. The aspect fitter reads its parent's
 * size and writes its own layout, while the vertical group reads its children's sizes and writes
 * only their positions. Both work from the sizes current at the call, so a parent has to be
 * arranged before what depends on it.
 */
#include "engine/ui/layout.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/record/record.h"

namespace engine {

const rec::TypeDesc& DescribeEnum(AspectMode*) {
  static const rec::TypeDesc& d = rec::EnumBuilder<AspectMode>("AspectMode")
                                      .Value("None", AspectMode::None)
                                      .Value("FitInParent", AspectMode::FitInParent)
                                      .Value("EnvelopeParent", AspectMode::EnvelopeParent)
                                      .Build();
  return d;
}

const rec::TypeDesc& DescribeEnum(VerticalAlignment*) {
  static const rec::TypeDesc& d = rec::EnumBuilder<VerticalAlignment>("VerticalAlignment")
                                      .Value("Upper", VerticalAlignment::Upper)
                                      .Value("Middle", VerticalAlignment::Middle)
                                      .Value("Lower", VerticalAlignment::Lower)
                                      .Build();
  return d;
}

Vec2 AspectRatioFitter::SizeFor(Vec2 parentSize) const {
  if (aspectRatio <= 0 || parentSize.y <= 0) return parentSize;
  // With a 2000 × 1000 parent and a ratio of 1.5 the parent is wider (2 > 1.5): fitting takes the
  // height and gives 1500 × 1000, enveloping takes the width and gives 2000 × 1333.
  bool parentWider = parentSize.x / parentSize.y > aspectRatio;
  bool byHeight = aspectMode == AspectMode::FitInParent ? parentWider : !parentWider;
  if (aspectMode == AspectMode::None) return parentSize;
  return byHeight ? Vec2{parentSize.y * aspectRatio, parentSize.y} : Vec2{parentSize.x, parentSize.x / aspectRatio};
}

void AspectRatioFitter::ArrangeLayout() {
  SceneObject* so = GetSceneObject();
  if (aspectMode == AspectMode::None || !so->Parent() || !so->Parent()->HasLayout()) return;
  if (aspectRatio <= 0) {
    if (!reportedBadRatio_) Log::Error("AspectRatioFitter " + so->Path() + ": the aspect ratio must be positive");
    reportedBadRatio_ = true;
    return;
  }
  reportedBadRatio_ = false;
  LayoutData& layout = so->AddLayout();
  // Both anchors share one point, so sizeDelta below is the whole size rather than an addition to
  // a stretched one.
  layout.anchorMin = layout.anchorMax = layout.pivot = {0.5f, 0.5f};
  layout.anchoredPosition = {0, 0};
  layout.sizeDelta = SizeFor(so->Parent()->RectSize());
}

const rec::TypeDesc& AspectRatioFitter::Describe() {
  static const rec::TypeDesc& d = rec::RecordBuilder<AspectRatioFitter>("AspectRatioFitter")
                                      .Field("aspectMode", &AspectRatioFitter::aspectMode)
                                      .Field("aspectRatio", &AspectRatioFitter::aspectRatio)
                                      .Build();
  return d;
}

void VerticalLayoutGroup::ArrangeLayout() {
  SceneObject* so = GetSceneObject();
  if (!so->HasLayout()) return;
  // The first pass measures the stack, because Middle and Lower need its full height before the
  // first child can be placed.
  std::vector<SceneObject*> stacked;
  float total = 0;
  for (size_t i = 0; i < so->ChildCount(); ++i) {
    SceneObject* child = so->Child(i);
    if (!child->ActiveSelf() || !child->HasLayout()) continue;
    // Spacing goes in before every child but the first, so two children have one gap.
    if (!stacked.empty()) total += spacing;
    total += child->RectSize().y;
    stacked.push_back(child);
  }
  Rect area = so->LocalRect();
  float top = area.y + area.height - paddingTop;
  float bottom = area.y + paddingBottom;
  // y is the top edge of the next child. In an area from -200 to 200 without padding, two children
  // 100 high with spacing 20 total 220, so y starts at 200 for Upper, 110 for Middle and 20 for
  // Lower. A stack too tall for the area overflows below, on both sides or above, respectively.
  float y = childAlignment == VerticalAlignment::Upper    ? top
            : childAlignment == VerticalAlignment::Middle ? (top + bottom + total) / 2
                                                          : bottom + total;
  float centreX = area.x + area.width / 2;
  for (SceneObject* child : stacked) {
    Vec2 size = child->RectSize();
    Vec2 pivot = child->Layout().pivot;
    // The position set is the pivot's, so it is offset from the child's centre line and top edge:
    // with y at 110, a child 100 high with pivot.y 0.5 lands at 60. Its z is kept.
    child->SetLocalPosition(
        {centreX + (pivot.x - 0.5f) * size.x, y - (1 - pivot.y) * size.y, child->LocalPosition().z});
    y -= size.y + spacing;
  }
}

const rec::TypeDesc& VerticalLayoutGroup::Describe() {
  static const rec::TypeDesc& d = rec::RecordBuilder<VerticalLayoutGroup>("VerticalLayoutGroup")
                                      .Field("spacing", &VerticalLayoutGroup::spacing)
                                      .Field("paddingTop", &VerticalLayoutGroup::paddingTop)
                                      .Field("paddingBottom", &VerticalLayoutGroup::paddingBottom)
                                      .Field("childAlignment", &VerticalLayoutGroup::childAlignment)
                                      .Build();
  return d;
}

}  // namespace engine
