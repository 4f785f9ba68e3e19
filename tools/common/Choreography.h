// Choreography: scene files written as a sequence of moves in beats. Items (objects, nulls,
// lights, cameras) are handles; at(beat) picks the moment, and position, rotation, scale,
// intensity and dissolve calls put keys there. Beats become seconds as b × 60 / sceneTimeScale
// (b × 0.6), which the parts' reading at that time scale turns back into beats. Angles are
// radians (LightWave's heading about +Y from +Z towards +X, pitch positive looking down), cone
// angles degrees.
#pragma once

#include "SceneWriter.h"

#include <string>

namespace tools {

enum class Ease : int32_t {
    Smooth = 0, // TCB with neutral parameters: a Catmull-Rom path through the keys
    Linear = 3,
    Step = 4, // holds until the next key: a cut
};

struct LightSetup {
    int32_t type = 1; // 0 distant, 1 point, 2 spot, 3 linear
    float color[3] = {1, 1, 1};
    float intensity = 1;
    float range = 10;
    float coneDegrees = 30, edgeDegrees = 5;
};

class Choreography {
public:
    Choreography(float firstBeat, float lastBeat, int32_t framesPerSecond = 30);

    // The seconds to write for a beat: b × 0.6, nudged by a few float steps where that lets the
    // reader's own scaling (seconds × LightwaveSceneLoader::keyTimeFactor(sceneTimeScale), in
    // float) land exactly on b. Without it a cut keyed on beat 72 would arrive at 72.000002, one
    // frame late on the beat itself.
    static float seconds(float beat);

    class Item {
    public:
        Item& at(float beat);
        Item& ease(Ease shape); // for the keys that follow
        Item& position(float x, float y, float z);
        Item& rotation(float heading, float pitch, float bank);
        Item& scale(float uniform);
        Item& scale(float x, float y, float z);
        // Heading and pitch that look from the item's position towards the target.
        Item& aim(const float from[3], const float target[3]);
        Item& intensity(float value); // lights
        Item& dissolve(float value);  // objects: above 0.5 hides
        Item& parent(const Item& other);
        // What happens after the last key of every channel (Envelope behaviours; 2 repeats).
        Item& after(int32_t behaviour);

        uint32_t id() const { return itemId; }
        SceneItemRecord& record() const;

    private:
        friend class Choreography;
        Item(Choreography* owner, uint32_t id) : owner(owner), itemId(id) {}
        void key(SceneChannel& channel, float value);
        void keys(int firstChannel, float a, float b, float c); // a group of three channels

        Choreography* owner;
        uint32_t itemId;
        float beat = 0;
        Ease shape = Ease::Smooth;
    };

    Item object(const std::string& path, int32_t layer = 1);
    Item null(const std::string& name);
    Item camera(const std::string& name);
    Item light(const std::string& name, const LightSetup& setup);

    bool save(const std::string& path, std::string* error = nullptr) const
    {
        return scene.save(path, error);
    }

    SceneWriter scene;
};

} // namespace tools
