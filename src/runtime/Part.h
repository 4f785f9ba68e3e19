// A span of the timeline: something that updates and renders while the song time, in beats,
// lies in [start, end). Times handed to parts are absolute song beats; frame times are seconds.
// The part list keeps registration order, and overlapping parts render in that order.
#pragma once

#include "core/Object.h"
#include "runtime/FrameGrid.h"

#include <functional>
#include <string>
#include <vector>

class BlitEngine;
class Device;
class InputStream;
class OutputStream;

class Part : public Object {
public:
    Part();
    // Releases the blit engine.
    ~Part() override;

    virtual bool initiate() = 0;
    virtual void terminate() = 0;
    // Precomputed state saved and restored as a binary stream; parts that use it say so.
    virtual bool readCache(InputStream&) { return true; }
    virtual bool writeCache(OutputStream&) { return true; }
    virtual void update(float time, float frameTime) = 0;
    virtual void render(Device* device, float time, float frameTime) = 0;
    // Before a frame that does not follow the previous one (a single review frame, the first
    // frame of a capture or of a play from the middle): brings everything that depends on earlier
    // frames to where a whole run on grid has it at `frame`, whatever was drawn before. The run
    // drew this part on the frames first .. frame - 1. The default restarts the blit engine's
    // grain; a part with trails, ribbons or a decaying field replays them as well.
    virtual void catchUp(Device* device, const FrameGrid& grid, int64_t first, int64_t frame);

    Ref<BlitEngine> blitEngine; // the part's post chain; null when it has none
};

struct PartEntry {
    Ref<Part> part;
    float start = 0.0f; // inclusive
    float end = 0.0f;   // exclusive
    std::string name;   // for messages
};

class PartList {
public:
    void addPart(const std::string& name, float start, Part* part, float end);
    // Initiates every part in list order; the first failure logs "Unable to initiate %s".
    // between, when given, runs after each part (the loading screen, the window's events).
    bool initiateParts(const std::function<void()>& between = {});
    // Before the music starts: frames of every part at beats across its span (from half a beat
    // past its start, every `step` beats) with the device clipped to a few pixels, so the driver
    // has built the state of every program, texture and target a run will use; then each part
    // is caught up to its own first frame of grid, so the run draws exactly what it would have
    // drawn without. between runs after every frame. Answers the frames drawn.
    int32_t warmUpParts(Device* device, const FrameGrid& grid, float step,
                        const std::function<void()>& between);
    // Updates and renders every part whose span holds time, in list order. False when none
    // did; a negative time (the music has not reached the listener yet) draws nothing and is
    // not the end.
    bool updateParts(Device* device, float time, float frameTime);
    // Catches up every part whose span holds the beat of frame (see Part::catchUp).
    void catchUpParts(Device* device, const FrameGrid& grid, int64_t frame);
    void terminateParts();

    const std::vector<PartEntry>& entries() const { return parts; }

private:
    std::vector<PartEntry> parts;
};
