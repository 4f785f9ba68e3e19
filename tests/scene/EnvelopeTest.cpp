// Envelopes: evaluation of every key shape and every behaviour on both sides against values worked
// out here from the formulas (in double, with their own Hermite and Bernstein-form Bezier), key
// order, and the stored "ENVL" block: byte layout, byte-exact round trip, refusal of damaged data.
#include "scene/Envelope.h"
#include "core/Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

struct KeySpec {
    float time;
    float value;
    int32_t shape;
    std::array<float, 4> param{};
    float tension = 0;
    float continuity = 0;
    float bias = 0;
};

Ref<Envelope> makeEnvelope(const std::vector<KeySpec>& keys, int32_t pre = Envelope::BehaviorConstant,
                           int32_t post = Envelope::BehaviorConstant)
{
    Ref<Envelope> envelope(new Envelope);
    for (const KeySpec& spec : keys) {
        EnvelopeKey* key = new EnvelopeKey;
        key->time = spec.time;
        key->value = spec.value;
        key->shape = spec.shape;
        std::copy(spec.param.begin(), spec.param.end(), key->param);
        key->tension = spec.tension;
        key->continuity = spec.continuity;
        key->bias = spec.bias;
        envelope->addKey(key);
    }
    envelope->preBehavior = pre;
    envelope->postBehavior = post;
    return envelope;
}

// Cubic Hermite from the end values and the two tangents, u in [0, 1].
double hermite(double v0, double v1, double out, double in, double u)
{
    return (2 * u * u * u - 3 * u * u + 1) * v0 + (3 * u * u - 2 * u * u * u) * v1 +
           (u * u * u - 2 * u * u + u) * out + (u * u * u - u * u) * in;
}

// Bernstein form, deliberately not the power form the engine uses.
double bernstein(double p0, double p1, double p2, double p3, double s)
{
    const double r = 1 - s;
    return r * r * r * p0 + 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s * p3;
}

// Value of the 2-D Bezier (x = time) at time t, solved to double precision; x must rise with s.
double bezier2D(std::array<double, 4> x, std::array<double, 4> y, double t)
{
    double lo = 0, hi = 1;
    for (int i = 0; i < 100; ++i) {
        const double mid = (lo + hi) / 2;
        (bernstein(x[0], x[1], x[2], x[3], mid) < t ? lo : hi) = mid;
    }
    return bernstein(y[0], y[1], y[2], y[3], (lo + hi) / 2);
}

const int32_t TCB = Envelope::ShapeTCB, Hermite = Envelope::ShapeHermite, Bezier = Envelope::ShapeBezier,
              Linear = Envelope::ShapeLinear, Stepped = Envelope::ShapeStepped, Bezier2D = Envelope::ShapeBezier2D;
const int32_t Reset = Envelope::BehaviorReset, Constant = Envelope::BehaviorConstant,
              Repeat = Envelope::BehaviorRepeat, Oscillate = Envelope::BehaviorOscillate,
              OffsetRepeat = Envelope::BehaviorOffsetRepeat, LinearOut = Envelope::BehaviorLinear;

// Tension, continuity and bias differ per key so that a key's parameters used on the wrong side,
// or a and b swapped, show.
const std::vector<KeySpec> tcbKeys = {
    {0, 0, TCB, {}, 0.2f, -0.3f, 0.1f},
    {2, 4, TCB, {}, -0.25f, 0.5f, -0.4f},
    {6, 2, TCB, {}, 0.1f, 0.2f, 0.3f},
};
// Tangents in param[0] (incoming) and param[1] (outgoing); the shape is filled per case.
std::vector<KeySpec> hermiteKeys(int32_t shape)
{
    return {{0, 1, shape, {0.5f, 2}}, {4, 3, shape, {-1, 0.7f}}, {10, 0, shape, {1.5f, 0}}};
}
// Straight line value = 1 + 0.5·time from (0, 1) to (10, 6): behaviours are easy to follow on it.
const std::vector<KeySpec> line0To10 = {{0, 1, Linear}, {10, 6, Linear}};
// The same slope shifted: (2, 1) to (12, 6), value = 1 + 0.5·(time − 2).
const std::vector<KeySpec> line2To12 = {{2, 1, Linear}, {12, 6, Linear}};

struct EvaluationCase {
    const char* name;
    std::vector<KeySpec> keys;
    int32_t pre;
    int32_t post;
    float time;
    double expected;
    double tolerance = 1e-5;
};

