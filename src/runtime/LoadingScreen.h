// The picture shown while the demo loads: one full-screen quad drawn by the "loading" program,
// which gets two numbers, params = (fade, progress). How they look is the shaders' business.
#pragma once

#include "core/Object.h"
#include "rend/BufferObject.h"
#include "rend/Device.h"
#include "rend/Program.h"
#include "rend/SamplerSet.h"
#include "rend/VertexArrayObject.h"

#include <string>

class LoadingScreen : public Object {
public:
    explicit LoadingScreen(const std::string& dataDirectory = "data/")
        : dataDirectory(dataDirectory) {}
    // Removes "loadingScreen" and "loading" from the registries.
    ~LoadingScreen() override;

    bool initiate();
    void render(Device* device, float fade, float progress);

    Ref<Program> program;
    Ref<SamplerSet> samplers;
    Ref<VertexBuffer> vertexBuffer;
    Ref<VertexArrayObject> vertexArray;

private:
    std::string dataDirectory;
};
