// The engine's one small 3-vector: plain floats, header-only, shared by the procedural effects
// (functors, path frames, seeders, curl noise) and the content tools. The engine's matrices stay
// in Matrix.h. normalise() answers false and leaves a zero vector alone rather than dividing by
// zero: the callers pick their own fallback direction.
#pragma once

#include <cmath>

struct Vec3 {
    float x = 0, y = 0, z = 0;

    Vec3() = default;
    Vec3(float x, float y, float z) : x(x), y(y), z(z) {}

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
};

inline Vec3 operator*(float s, const Vec3& v) { return v * s; }
inline float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float lengthSquared(const Vec3& v) { return dot(v, v); }
inline float length(const Vec3& v) { return std::sqrt(dot(v, v)); }

inline bool normalise(Vec3& v)
{
    const float l2 = dot(v, v);
    if (!(l2 > 0) || !std::isfinite(l2))
        return false;
    v = v * (1.0f / std::sqrt(l2));
    return true;
}