void checkCases(const std::vector<EvaluationCase>& cases)
{
    for (const EvaluationCase& c : cases) {
        Ref<Envelope> envelope = makeEnvelope(c.keys, c.pre, c.post);
        EXPECT_NEAR(envelope->evaluate(c.time), c.expected, c.tolerance * std::max(1.0, std::fabs(c.expected)))
            << c.name;
    }
}

} // namespace

TEST(EnvelopeTest, ShapesFollowTheirFormulas)
{
    checkCases({
        // First key without predecessor: b·d. Second key with successor: scaled by 2/(6 − 0).
        {"TCB, first segment", tcbKeys, Constant, Constant, 1.5f,
         hermite(0, 4, 0.8 * 1.3 * 0.9 * 4, 2.0 / 6 * (1.25 * 1.5 * 1.4 * (2 - 4) + 1.25 * 0.5 * 0.6 * 4), 0.75)},
        // Middle key with predecessor: scaled by 4/(6 − 0). Last key without successor: a·d.
        {"TCB, last segment", tcbKeys, Constant, Constant, 3,
         hermite(4, 2, 4.0 / 6 * (1.25 * 1.5 * 0.6 * (4 - 0) + 1.25 * 0.5 * 1.4 * (2 - 4)), 0.9 * 0.8 * 1.3 * (2 - 4),
                 0.25)},
        // Tangents scaled by 4/10 (incoming, successor) and 6/10 (outgoing, predecessor).
        {"Hermite, first segment", hermiteKeys(Hermite), Constant, Constant, 1, hermite(1, 3, 2, -1 * 0.4, 0.25)},
        {"Hermite, last segment", hermiteKeys(Hermite), Constant, Constant, 7, hermite(3, 0, 0.7 * 0.6, 1.5, 0.5)},
        {"1-D Bezier as Hermite", hermiteKeys(Bezier), Constant, Constant, 1, hermite(1, 3, 2, -1 * 0.4, 0.25)},
        {"shape 6 as Hermite", hermiteKeys(6), Constant, Constant, 7, hermite(3, 0, 0.7 * 0.6, 1.5, 0.5)},
        {"linear", {{0, 1, Hermite, {0, 9}}, {4, 3, Linear}}, Constant, Constant, 1, 1.5},
        {"stepped holds the earlier key", {{0, 1, Linear}, {4, 3, Stepped}}, Constant, Constant, 3.9f, 1},
        {"shape 7 and above give the offset only", {{0, 1, Linear}, {4, 3, 7}}, Constant, Constant, 3, 0},
        {"shape 7 plus an offset repeat", {{0, 1, Linear}, {4, 3, 9}}, Constant, OffsetRepeat, 6, 1 * (3 - 1)},
        // The segment's shape is the later key's; each tangent comes from its own key's shape.
        {"linear key's outgoing tangent, no predecessor", {{0, 1, Linear}, {4, 3, Hermite, {-1, 0}}}, Constant,
         Constant, 1, hermite(1, 3, 3 - 1, -1, 0.25)},
        {"linear key's outgoing tangent, with predecessor", {{0, 0, TCB}, {2, 4, Linear}, {6, 2, TCB}}, Constant,
         Constant, 3, hermite(4, 2, 4.0 / 6 * (4 - 0 + (2 - 4)), 2 - 4, 0.25)},
        {"2-D Bezier key's outgoing tangent", {{0, 1, Bezier2D, {0, 0, 0.5f, 1}}, {4, 3, Hermite}}, Constant,
         Constant, 1, hermite(1, 3, 1 * 4 / 0.5, 0, 0.25)},
        {"2-D Bezier tangent of a zero-length handle", {{0, 1, Bezier2D, {0, 0, 0, 1e-5f}}, {4, 3, Hermite}},
         Constant, Constant, 1, hermite(1, 3, 1e-5 * 4 * 100000, 0, 0.25)},
        // Handles: time offsets param[2] (outgoing) and param[0] (incoming), value offsets [3] and [1].
        {"2-D Bezier", {{0, 0, Bezier2D, {0, 0, 1, 2}}, {4, 1, Bezier2D, {-1, 0.5f}}}, Constant, Constant, 1.3f,
         bezier2D({0, 1, 3, 4}, {0, 2, 1.5, 1}, 1.3), 1e-3},
        // A start key of another shape gives the handle a third of the segment and a third of its tangent.
        {"2-D Bezier after a Hermite key", {{0, 0, Hermite, {0, 3}}, {4, 1, Bezier2D, {-1, 0.5f}}}, Constant,
         Constant, 2.5f, bezier2D({0, 4.0 / 3, 3, 4}, {0, 1, 1.5, 1}, 2.5), 1e-3},
    });
}

