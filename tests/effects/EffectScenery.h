// The effects' nodes as the scenes build them, shared by the tests that draw effects: a model
// node over an effect mesh, the G-buffer material of a tube (worms, clock tubes), and the
// forward material and model of a particle system drawn after the lights. Bindings the program
// does not take are reported by the material builder's log line, so tests see them.
#pragma once

#include "effects/ParticleMaterial.h"
#include "effects/ParticleSystem.h"
#include "scene/Material.h"
#include "rend/Mesh.h"
#include "rend/VertexArrayObject.h"
#include "scene/Model.h"

namespace effectscenery {

// A model node drawing the whole of an effect mesh (its first range) with the program.
inline Ref<Node> effectModel(Program* program, Mesh& mesh)
{
    Ref<VertexArrayObject> array = VertexArrayObjectBuilder::buildVertexArrayObject(
        program, mesh.vertexBuffer.get(), mesh.indexBuffer.get());
    Ref<VAOModel> model = new VAOModel(array.get());
    setFirstChild(model.get(), new SubModel(mesh.bins[0]));
    return Ref<Node>(model.get());
}

// A tube's G-buffer material: textures for "diffuse", "specular", "bump", "emissive", "detail"
// and "detailbump" in that order, "detailParams" bound live; the clock's tubes also bind "time"
// and "uvwScale". False in `bound` when any binding was refused.
inline Ref<Material> tubeMaterial(Program* program, const char* const textures[6],
                                  const float* detailParams, bool& bound,
                                  const float* time = nullptr, const float* uvwScale = nullptr)
{
    MaterialBuilder builder;
    builder.begin(true, true);
    builder.setProgram(program);
    const char* const samplers[6] = {"diffuse", "specular", "bump", "emissive", "detail",
                                     "detailbump"};
    bound = true;
    for (int i = 0; i < 6; ++i)
        bound = builder.addTexture(samplers[i], textures[i]) && bound;
    bound = builder.addVector2("detailParams", detailParams) && bound;
    if (time)
        bound = builder.addFloat("time", 1, time) && bound;
    if (uvwScale)
        bound = builder.addVector3("uvwScale", uvwScale) && bound;
    return builder.finish();
}

// A forward material (particles, rain): the time, the scene's depth and its coefficients, the
// glow sprite; under it the system's points. Left enabled: the caller hides it from the
// G-buffer pass.
inline Ref<Material> particleNode(Program* program, ParticleSystem& system, const float* time,
                                  const float* projCoeffs, const float* viewport, bool& bound,
                                  const std::vector<ParticleTexture>& extraTextures = {})
{
    return buildParticleMaterial(program, system, time, projCoeffs, viewport, &bound,
                                 extraTextures);
}

} // namespace effectscenery
