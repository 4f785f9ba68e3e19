// A part of the table on the built content set at a small screen, initiated afresh on demand,
// and single frames of it (update, then render) as the timeline would draw them.
#pragma once

#include "parts/GeneratedTextures.h"
#include "parts/PartTable.h"
#include "rend/Device.h"
#include "rend/Registries.h"
#include "runtime/ContentLoader.h"
#include "support/GLTestContext.h"

#include <string>
#include <unistd.h>

// The built content set at a small screen, and the row's part initiated on it.
struct PartWorld {
    explicit PartWorld(const PartRow& row) : row(row)
    {
        if (!gl.ok() || symlink(HALCYON_DATA, "data") != 0)
            return;
        ContentContext context;
        context.screenWidth = width;
        context.screenHeight = height;
        SongSettings song;
        loaded = loadContentFromXML("data/demo.xml", context, song) && createGeneratedTextures("data/");
    }
    ~PartWorld()
    {
        if (part)
            part->terminate();
        part = nullptr;
        device = nullptr;
        clearRegistries();
    }
    bool initiate()
    {
        if (part)
            part->terminate();
        device = new Device();
        part = row.create();
        return loaded && part->initiate();
    }
    void frame(float beat, float frameTime)
    {
        part->update(beat, frameTime);
        part->render(device.get(), beat, frameTime);
    }
    static const int width = 320, height = 180;
    const PartRow& row;
    GLTestContext gl{4, 3, width, height};
    bool loaded = false;
    Ref<Device> device;
    Ref<DemoScene> part;
};

// The table's row for a scene name; a row that creates nothing when there is none.
inline const PartRow& partRow(const char* sceneName)
{
    for (const PartRow& row : partTable())
        if (std::string(row.sceneName) == sceneName)
            return row;
    static const PartRow none{};
    return none;
}

// A PartWorld on a part's own row, with the part as its own class once started.
template <class PartClass>
struct TypedPartWorld : PartWorld {
    explicit TypedPartWorld(const char* sceneName) : PartWorld(partRow(sceneName)) {}
    bool start()
    {
        return row.create && initiate() && (scene = dynamic_cast<PartClass*>(part.get()));
    }
    PartClass* scene = nullptr;
};
