// The two shape functors and the rotation-minimising path frame.
#include "effects/ShapeFunctor.h"
#include "scene/Envelope.h"

#include <cmath>

namespace {

// A unit vector perpendicular to t: crossed with the axis t leans on least, so it never
// degenerates.
Vec3 perpendicular(const Vec3& t)
{
    // Crosses with the axis of t's smallest component: t = (0, 0, 1) picks x, giving (0, 1, 0).
    const float ax = std::fabs(t.x), ay = std::fabs(t.y), az = std::fabs(t.z);
    const Vec3 axis =
        ax <= ay && ax <= az ? Vec3(1, 0, 0) : (ay <= az ? Vec3(0, 1, 0) : Vec3(0, 0, 1));
    Vec3 p = cross(t, axis);
    normalise(p);
    return p;
}

} // namespace

EnvelopeShapeFunctor::EnvelopeShapeFunctor(Envelope* const envelopes[7], float sizeFactor)
    : x(envelopes[0]), y(envelopes[1]), z(envelopes[2]), heading(envelopes[3]),
      pitch(envelopes[4]), bank(envelopes[5]), size(envelopes[6]), sizeFactor(sizeFactor)
{
}

EnvelopeShapeFunctor::~EnvelopeShapeFunctor() = default;

void EnvelopeShapeFunctor::evaluate(float t, Vec3& position, float& scale)
{
    position = {x->evaluate(t), y->evaluate(t), z->evaluate(t)};
    // Scale is the size envelope times sizeFactor.
    scale = size->evaluate(t) * sizeFactor;
}

void EnvelopeShapeFunctor::evaluateOriented(float t, Vec3& position, Vec3& angles, float& scale)
{
    evaluate(t, position, scale);
    angles = {-heading->evaluate(t), -pitch->evaluate(t), -bank->evaluate(t)};
}

ClockShape2Functor::ClockShape2Functor(Envelope* const envelopes[7], float sizeFactor)
    : x(envelopes[0]), y(envelopes[1]), z(envelopes[2]), heading(envelopes[3]),
      pitch(envelopes[4]), bank(envelopes[5]), size(envelopes[6]), sizeFactor(sizeFactor),
      wobble(4 * sizeFactor)
{
}

ClockShape2Functor::~ClockShape2Functor() = default;

void ClockShape2Functor::evaluate(float t, Vec3& position, float& scale)
{
    const float ex = x->evaluate(t), ey = y->evaluate(t), ez = z->evaluate(t);
    // Each axis moves by at most ±wobble (4·sizeFactor): with ex = 0 and t = π/2, x becomes
    // wobble.
    position = {ex + std::sin(t + ex) * wobble, ey + std::sin(t + ey) * wobble,
                ez + std::sin(t + ez) * wobble};
    scale = size->evaluate(t) * sizeFactor;
}

void ClockShape2Functor::evaluateOriented(float t, Vec3& position, Vec3& angles, float& scale)
{
    evaluate(t, position, scale);
    angles = {-heading->evaluate(t), -pitch->evaluate(t), -bank->evaluate(t)};
}

void PathFrame::start(const Vec3& p0, const Vec3& p1)
{
    const Vec3 t = p1 - p0;
    // 3p0 − p1 equals 2p0 − t, so r is 2·(t × p0), perpendicular to the chord and to p0; it
    // vanishes when the chord points along p0 or p0 is the origin.
    Vec3 r = cross(t, 3.0f * p0 - p1);
    // Relative test: nearly parallel points far from the origin leave only rounding noise.
    const float scale = lengthSquared(t) * lengthSquared(3.0f * p0 - p1);
    // Since |r|² ≤ the product, this asks that the sine of the angle between the two vectors
    // squared exceed 1e-10.
    if (!(lengthSquared(r) > 1e-10f * scale) || !normalise(r)) {
        Vec3 forward = t;
        if (!normalise(forward))
            forward = tangent;
        r = perpendicular(forward);
    }
    startWithReference(p0, p1, r);
}

void PathFrame::startWithReference(const Vec3& p0, const Vec3& p1, const Vec3& r)
{
    reference = r;
    Vec3 t = p1 - p0;
    if (normalise(t))
        tangent = t;
    point = p0;
    orient();
}

void PathFrame::advance(const Vec3& p)
{
    Vec3 t = p - point;
    // A zero-length step keeps the previous tangent.
    if (normalise(t))
        tangent = t;
    point = p;
    orient();
}

void PathFrame::orient()
{
    // Tangent (0, 0, 1) with reference (0, 1, 0) gives V = (1, 0, 0) and U = (0, 1, 0); storing U
    // as the next reference carries the frame from sample to sample without twisting it.
    v = cross(reference, tangent);
    // A turn onto the reference itself loses V: any perpendicular keeps the frame whole.
    if (!(lengthSquared(v) > 1e-12f) || !normalise(v))
        v = perpendicular(tangent);
    u = cross(tangent, v);
    normalise(u);
    reference = u;
}
