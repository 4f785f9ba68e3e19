// Envelope: a keyframed scalar function of time in the LightWave envelope model (TCB, Hermite,
// Bezier, linear, stepped and 2-D Bezier keys; reset, constant, repeat, oscillate, offset-repeat
// and linear behaviours outside the keys), and its stored "ENVL" block.
// The envelope owns its keys: a doubly linked list sorted by time, equal times in insertion
// order. Keys are allocated one by one or in one block; destruction frees each exactly once.
#pragma once

#include "core/Object.h"

#include <cstdint>

class InputStream;
class OutputStream;

struct EnvelopeKey {
    float value = 0;
    float time = 0;
    int32_t shape = 4; // stepped
    float tension = 0;
    float continuity = 0;
    float bias = 0;
    // Hermite and Bezier: [0] incoming, [1] outgoing tangent. 2-D Bezier: [0], [1] the incoming
    // handle's time and value offsets, [2], [3] the outgoing handle's.
    float param[4] = {0, 0, 0, 0};
    EnvelopeKey* prev = nullptr;
    EnvelopeKey* next = nullptr;
};

class Envelope : public Object {
public:
    // Key shapes. For evaluation 6 behaves like Hermite; 7 and above leave a segment at the
    // offset alone.
    enum Shape : int32_t {
        ShapeTCB = 0,
        ShapeHermite = 1,
        ShapeBezier = 2,
        ShapeLinear = 3,
        ShapeStepped = 4,
        ShapeBezier2D = 5,
    };
    // What happens before the first and after the last key. Any other code acts as constant.
    enum Behavior : int32_t {
        BehaviorReset = 0,
        BehaviorConstant = 1,
        BehaviorRepeat = 2,
        BehaviorOscillate = 3,
        BehaviorOffsetRepeat = 4,
        BehaviorLinear = 5,
    };
    static constexpr int32_t storedKeyBytes = 40;
    static constexpr int32_t storedHeaderBytes = 20;

    Envelope() = default;
    ~Envelope() override;

    // Takes ownership of the key and inserts it before the first key with a strictly greater
    // time, so a key at an existing time lands after the keys already there.
    void addKey(EnvelopeKey* key);

    // Allocates count default keys as one block the envelope owns from now on, for a loader that
    // knows its key count; hand each to addKey. Keys never added are freed with the block.
    // Null when count <= 0 or the envelope already has a block.
    EnvelopeKey* allocateKeyBlock(int32_t count);

    float evaluate(float time) const;

    // The stored block: "ENVL", pre, post, tag, key count (int32), then 40 bytes per key. read
    // adds the keys to those already held; it refuses (false, envelope untouched) a wrong tag,
    // a short header, a count <= 0 and a count the rest of the stream cannot hold.
    bool read(InputStream& in);
    bool write(OutputStream& out) const;

    int32_t getKeyCount() const { return keyCount; }
    EnvelopeKey* getFirstKey() const { return firstKey; }
    EnvelopeKey* getLastKey() const { return lastKey; }
    bool hasKeysInOneBlock() const { return keysInOneBlock != 0; }

    int32_t tag = 0; // carried through the stored form, not used otherwise
    int32_t preBehavior = BehaviorConstant;
    int32_t postBehavior = BehaviorConstant;

private:
    int32_t keyCount = 0;
    EnvelopeKey* firstKey = nullptr;
    EnvelopeKey* lastKey = nullptr;
    uint8_t keysInOneBlock = 0;
    // The block behind keysInOneBlock. Keys added one by one may sit in the same list, so the
    // destructor tells them apart by address.
    EnvelopeKey* keyBlock = nullptr;
    int32_t keyBlockSize = 0;
};
