// buildParticleMaterial: material, vertex array and points drawable of a particle system.
#include "effects/ParticleMaterial.h"

#include "rend/VertexArrayObject.h"
#include "scene/Model.h"

Ref<Material> buildParticleMaterial(Program* program, ParticleSystem& system, const float* time,
                                    const float* projCoeffs, const float* viewport,
                                    bool* allBound)
{
    if (!program || !system.buffer)
        return nullptr;
    Ref<VertexArrayObject> array =
        VertexArrayObjectBuilder::buildVertexArrayObject(program, system.buffer.get(), nullptr);
    if (!array)
        return nullptr;
    array->owned = &system;
    MaterialBuilder builder;
    builder.begin(true, true);
    builder.setProgram(program);
    bool bound = builder.addFloat("time", 1, time);
    bound = builder.addFloat("projCoeffs", 5, projCoeffs) && bound;
    bound = builder.addVector2("viewport", viewport) && bound;
    bound = builder.addTexture("particle", "pointlight") && bound;
    bound = builder.addTexture("depth", "backbuffer_depth") && bound;
    if (allBound)
        *allBound = bound;
    Ref<Material> material = builder.finish();

    Ref<VAOModel> model = new VAOModel(array.get());
    addChild(material.get(), model.get(), true);
    DrawRange range;
    range.firstIndex = system.range[0];
    range.reserved = system.range[1];
    range.indexCount = system.range[2];
    range.lowestVertex = system.range[3];
    range.highestVertex = system.range[4];
    range.primitive = system.range[5];
    addChild(model.get(), new ArrayModel(range), true);
    return material;
}