TEST(EnvelopeTest, BehavioursBeforeAndAfterTheKeys)
{
    checkCases({
        {"reset before", line0To10, Reset, Constant, -3, 0},
        {"reset after", line0To10, Constant, Reset, 13, 0},
        {"constant before", line0To10, Constant, Reset, -3, 1},
        {"constant after", line0To10, Reset, Constant, 13, 6},
        {"repeat after: 25 like 5", line0To10, Constant, Repeat, 25, 1 + 0.5 * 5},
        {"repeat before: -3 like 7", line0To10, Repeat, Constant, -3, 1 + 0.5 * 7},
        {"repeat after, first key at 2: 25 like 5", line2To12, Constant, Repeat, 25, 1 + 0.5 * 3},
        {"repeat before, first key at 2: -5 like 5", line2To12, Repeat, Constant, -5, 1 + 0.5 * 3},
        // Odd periods run backwards, even ones forwards.
        {"oscillate after, odd period: 13 like 7", line0To10, Constant, Oscillate, 13, 1 + 0.5 * 7},
        {"oscillate after, even period: 23 like 3", line0To10, Constant, Oscillate, 23, 1 + 0.5 * 3},
        {"oscillate before, odd period: -3 like 3", line0To10, Oscillate, Constant, -3, 1 + 0.5 * 3},
        {"oscillate before, even period: -13 like 7", line0To10, Oscillate, Constant, -13, 1 + 0.5 * 7},
        // First key at 2: after the keys 15 runs back to 12 − (5 − 2) = 9. Before them the time
        // becomes 12 − 2 − 9 = 1 (wrapped −1 is 9), not the mirror image 5: kept as stored
        // animations expect, it extrapolates the first segment.
        {"oscillate after, first key at 2", line2To12, Constant, Oscillate, 15, 1 + 0.5 * 7},
        {"oscillate before, first key at 2, odd", line2To12, Oscillate, Constant, -1, 1 + 0.5 * (1 - 2)},
        {"oscillate before, first key at 2, even", line2To12, Oscillate, Constant, -11, 1 + 0.5 * 7},
        {"offset repeat after: 25 like 5 plus 2 periods", line0To10, Constant, OffsetRepeat, 25, 1 + 0.5 * 5 + 2 * 5},
        {"offset repeat before: -3 like 7 less 1 period", line0To10, OffsetRepeat, Constant, -3, 1 + 0.5 * 7 - 5},
        {"offset repeat after, first key at 2", line2To12, Constant, OffsetRepeat, 25, 1 + 0.5 * 3 + 2 * 5},
        // -36 is 120 periods of 0.3 before 0, but in float the division gives 119.99999: the
        // period count must round, not truncate.
        {"offset repeat counts periods through rounding", {{0, 0, Linear}, {0.3f, 1, Linear}}, OffsetRepeat,
         Constant, -36, -120},
        // Linear behaviours continue the end tangents, not the chord: outgoing −2 over a segment
        // of 4 before; incoming 7 over a segment of 6 after.
        {"linear before", {{0, 0, Hermite, {0, -2}}, {4, 2, Hermite}, {10, 5, Hermite, {7, 0}}}, LinearOut, Constant,
         -1, 0 + (-1) * -2 / 4.0},
        {"linear after", {{0, 0, Hermite, {0, -2}}, {4, 2, Hermite}, {10, 5, Hermite, {7, 0}}}, Constant, LinearOut,
         12, 5 + 2 * 7 / 6.0},
        {"linear after a TCB key", tcbKeys, Constant, LinearOut, 8, 2 + 2 * (0.9 * 0.8 * 1.3 * (2 - 4)) / 4},
        {"linear after a 2-D Bezier key", {{0, 0, Linear}, {4, 2, Bezier2D, {2, 1}}}, Constant, LinearOut, 5,
         2 + 1 * (1 * 4 / 2.0) / 4},
        // Codes outside the model act as constant.
        {"unknown code 6 before", line0To10, 6, Reset, -3, 1},
        {"unknown code -1 after", line0To10, Reset, -1, 13, 6},
    });
}

