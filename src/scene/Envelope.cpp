// Envelope: key list, evaluation and the stored block. Arithmetic stays in single precision on
// purpose: stored animations were tuned against these exact float formulas.
#include "scene/Envelope.h"

#include "core/Stream.h"

#include <cmath>
#include <functional>

namespace {

constexpr float oneThird = 0.33333334f;
// The smallest 2-D Bezier handle length that divides; shorter ones multiply by 1e5 instead.
constexpr float minHandle = 0.00001f;
// How close the bisection must get to the asked time, and how deep it may go. The bound is what
// ends the search when the time cannot be reached (outside the segment, or too large for float
// steps); the midpoint reached then is the answer.
constexpr float bisectionTolerance = 0.0001f;
constexpr int bisectionDepth = 256;

bool isHermiteLike(int32_t shape)
{
    return shape == Envelope::ShapeHermite || shape == Envelope::ShapeBezier || shape == 6;
}

// Tangent of one end of a segment (span long, rising d), by that key's own shape. "Beyond" is the
// neighbour on the far side (the predecessor when leaving the key, the successor when arriving):
// reach is the time across both segments, beyondRise the value change over the far segment.
// The two sides mirror each other: TCB flips the bias, the tangents and handles sit in param[1]
// and [2..3] when leaving, [0] and [0..1] when arriving.
float tangent(const EnvelopeKey& key, bool leaving, float span, float d, bool hasBeyond, float reach,
              float beyondRise)
{
    switch (key.shape) {
    case Envelope::ShapeTCB: {
        const float bias = leaving ? key.bias : -key.bias;
        const float beyondWeight = (1 - key.tension) * (1 + key.continuity) * (1 + bias);
        const float segmentWeight = (1 - key.tension) * (1 - key.continuity) * (1 - bias);
        if (!hasBeyond)
            return segmentWeight * d;
        return span / reach * (beyondWeight * beyondRise + segmentWeight * d);
    }
    case Envelope::ShapeLinear:
        return hasBeyond ? span / reach * (beyondRise + d) : d;
    case Envelope::ShapeBezier2D: {
        const float* handle = key.param + (leaving ? 2 : 0); // time offset, value offset
        return std::fabs(handle[0]) > minHandle ? handle[1] * span / handle[0] : handle[1] * span * 100000.0f;
    }
    default:
        if (!isHermiteLike(key.shape))
            return 0;
        const float given = key.param[leaving ? 1 : 0];
        return hasBeyond ? given * (span / reach) : given;
    }
}

float outgoing(const EnvelopeKey& k0, const EnvelopeKey& k1)
{
    const EnvelopeKey* p = k0.prev;
    return tangent(k0, true, k1.time - k0.time, k1.value - k0.value, p != nullptr, p ? k1.time - p->time : 0,
                   p ? k0.value - p->value : 0);
}

float incoming(const EnvelopeKey& k0, const EnvelopeKey& k1)
{
    const EnvelopeKey* n = k1.next;
    return tangent(k1, false, k1.time - k0.time, k1.value - k0.value, n != nullptr, n ? n->time - k0.time : 0,
                   n ? n->value - k1.value : 0);
}

float bezier(float x0, float x1, float x2, float x3, float s)
{
    const float c = 3 * (x1 - x0);
    const float b = 3 * (x2 - x1) - c;
    const float a = x3 - x0 - c - b;
    return a * s * s * s + b * s * s + c * s + x0;
}

// Finds the curve parameter whose time is t by bisection, then answers the value there. The depth
// bound is one shared by all envelopes; evaluation never nests, so it only ever counts the levels
// of this one search, and a bounded loop needs no global counter (nor a deep stack).
float bezier2D(const EnvelopeKey& k0, const EnvelopeKey& k1, float t)
{
    const bool ownHandles = k0.shape == Envelope::ShapeBezier2D;
    const float x1 = k0.time + (ownHandles ? k0.param[2] : (k1.time - k0.time) * oneThird);
    const float x2 = k1.time + k1.param[0];
    float lo = 0;
    float hi = 1;
    float s = lo + (hi - lo) * 0.5f;
    for (int depth = 0; depth < bisectionDepth; ++depth) {
        const float v = bezier(k0.time, x1, x2, k1.time, s);
        // Written so that a NaN stops the search like a hit does.
        if (!(std::fabs(t - v) > bisectionTolerance))
            break;
        if (t < v)
            hi = s;
        else
            lo = s;
        s = lo + (hi - lo) * 0.5f;
    }
    const float y1 = k0.value + (ownHandles ? k0.param[3] : k0.param[1] * oneThird);
    const float y2 = k1.value + k1.param[1];
    return bezier(k0.value, y1, y2, k1.value, s);
}

float wrapTime(float t, float first, float range)
{
    return t - std::floor((t - first) / range) * range;
}

// Moves t into [first, last] a whole number of periods away and answers that number, signed:
// positive after the keys, negative before them.
float wrap(float& t, float first, float last)
{
    const float range = last - first;
    if (range == 0) {
        t = first;
        return 0;
    }
    const float wrapped = wrapTime(t, first, range);
    // The quotient is a whole number only on paper: the half rounds away the float error.
    const float half = t < wrapped ? 0.5f : -0.5f;
    const float periods = -std::trunc((wrapped - t) / range + half);
    t = wrapped;
    return periods;
}

bool isOdd(float periods)
{
    return std::fmod(periods, 2.0f) != 0;
}

} // namespace

Envelope::~Envelope()
{
    const std::less<const EnvelopeKey*> before;
    EnvelopeKey* key = firstKey;
    while (key) {
        EnvelopeKey* next = key->next;
        const bool inBlock = keyBlock && !before(key, keyBlock) && before(key, keyBlock + keyBlockSize);
        if (!inBlock)
            delete key;
        key = next;
    }
    delete[] keyBlock;
}

