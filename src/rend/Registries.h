// The process-wide registries of shared content: textures (every kind, render buffers
// included), framebuffers, programs and meshes. Filled from the demo description and by code;
// emptied when the demo terminates.
#pragma once

#include "core/Registry.h"
#include "rend/Framebuffer.h"
#include "rend/Mesh.h"
#include "rend/Program.h"
#include "rend/Texture.h"

using TextureRegistry = Registry<Texture, true>;
using FramebufferRegistry = Registry<Framebuffer>;
using ProgramRegistry = Registry<Program>;
using MeshRegistry = Registry<Mesh, true>;

TextureRegistry& textureRegistry();
FramebufferRegistry& framebufferRegistry();
ProgramRegistry& programRegistry();
MeshRegistry& meshRegistry();

// Drops every reference the registries hold.
void clearRegistries();
