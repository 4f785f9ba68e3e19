// Choreography: thin handles over SceneWriter's records. A key at a beat that already holds one
// on the same channel replaces it, so a move can be restated without doubling keys (two keys
// at one time would make the later segment a jump).
#include "Choreography.h"

#include "scene/lwsc/LightwaveSceneLoader.h"

#include <cmath>

namespace tools {

float Choreography::seconds(float beat)
{
    // The parts' time scale, as the reader applies it.
    const float readerScale = LightwaveSceneLoader::keyTimeFactor(sceneTimeScale);
    // With the header's b × 0.6 this is 0.6 seconds a beat.
    constexpr float secondsPerBeat = 60.0f / sceneTimeScale;
    const float plain = beat * secondsPerBeat;
    float below = plain, above = plain;
    // Tries the plain value and up to 8 float steps on each side, the lower side first at each
    // distance, and takes the first that the reader scales back exactly to `beat`; otherwise the
    // plain value is used.
    for (int step = 0; step < 8; ++step) {
        if (below * readerScale == beat)
            return below;
        if (above * readerScale == beat)
            return above;
        below = std::nextafter(below, -INFINITY);
        above = std::nextafter(above, INFINITY);
    }
    return plain;
}

Choreography::Choreography(float firstBeat, float lastBeat, int32_t framesPerSecond)
{
    scene.framesPerSecond = framesPerSecond;
    // Floor at the start and ceil at the end so the frame range covers the whole span: at 30
    // frames a second, beat 10 is 6 seconds and frame 180.
    scene.firstFrame = int32_t(std::floor(seconds(firstBeat) * float(framesPerSecond)));
    scene.lastFrame = int32_t(std::ceil(seconds(lastBeat) * float(framesPerSecond)));
}

Choreography::Item Choreography::object(const std::string& path, int32_t layer)
{
    return Item(this, scene.addObjectLayer(path, layer));
}
Choreography::Item Choreography::null(const std::string& name)
{
    return Item(this, scene.addNull(name));
}
Choreography::Item Choreography::camera(const std::string& name)
{
    return Item(this, scene.addCamera(name));
}

Choreography::Item Choreography::light(const std::string& name, const LightSetup& setup)
{
    Item item(this, scene.addLight(name));
    SceneItemRecord& r = item.record();
    r.lightType = setup.type;
    std::copy(setup.color, setup.color + 3, r.color);
    r.intensity = setup.intensity;
    r.range = setup.range;
    r.coneDegrees = setup.coneDegrees;
    r.edgeDegrees = setup.edgeDegrees;
    return item;
}

SceneItemRecord& Choreography::Item::record() const { return *owner->scene.item(itemId); }

void Choreography::Item::key(SceneChannel& channel, float value)
{
    SceneKey key;
    key.value = value;
    // The key's time is the handle's current beat and its shape the current ease, both set by at()
    // and ease().
    key.seconds = seconds(beat);
    key.shape = int32_t(shape);
    // seconds() gives the same result for the same beat, so an exact comparison finds a key
    // restated at that beat.
    for (SceneKey& existing : channel.keys)
        if (existing.seconds == key.seconds) {
            existing = key;
            return;
        }
    channel.keys.push_back(key);
}

Choreography::Item& Choreography::Item::at(float b)
{
    beat = b;
    return *this;
}

Choreography::Item& Choreography::Item::ease(Ease s)
{
    shape = s;
    return *this;
}

void Choreography::Item::keys(int first, float a, float b, float c)
{
    SceneItemRecord& r = record();
    // Channels are grouped in threes: position from 0, rotation from 3, scale from 6.
    key(r.channels[first], a);
    key(r.channels[first + 1], b);
    key(r.channels[first + 2], c);
}

Choreography::Item& Choreography::Item::position(float x, float y, float z)
{
    keys(0, x, y, z);
    return *this;
}

Choreography::Item& Choreography::Item::rotation(float heading, float pitch, float bank)
{
    keys(3, heading, pitch, bank);
    return *this;
}

Choreography::Item& Choreography::Item::scale(float uniform)
{
    return scale(uniform, uniform, uniform);
}

Choreography::Item& Choreography::Item::scale(float x, float y, float z)
{
    keys(6, x, y, z);
    return *this;
}

Choreography::Item& Choreography::Item::aim(const float from[3], const float target[3])
{
    const float dx = target[0] - from[0], dy = target[1] - from[1], dz = target[2] - from[2];
    // A target along +X gives a heading of π/2; a target below (dy negative) gives a positive
    // pitch, looking down.
    const float heading = std::atan2(dx, dz);
    const float pitch = -std::atan2(dy, std::sqrt(dx * dx + dz * dz));
    // Position and rotation are keyed at the current beat, with no bank.
    position(from[0], from[1], from[2]);
    return rotation(heading, pitch, 0);
}

Choreography::Item& Choreography::Item::intensity(float value)
{
    key(record().intensityEnvelope, value);
    return *this;
}

Choreography::Item& Choreography::Item::dissolve(float value)
{
    key(record().dissolve, value);
    return *this;
}

Choreography::Item& Choreography::Item::parent(const Item& other)
{
    // Only the other item's id is stored.
    record().parent = other.itemId;
    return *this;
}

Choreography::Item& Choreography::Item::after(int32_t behaviour)
{
    SceneItemRecord& r = record();
    // Applies to every channel and to the dissolve and intensity envelopes.
    for (SceneChannel& channel : r.channels)
        channel.post = behaviour;
    r.dissolve.post = r.intensityEnvelope.post = behaviour;
    return *this;
}

} // namespace tools
