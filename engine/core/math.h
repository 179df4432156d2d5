/*
 * Plain arithmetic on small values, with no allocation and no shared state. Affine2D is what a
 * hierarchy of placements is built from: FromTRS makes a local placement, multiplying a parent's
 * by a child's brings the child into the parent's space, Apply maps a point through the result,
 * and Inverse leads back.
 */
#pragma once
// Small value types of the engine: vectors, colours, rectangles, the 2D placement matrix.
#include <cmath>

namespace engine {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  // Component by component, not a dot product.
  constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr bool operator==(const Vec3&) const = default;
  constexpr Vec2 xy() const { return {x, y}; }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
};

/// Colour with components 0–1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  /// Channel by channel: this colour tinted by o.
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

/// Axis-aligned rectangle: x, y is the lower-left corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const Rect&) const = default;
  // All four edges count as inside, so a point on a border shared by two rectangles is in both.
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  constexpr Vec2 Center() const { return {x + width / 2, y + height / 2}; }
};

/// 2D affine placement (rotation and scale in the plane, translation, and a z offset).
struct Affine2D {
  // The brace initialisers below depend on this field order: (a, b) is where the x axis goes, (c,
  // d) where the y axis goes.
  float a = 1, b = 0, c = 0, d = 1;  // | a c | linear part
  float tx = 0, ty = 0, tz = 0;      // | b d |
  float zScale = 1;

  // Scales first, then rotates, then translates: with 90 degrees and scale (2, 1), the point (1,
  // 0) lands at about (0, 2) plus t.
  static Affine2D FromTRS(Vec3 t, float rotationZDegrees, Vec3 s) {
    if (rotationZDegrees == 0) return {s.x, 0, 0, s.y, t.x, t.y, t.z, s.z};
    float r = rotationZDegrees * 3.14159265358979f / 180.0f;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y, t.z, s.z};
  }
  // The right-hand operand acts first, so a parent goes on the left of its child; swapping them
  // gives a different placement.
  Affine2D operator*(const Affine2D& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty, tz + zScale * o.tz, zScale * o.zScale};
  }
  Vec3 Apply(Vec3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, zScale * p.z + tz}; }
  Affine2D Inverse() const {
    float det = a * d - b * c;
    // A placement flattened in the plane, such as one with x scale 0, cannot be undone; the
    // identity is returned instead of dividing by zero.
    if (det == 0) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    float iz = zScale == 0 ? 0 : 1 / zScale;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty), -tz * iz, iz};
  }
  /// Rotation about z in degrees of the linear part.
  float RotationDegrees() const { return std::atan2(b, a) * 180.0f / 3.14159265358979f; }
  // Lengths of the two columns, so never negative: a mirrored axis loses its sign here.
  Vec2 Scale2D() const { return {std::sqrt(a * a + b * b), std::sqrt(c * c + d * d)}; }
};

// t is not clamped: Lerp(0, 10, 1.5) gives 15.
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)}; }
inline Color Lerp(Color a, Color b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

}  // namespace engine
