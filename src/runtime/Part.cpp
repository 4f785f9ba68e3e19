// Part and the part list.
#include "runtime/Part.h"

#include "core/Log.h"
#include "post/BlitEngine.h"

Part::Part() = default;

Part::~Part() = default;

void Part::catchUp(Device*, const FrameGrid&, int64_t first, int64_t frame)
{
    if (blitEngine)
        blitEngine->restartNoise(frame - first);
}

void PartList::addPart(const std::string& name, float start, Part* part, float end)
{
    parts.push_back(PartEntry{Ref<Part>(part), start, end, name});
}

bool PartList::initiateParts()
{
    for (const PartEntry& entry : parts) {
        if (!entry.part->initiate()) {
            Log::instance()->printf("Unable to initiate %s", entry.name.c_str());
            return false;
        }
    }
    return true;
}

bool PartList::updateParts(Device* device, float time, float frameTime)
{
    if (time < 0.0f)
        return true;
    bool active = false;
    for (const PartEntry& entry : parts) {
        if (entry.start <= time && time < entry.end) {
            entry.part->update(time, frameTime);
            entry.part->render(device, time, frameTime);
            active = true;
        }
    }
    return active;
}

void PartList::catchUpParts(Device* device, const FrameGrid& grid, int64_t frame)
{
    const float time = grid.beat(frame);
    for (const PartEntry& entry : parts) {
        if (entry.start <= time && time < entry.end)
            entry.part->catchUp(device, grid, grid.firstAtOrAfter(entry.start), frame);
    }
}

void PartList::terminateParts()
{
    for (PartEntry& entry : parts) {
        entry.part->terminate();
        entry.part = nullptr;
    }
    parts.clear();
}