void Envelope::addKey(EnvelopeKey* key)
{
    // Keys nearly always arrive in time order: when none is later, append without walking.
    EnvelopeKey* after = nullptr;
    if (lastKey && lastKey->time <= key->time) {
        after = lastKey;
    } else {
        for (EnvelopeKey* k = firstKey; k && !(k->time > key->time); k = k->next)
            after = k;
    }
    key->prev = after;
    key->next = after ? after->next : firstKey;
    if (key->prev)
        key->prev->next = key;
    else
        firstKey = key;
    if (key->next)
        key->next->prev = key;
    else
        lastKey = key;
    ++keyCount;
}

EnvelopeKey* Envelope::allocateKeyBlock(int32_t count)
{
    if (count <= 0 || keyBlock)
        return nullptr;
    keyBlock = new EnvelopeKey[count];
    keyBlockSize = count;
    keysInOneBlock = 1;
    return keyBlock;
}

float Envelope::evaluate(float time) const
{
    if (!firstKey)
        return 0;
    const EnvelopeKey& first = *firstKey;
    const EnvelopeKey& last = *lastKey;
    if (&first == &last)
        return first.value;

    float t = time;
    float offset = 0;
    const bool before = t < first.time;
    if (before || t > last.time) {
        switch (before ? preBehavior : postBehavior) {
        case BehaviorReset:
            return 0;
        case BehaviorRepeat: {
            const float range = last.time - first.time;
            t = range == 0 ? first.time : wrapTime(t, first.time, range);
            break;
        }
        case BehaviorOscillate:
            // Odd periods run backwards. The pre formula only mirrors properly when the first key
            // sits at time 0; stored animations rely on it as it is.
            if (isOdd(wrap(t, first.time, last.time)))
                t = before ? last.time - first.time - t : last.time - (t - first.time);
            break;
        case BehaviorOffsetRepeat:
            offset = wrap(t, first.time, last.time) * (last.value - first.value);
            break;
        case BehaviorLinear:
            if (before) {
                const EnvelopeKey& second = *first.next;
                return first.value + (t - first.time) * outgoing(first, second) / (second.time - first.time);
            } else {
                const EnvelopeKey& previous = *last.prev;
                return last.value + (t - last.time) * incoming(previous, last) / (last.time - previous.time);
            }
        default: // constant, and any code outside the model
            return before ? first.value : last.value;
        }
    }

    // Never step past the last segment: wrapped times can land a hair beyond the last key by
    // rounding (or well beyond it through pre-oscillate with a negative first time); the last
    // segment then extrapolates, as the first one does for times before it.
    const EnvelopeKey* k0 = &first;
    while (k0->next != &last && t > k0->next->time)
        k0 = k0->next;
    const EnvelopeKey& key0 = *k0;
    const EnvelopeKey& key1 = *k0->next;
    if (t == key0.time)
        return key0.value + offset;
    if (t == key1.time)
        return key1.value + offset;

    const float u = (t - key0.time) / (key1.time - key0.time);
    switch (key1.shape) {
    case ShapeLinear:
        return key0.value + u * (key1.value - key0.value) + offset;
    case ShapeStepped:
        return key0.value + offset;
    case ShapeBezier2D:
        return bezier2D(key0, key1, t) + offset;
    default:
        if (key1.shape == ShapeTCB || isHermiteLike(key1.shape)) {
            const float u2 = u * u;
            const float u3 = u2 * u;
            const float h1 = 2 * u3 - 3 * u2 + 1;
            const float h2 = 3 * u2 - 2 * u3;
            const float h3 = u3 - 2 * u2 + u;
            const float h4 = u3 - u2;
            return h1 * key0.value + h2 * key1.value + h3 * outgoing(key0, key1) +
                   h4 * incoming(key0, key1) + offset;
        }
        return offset;
    }
}

bool Envelope::read(InputStream& in)
{
    int32_t pre = 0;
    int32_t post = 0;
    int32_t storedTag = 0;
    int32_t count = 0;
    if (!in.readTag("ENVL"))
        return false;
    if (!in.readInt32(pre) || !in.readInt32(post) || !in.readInt32(storedTag) || !in.readInt32(count))
        return false;
    // A count the remaining bytes cannot hold is a damaged file: refusing it here is what keeps
    // the key reads below from running dry and the allocation bounded by the data.
    if (count <= 0 || static_cast<size_t>(count) > in.remaining() / storedKeyBytes)
        return false;
    preBehavior = pre;
    postBehavior = post;
    tag = storedTag;

    // Only the first read gets the block; a second read into the same envelope allocates singly.
    EnvelopeKey* block = allocateKeyBlock(count);
    for (int32_t i = 0; i < count; ++i) {
        EnvelopeKey* key = block ? &block[i] : new EnvelopeKey;
        in.readFloat(key->value);
        in.readFloat(key->time);
        in.readInt32(key->shape);
        in.readFloat(key->tension);
        in.readFloat(key->continuity);
        in.readFloat(key->bias);
        for (float& p : key->param)
            in.readFloat(p);
        addKey(key);
    }
    return true;
}

bool Envelope::write(OutputStream& out) const
{
    out.writeTag("ENVL");
    out.writeInt32(preBehavior);
    out.writeInt32(postBehavior);
    out.writeInt32(tag);
    out.writeInt32(keyCount);
    for (const EnvelopeKey* key = firstKey; key; key = key->next) {
        out.writeFloat(key->value);
        out.writeFloat(key->time);
        out.writeInt32(key->shape);
        out.writeFloat(key->tension);
        out.writeFloat(key->continuity);
        out.writeFloat(key->bias);
        for (float p : key->param)
            out.writeFloat(p);
    }
    return true;
}