TEST(EnvelopeTest, DegenerateEnvelopesAndOddTimes)
{
    const std::vector<KeySpec> oneKey = {{3, 7.5f, TCB}};
    checkCases({
        {"no keys", {}, Constant, Constant, 1, 0},
        {"one key before", oneKey, Reset, Reset, -100, 7.5},
        {"one key on it", oneKey, LinearOut, OffsetRepeat, 3, 7.5},
        {"one key after", oneKey, Repeat, Oscillate, 100, 7.5},
        // Pre-oscillate with a negative first key lands past the last key (5 − (−5) − 3 = 7):
        // the last segment extrapolates instead of stepping off the list.
        {"pre-oscillate beyond the last key", {{-5, 0, Linear}, {5, 10, Linear}}, Oscillate, Constant, -7, 12},
        // A time the 2-D Bezier cannot reach (before its segment) bisects down to s = 0 and stops at
        // the depth bound: the start key's value.
        {"2-D Bezier bisection bound", {{2, 1, Bezier2D, {0, 0, 1, 0}}, {12, 6, Bezier2D, {-1, 0}}}, Oscillate,
         Constant, 0, 1},
        {"repeat with all keys at one time", {{4, 1, Linear}, {4, 3, Linear}}, Repeat, Repeat, 9, 1},
    });
}

TEST(EnvelopeTest, TimesOnKeysAnswerTheKeyValueExactly)
{
    Ref<Envelope> tcb = makeEnvelope(tcbKeys);
    for (const KeySpec& key : tcbKeys)
        EXPECT_EQ(tcb->evaluate(key.time), key.value) << "key at " << key.time;
    // A stepped segment jumps to its key exactly at the key's time, not after it.
    Ref<Envelope> stepped = makeEnvelope({{0, 1, Linear}, {4, 3, Stepped}});
    EXPECT_EQ(stepped->evaluate(4), 3);

    // Wrapped onto a key, plus the offset: 20 is two periods after 0; 32 wraps to the first key
    // three periods on (the last key's value plus two); -8 is one period before 2.
    Ref<Envelope> offset0 = makeEnvelope(line0To10, Constant, OffsetRepeat);
    EXPECT_EQ(offset0->evaluate(20), 1.0f + 2 * 5);
    Ref<Envelope> offset2 = makeEnvelope(line2To12, OffsetRepeat, OffsetRepeat);
    EXPECT_EQ(offset2->evaluate(32), 1.0f + 3 * 5);
    EXPECT_EQ(offset2->evaluate(-8), 1.0f - 5);
}

TEST(EnvelopeTest, KeysStaySortedWithEqualTimesInArrivalOrder)
{
    // value labels the key; times arrive out of order, twice 1.
    Ref<Envelope> envelope = makeEnvelope({{3, 0, Linear}, {1, 1, Linear}, {2, 2, Linear}, {1, 3, Linear},
                                           {5, 4, Linear}, {0.5f, 5, Linear}});
    std::vector<float> labels;
    for (const EnvelopeKey* key = envelope->getFirstKey(); key; key = key->next) {
        labels.push_back(key->value);
        if (key->next) {
            EXPECT_EQ(key->next->prev, key);
        }
    }
    EXPECT_EQ(labels, (std::vector<float>{5, 1, 3, 2, 0, 4}));
    EXPECT_EQ(envelope->getKeyCount(), 6);
    EXPECT_EQ(envelope->getFirstKey()->prev, nullptr);
    EXPECT_EQ(envelope->getLastKey()->value, 4);
}

