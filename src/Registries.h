// The process-wide registries of shared content: textures (every kind, render buffers
// included), framebuffers, programs, and (with the mesh loader) meshes. Filled from the demo
// description and by code; emptied when the demo terminates.
#pragma once

#include "Registry.h"
#include "rend/Framebuffer.h"
#include "rend/Program.h"
#include "rend/Texture.h"

using TextureRegistry = Registry<Texture, true>;
using FramebufferRegistry = Registry<Framebuffer>;
using ProgramRegistry = Registry<Program>;

TextureRegistry& textureRegistry();
FramebufferRegistry& framebufferRegistry();
ProgramRegistry& programRegistry();

// Drops every reference the registries hold.
void clearRegistries();
