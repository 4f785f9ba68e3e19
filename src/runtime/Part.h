// A span of the timeline: something that updates and renders while the song time, in beats,
// lies in [start, end). Times handed to parts are absolute song beats; frame times are seconds.
// The part list keeps registration order, and overlapping parts render in that order.
#pragma once

#include "core/Object.h"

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
    bool initiateParts();
    // Updates and renders every part whose span holds time, in list order. False when none
    // did; a negative time (the music has not reached the listener yet) draws nothing and is
    // not the end.
    bool updateParts(Device* device, float time, float frameTime);
    void terminateParts();

    const std::vector<PartEntry>& entries() const { return parts; }

private:
    std::vector<PartEntry> parts;
};
