// buildParticleMaterial: material, vertex array and points drawable of a particle system.
#include "effects/ParticleMaterial.h"

#include "rend/VertexArrayObject.h"
#include "scene/Model.h"

// Every vertex array is built before any material exists, so a failure at any system returns null
// with no partial material.
Ref<Material> buildParticleMaterial(Program* program, const std::vector<ParticleSystem*>& systems,
                                    const float* time, const float* projCoeffs,
                                    const float* viewport, bool* allBound,
                                    const std::vector<ParticleTexture>& extraTextures)
{
    if (!program || systems.empty())
        return nullptr;
    std::vector<Ref<VertexArrayObject>> arrays;
    for (ParticleSystem* system : systems) {
        // One null system or one system without a buffer aborts the whole build, not just that
        // system.
        if (!system || !system->buffer)
            return nullptr;
        arrays.push_back(VertexArrayObjectBuilder::buildVertexArrayObject(
            program, system->buffer.get(), nullptr));
        if (!arrays.back())
            return nullptr;
        arrays.back()->owned = system;
    }
    MaterialBuilder builder;
    builder.begin(true, true);
    builder.setProgram(program);
    // Same ordering as the texture loop: each add runs even after an earlier one returned false.
    bool bound = builder.addFloat("time", 1, time);
    bound = builder.addFloat("projCoeffs", 5, projCoeffs) && bound;
    bound = builder.addVector2("viewport", viewport) && bound;
    bound = builder.addTexture("particle", "pointlight") && bound;
    bound = builder.addTexture("depth", "backbuffer_depth") && bound;
    for (const ParticleTexture& texture : extraTextures)
        bound = builder.addTexture(texture.first, texture.second) && bound;
    if (allBound)
        *allBound = bound;
    Ref<Material> material = builder.finish();

    // arrays[i] belongs to systems[i] because both were filled in the same order; each system
    // becomes a VAOModel under the material with one ArrayModel under it.
    for (size_t i = 0; i < systems.size(); ++i) {
        const ParticleSystem& system = *systems[i];
        Ref<VAOModel> model = new VAOModel(arrays[i].get());
        addChild(material.get(), model.get(), true);
        DrawRange range;
        // The six range slots map in order; for n records from allocateRecords this gives first
        // index 0, index count n, vertices 0 to n − 1 and points.
        range.firstIndex = system.range[0];
        range.reserved = system.range[1];
        range.indexCount = system.range[2];
        range.lowestVertex = system.range[3];
        range.highestVertex = system.range[4];
        range.primitive = system.range[5];
        addChild(model.get(), new ArrayModel(range), true);
    }
    return material;
}
