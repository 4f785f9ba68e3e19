// Registries: the process-wide instances.
#include "rend/Registries.h"

// Each accessor returns one function-local static registry, built on its first call, so every
// caller gets the same instance; clearRegistries empties all four through those accessors.
TextureRegistry& textureRegistry()
{
    static TextureRegistry registry;
    return registry;
}

FramebufferRegistry& framebufferRegistry()
{
    static FramebufferRegistry registry;
    return registry;
}

ProgramRegistry& programRegistry()
{
    static ProgramRegistry registry;
    return registry;
}

MeshRegistry& meshRegistry()
{
    static MeshRegistry registry;
    return registry;
}

void clearRegistries()
{
    textureRegistry().clear();
    framebufferRegistry().clear();
    programRegistry().clear();
    meshRegistry().clear();
}
