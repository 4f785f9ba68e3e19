// Part and the part list.
#include "runtime/Part.h"

#include "core/Log.h"
#include "post/BlitEngine.h"
#include "rend/Device.h"

Part::Part() = default;

Part::~Part() = default;

void Part::catchUp(Device*, const FrameGrid&, int64_t first, int64_t frame)
{
    // Restarts the noise at the count of frames since the part's first grid frame: with first 120
    // and frame 150 it restarts at 30.
    if (blitEngine)
        blitEngine->restartNoise(frame - first);
}

void PartList::addPart(const std::string& name, float start, Part* part, float end)
{
    // The list holds the part through a Ref, and list order is the order of initiation, update and
    // rendering.
    parts.push_back(PartEntry{Ref<Part>(part), start, end, name});
}

bool PartList::initiateParts(const std::function<void()>& between)
{
    for (const PartEntry& entry : parts) {
        // The first part that fails stops the run; the parts after it are never initiated.
        if (!entry.part->initiate()) {
            Log::instance()->printf("Unable to initiate %s", entry.name.c_str());
            return false;
        }
        if (between)
            between();
    }
    return true;
}

int32_t PartList::warmUpParts(Device* device, const FrameGrid& grid, float step,
                              const std::function<void()>& between)
{
    // A few pixels are enough: the driver builds its variants whatever the size.
    const int32_t clipPixels = 4;
    const float frameTime = static_cast<float>(grid.seconds);
    int32_t frames = 0;
    for (const PartEntry& entry : parts) {
        // Each part is drawn from half a beat into its span, then every step beats. With start 8,
        // end 20 and step 4 it is drawn at 8.5, 12.5 and 16.5. A step of 0 or less skips the part.
        for (float t = entry.start + 0.5f; t < entry.end && step > 0.0f; t += step) {
            device->resetDevice();
            device->setClip(clipPixels);
            entry.part->update(t, frameTime);
            entry.part->render(device, t, frameTime);
            device->setClip(0);
            ++frames;
            if (between)
                between();
        }
        // With first equal to frame, the part's history is reset to its own first grid frame, so
        // warm-up drawing does not carry into the run.
        const int64_t first = grid.firstAtOrAfter(entry.start);
        entry.part->catchUp(device, grid, first, first);
    }
    device->resetDevice();
    return frames;
}

bool PartList::updateParts(Device* device, float time, float frameTime)
{
    // A time before the song's start still counts as active, so the demo does not quit.
    if (time < 0.0f)
        return true;
    bool active = false;
    for (const PartEntry& entry : parts) {
        // Spans are half-open, and overlapping parts are each drawn in list order.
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
        // Each Ref is released only after terminate returns.
        entry.part = nullptr;
    }
    parts.clear();
}