namespace {

void putInt(std::vector<uint8_t>& bytes, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

void putFloat(std::vector<uint8_t>& bytes, float f)
{
    int32_t bits;
    std::memcpy(&bits, &f, 4);
    putInt(bytes, bits);
}

std::vector<uint8_t> header(const char* magic, int32_t pre, int32_t post, int32_t tag, int32_t count)
{
    std::vector<uint8_t> bytes(magic, magic + 4);
    for (int32_t v : {pre, post, tag, count})
        putInt(bytes, v);
    return bytes;
}

// One key's 40 bytes: value, time, shape, tension, continuity, bias, param[0..3].
void putKey(std::vector<uint8_t>& bytes, float value, float time, int32_t shape)
{
    putFloat(bytes, value);
    putFloat(bytes, time);
    putInt(bytes, shape);
    for (float f : {0.1f, 0.2f, 0.3f, 1.0f, 2.0f, 3.0f, 4.0f})
        putFloat(bytes, f);
}

std::vector<uint8_t> writeBytes(const Envelope& envelope)
{
    OutputStream out;
    EXPECT_TRUE(envelope.write(out));
    return out.data();
}

} // namespace

TEST(EnvelopeTest, StoredFormLayoutAndByteExactRoundTrip)
{
    std::vector<uint8_t> stored = header("ENVL", Repeat, LinearOut, 0x1234, 3);
    putKey(stored, 1.5f, 2, Bezier2D);
    putKey(stored, -0.0f, 2, TCB); // same time: stays second; negative zero survives
    putKey(stored, std::numeric_limits<float>::quiet_NaN(), 7, 42);

    InputStream in(stored);
    Ref<Envelope> envelope(new Envelope);
    ASSERT_TRUE(envelope->read(in));
    EXPECT_TRUE(in.atEnd());
    EXPECT_TRUE(envelope->hasKeysInOneBlock());
    EXPECT_EQ(envelope->preBehavior, Repeat);
    EXPECT_EQ(envelope->postBehavior, LinearOut);
    EXPECT_EQ(envelope->tag, 0x1234);
    ASSERT_EQ(envelope->getKeyCount(), 3);
    const EnvelopeKey& first = *envelope->getFirstKey();
    EXPECT_EQ(first.value, 1.5f);
    EXPECT_EQ(first.time, 2);
    EXPECT_EQ(first.shape, Bezier2D);
    EXPECT_EQ(first.tension, 0.1f);
    EXPECT_EQ(first.continuity, 0.2f);
    EXPECT_EQ(first.bias, 0.3f);
    EXPECT_EQ(first.param[0], 1);
    EXPECT_EQ(first.param[3], 4);
    EXPECT_EQ(envelope->getLastKey()->shape, 42);

    const std::vector<uint8_t> written = writeBytes(*envelope);
    EXPECT_EQ(written, stored);
    InputStream again(written);
    Ref<Envelope> copy(new Envelope);
    ASSERT_TRUE(copy->read(again));
    EXPECT_EQ(writeBytes(*copy), written);
}

TEST(EnvelopeTest, ReadAddsToTheKeysAlreadyHeld)
{
    std::vector<uint8_t> stored = header("ENVL", Constant, Constant, 0, 2);
    putKey(stored, 10, 0, Linear);
    putKey(stored, 11, 1, Linear);
    stored.insert(stored.end(), stored.begin(), stored.end()); // the block twice in a row

    // One key of its own, a block read, a second read that cannot use the block, one more key:
    // the destructor must free single keys and the block each once (run under ASan/valgrind).
    Ref<Envelope> envelope = makeEnvelope({{1, 1, Linear}});
    InputStream in(stored);
    ASSERT_TRUE(envelope->read(in));
    ASSERT_TRUE(envelope->read(in));
    EXPECT_EQ(envelope->allocateKeyBlock(4), nullptr);
    EnvelopeKey* late = new EnvelopeKey;
    late->time = 0.5f;
    late->value = 12;
    envelope->addKey(late);

    std::vector<float> labels;
    for (const EnvelopeKey* key = envelope->getFirstKey(); key; key = key->next)
        labels.push_back(key->value);
    EXPECT_EQ(labels, (std::vector<float>{10, 10, 12, 1, 11, 11}));
    EXPECT_EQ(envelope->getKeyCount(), 6);
}

TEST(EnvelopeTest, DamagedBlocksAreRefusedAndChangeNothing)
{
    std::vector<uint8_t> twoKeys;
    putKey(twoKeys, 1, 0, Linear);
    putKey(twoKeys, 2, 1, Linear);
    const struct {
        const char* name;
        std::vector<uint8_t> head;
        bool withKeys;
    } cases[] = {
        {"wrong magic", header("ENVX", Repeat, Repeat, 7, 2), true},
        {"count 0", header("ENVL", Repeat, Repeat, 7, 0), true},
        {"negative count", header("ENVL", Repeat, Repeat, 7, -2), true},
        {"count one more than the data holds", header("ENVL", Repeat, Repeat, 7, 3), true},
        {"count far beyond the data", header("ENVL", Repeat, Repeat, 7, INT32_MAX), true},
        {"header cut short", std::vector<uint8_t>{'E', 'N', 'V', 'L', 2, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = c.head;
        if (c.withKeys)
            bytes.insert(bytes.end(), twoKeys.begin(), twoKeys.end());
        InputStream in(bytes);
        Ref<Envelope> envelope(new Envelope);
        EXPECT_FALSE(envelope->read(in)) << c.name;
        EXPECT_EQ(envelope->getKeyCount(), 0) << c.name;
        EXPECT_EQ(envelope->getFirstKey(), nullptr) << c.name;
        EXPECT_FALSE(envelope->hasKeysInOneBlock()) << c.name;
        EXPECT_EQ(envelope->preBehavior, Constant) << c.name;
        EXPECT_EQ(envelope->postBehavior, Constant) << c.name;
        EXPECT_EQ(envelope->tag, 0) << c.name;
    }
}
