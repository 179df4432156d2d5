/*
 * Records where an object has been and builds the fading ribbon behind it. OnEnable empties the
 * trail and records the first point; Update then drops expired points and adds new ones through
 * Record. Ribbon turns the stored times into age fractions, which WidthAt and ColorAt take. Points
 * are appended in time order, which lets Record expire them from the front alone.
 */
#include "engine/fx/trail_renderer.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/runtime/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/record/record.h"

namespace engine {
namespace {

double Now() { return Runtime::Exists() ? Runtime::Get().GetClock().Time() : 0; }

}  // namespace

TrailRenderer::TrailRenderer() { raycastTarget = false; }

void TrailRenderer::OnEnable() {
  Clear();
  Record();
}

void TrailRenderer::Update() { Record(); }

void TrailRenderer::Record() {
  double now = Now();
  while (!points_.empty() && now - points_.front().time >= time) points_.pop_front();
  // Expiry runs before this test, so a trail that has stopped emitting still fades away.
  if (!emitting) return;
  Vec3 at = GetSceneObject()->Position();
  if (points_.empty() || (at - points_.back().position).Length() >= std::max(minVertexDistance, 0.0f)) {
    points_.push_back({at, now});
  }
}

std::vector<TrailRenderer::RibbonPoint> TrailRenderer::Ribbon() const {
  double now = Now();
  std::vector<RibbonPoint> out;
  out.reserve(points_.size() + 1);
  for (const Point& p : points_) {
    float age = time > 0 ? static_cast<float>((now - p.time) / time) : 1;
    // Ages are worked out afresh, so points that expired since the last Record are left out; with
    // a time of 0 or less, only the head remains.
    if (age < 1) out.push_back({p.position, std::max(age, 0.0f)});
  }
  Vec3 head = GetSceneObject()->Position();
  // The object is rarely exactly on the last recorded point, so its present place closes the
  // ribbon at age 0, unless that would double the point.
  if (out.empty() || !(out.back().position == head)) out.push_back({head, 0});
  return out;
}

float TrailRenderer::WidthAt(float age) const { return Lerp(startWidth, endWidth, age); }

Color TrailRenderer::ColorAt(float age) const { return Lerp(startColor, endColor, age); }

const rec::TypeDesc& TrailRenderer::Describe() {
  static const rec::TypeDesc& d = rec::RecordBuilder<TrailRenderer>("TrailRenderer")
                                      .Base(Graphic::Describe())
                                      .Field("time", &TrailRenderer::time)
                                      .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
                                      .Field("startWidth", &TrailRenderer::startWidth)
                                      .Field("endWidth", &TrailRenderer::endWidth)
                                      .Field("startColor", &TrailRenderer::startColor)
                                      .Field("endColor", &TrailRenderer::endColor)
                                      .Field("emitting", &TrailRenderer::emitting)
                                      .Build();
  return d;
}

}  // namespace engine
