// Town: placements from scene items, the town and building models (a material per texture set of
// scene/TextureSets.h) and the skyline. Every lookup of a name goes through the registries; what
// is missing is logged by name, so a content set with a typo shows which entry it lacks.
#include "parts/Town.h"

#include "core/Log.h"
#include "core/Matrix.h"
#include "rend/Registries.h"
#include "rend/VertexArrayObject.h"

#include <algorithm>

namespace {

// Registry names of the town mesh, the skyline mesh and its program; the building meshes are named
// from their kind instead, as "building" plus k.
const char* const townMeshName = "scene";
const char* const skylineMeshName = "skyline";
const char* const skylineProgramName = "qlx/skyline";

// A channel the scene item lacks reads as 0, so an item with no rotation channels gets the
// identity rotation and one with no position channels sits at the origin.
float valueAtZero(const Ref<Envelope>& channel)
{
    return channel ? channel->evaluate(0.0f) : 0.0f;
}

// One vertex array per mesh and program; the array keeps the mesh (and so its buffers) alive.
Ref<VertexArrayObject> meshArray(Program* program, Mesh* mesh)
{
    Ref<VertexArrayObject> array = VertexArrayObjectBuilder::buildVertexArrayObject(
        program, mesh->vertexBuffer.get(), mesh->indexBuffer.get());
    array->owned = mesh;
    return array;
}

// Logs under the caller's name, so the log line shows which builder lacked the mesh; returns null
// on a miss.
Mesh* findMesh(const char* caller, const std::string& name)
{
    Mesh* mesh = meshRegistry().find(name);
    if (!mesh)
        Log::instance()->printf("%s: missing mesh %s", caller, name.c_str());
    return mesh;
}

void addTexture(MaterialBuilder& builder, const std::string& sampler, const std::string& texture)
{
    // The sampler set refuses an absent texture without a word; say which one it was.
    if (!textureRegistry().find(texture))
        Log::instance()->printf("Town: missing texture %s for sampler %s", texture.c_str(),
                                sampler.c_str());
    else
        builder.addTexture(sampler, texture);
}

// The diffuse, specular and bump names come from the set; the emissive slot is always "black" for
// town materials.
Ref<Material> setMaterial(Program* program, const std::string& set)
{
    return buildDetailMaterial(program, textureSet::diffuse(set), textureSet::specular(set),
                               textureSet::bump(set), "black");
}

// A material per sub-mesh with the mesh's array under it, and under that one SubModel per
// placement (or one untransformed SubModel without placements).
bool buildModel(const char* caller, const std::string& meshName, Program* program, Node* parent,
                const std::vector<Placement>* placements)
{
    Log* log = Log::instance();
    // The message names the program when it is missing, and otherwise the parent, so with both
    // missing only the program is reported.
    if (!program || !parent) {
        log->printf("%s: no %s for mesh %s", caller, program ? "parent" : "program",
                    meshName.c_str());
        return false;
    }
    Mesh* mesh = findMesh(caller, meshName);
    if (!mesh)
        return false;
    // One set name per sub-mesh, in bin order.
    const std::vector<std::string>& sets = townTextureSets(meshName);
    // A count mismatch is logged but not fatal: only the first min(sets, bins) sub-meshes get a
    // material, e.g. 5 bins and 4 sets build bins 0 to 3 and leave bin 4 undrawn, while surplus
    // sets are ignored.
    const size_t count = std::min(sets.size(), mesh->bins.size());
    if (sets.size() != mesh->bins.size())
        log->printf("%s: mesh %s has %d sub-meshes, its texture sets name %d", caller,
                    meshName.c_str(), static_cast<int>(mesh->bins.size()),
                    static_cast<int>(sets.size()));
    std::vector<Ref<Material>> materials;
    for (size_t k = 0; k < count; ++k)
        materials.push_back(setMaterial(program, sets[k]));
    // addMeshModels also stops at the smaller of materials and bins; with no sets at all it adds
    // nothing, yet buildModel still reports success.
    addMeshModels(*mesh, materials, parent, placements);
    return true;
}

// Depth first from node: the node, then each child's subtree.
void updateSubtree(Node* node, float time)
{
    // Recursive, so the stack depth equals the depth of the tree.
    node->update(time);
    for (Node* child = node->firstChild.get(); child; child = child->nextSibling.get())
        updateSubtree(child, time);
}

} // namespace

void placementMatrix(const SceneItem& item, float* out)
{
    // Rotation is Y·X·Z with every angle negated, then the translation overwrites elements 3, 7
    // and 11 of the row-major product; e.g. an unrotated item at (10, 0, -5) gives the identity
    // with out[3] = 10, out[7] = 0, out[11] = -5.
    float y[16], x[16], z[16], yx[16];
    mat4RotationY(-valueAtZero(item.channels[3]), y);
    mat4RotationX(-valueAtZero(item.channels[4]), x);
    mat4RotationZ(-valueAtZero(item.channels[5]), z);
    mat4Multiply(y, x, yx);
    mat4Multiply(yx, z, out);
    out[3] = valueAtZero(item.channels[0]);
    out[7] = valueAtZero(item.channels[1]);
    out[11] = valueAtZero(item.channels[2]);
}

std::vector<Placement> collectPlacements(const std::string& name,
                                         const std::vector<SceneItem>& sceneItems)
{
    std::vector<Placement> placements;
    for (const SceneItem& item : sceneItems) {
        // Items on any layer but 1 are skipped, and a source only has to contain name somewhere,
        // so placements follow item order, duplicates included.
        if (item.layer != 1 || item.source.find(name) == std::string::npos)
            continue;
        placements.emplace_back();
        placementMatrix(item, placements.back().matrix);
    }
    return placements;
}

Ref<Material> buildTexturedMaterial(Program* program, const std::vector<MaterialTexture>& textures,
                                    const float* detailParams, const float* uvwScale,
                                    const float* time)
{
    MaterialBuilder builder;
    // The builder's second flag is set only when detail parameters are given.
    builder.begin(true, detailParams != nullptr);
    builder.setProgram(program);
    for (const MaterialTexture& texture : textures)
        addTexture(builder, texture.first, texture.second);
    // Each optional uniform is added only when its pointer is non-null, so a material built
    // without time has no "time" parameter at all.
    if (detailParams)
        builder.addVector2("detailParams", detailParams);
    if (uvwScale)
        builder.addVector3("uvwScale", uvwScale);
    if (time)
        builder.addFloat("time", 1, time);
    return builder.finish();
}

Ref<Material> buildDetailMaterial(Program* program, const std::string& diffuse,
                                  const std::string& specular, const std::string& bump,
                                  const std::string& emissive, const float* detailParams,
                                  const float* uvwScale, const float* time)
{
    // The detail pair is fixed: every material from here samples "detail02" and its bump texture,
    // whatever the other four names are.
    return buildTexturedMaterial(program,
                                 {{"diffuse", diffuse},
                                  {"specular", specular},
                                  {"bump", bump},
                                  {"emissive", emissive},
                                  {"detail", "detail02"},
                                  {"detailbump", textureSet::bump("detail02")}},
                                 detailParams, uvwScale, time);
}

void addMeshModels(Mesh& mesh, const std::vector<Ref<Material>>& materials, Node* parent,
                   const std::vector<Placement>* placements)
{
    // Without materials nothing is added, not even the vertex array, which needs a program to be
    // built on.
    if (materials.empty())
        return;
    // One array for every sub-mesh, built on the first material's program and reused under every
    // other material.
    Ref<VertexArrayObject> array = meshArray(materials.front()->program.get(), &mesh);
    const size_t count = std::min(materials.size(), mesh.bins.size());
    for (size_t k = 0; k < count; ++k) {
        Material* material = materials[k].get();
        // The material is appended to parent and the model set as its first child, so the array is
        // bound inside the material's program, as the header's layout requires.
        addChild(parent, material, true);
        Ref<VAOModel> model = new VAOModel(array.get());
        setFirstChild(material, model.get());
        if (!placements) {
            addChild(model.get(), new SubModel(mesh.bins[k]), true);
            continue;
        }
        for (const Placement& placement : *placements) {
            // Each placement gets its own SubModel whose world position is the placement's
            // translation, the image of the origin; e.g. a placement translated by (10, 0, -5)
            // gives worldPosition (10, 0, -5).
            Ref<SubModel> copy = new SubModel(mesh.bins[k]);
            mat4Copy(placement.matrix, copy->transform.localMatrix);
            mat4Copy(placement.matrix, copy->transform.worldMatrix);
            const float origin[3] = {0, 0, 0};
            mat4TransformPoint(placement.matrix, origin, copy->transform.worldPosition);
            // Local and world matrices are both preset here and flagged as cached.
            copy->transform.flags = LocalCached | WorldCached;
            addChild(model.get(), copy.get(), true);
        }
    }
}

bool buildTown(Program* program, Node* parent)
{
    return buildModel("buildTown", townMeshName, program, parent, nullptr);
}

bool buildBuildings(int32_t k, const std::vector<Placement>& placements, Program* program,
                    Node* parent)
{
    // Kinds outside 1..4 fail before any lookup; an empty placement list succeeds without touching
    // the registries, so a scene with no items of a kind needs no mesh of that kind.
    if (k < 1 || k > 4) {
        Log::instance()->printf("buildBuildings: no building kind %d", k);
        return false;
    }
    if (placements.empty())
        return true;
    // k = 2, for instance, looks up mesh "building2" and its texture sets.
    return buildModel("buildBuildings", "building" + std::to_string(k), program, parent,
                      &placements);
}

Ref<Material> buildSkyline(Node* parent, const float* projCoeffs, const float* viewport)
{
    Program* program = programRegistry().find(skylineProgramName);
    if (!program) {
        Log::instance()->printf("buildSkyline: missing program %s", skylineProgramName);
        return nullptr;
    }
    Mesh* mesh = findMesh("buildSkyline", skylineMeshName);
    if (!mesh)
        return nullptr;
    // Only bins[0] is drawn, so a mesh without sub-meshes is refused here rather than building an
    // empty model.
    if (mesh->bins.empty()) {
        Log::instance()->printf("buildSkyline: mesh %s has no sub-mesh", skylineMeshName);
        return nullptr;
    }
    MaterialBuilder builder;
    builder.begin(true, true);
    builder.setProgram(program);
    // These two are kept as pointers read at every draw, so the caller's arrays must outlive the
    // material.
    builder.addFloat("projCoeffs", 5, projCoeffs);
    builder.addVector2("viewport", viewport);
    addTexture(builder, "skyline", "skyline");
    addTexture(builder, "depth", "backbuffer_depth");
    Ref<Material> material = builder.finish();
    material->transform.flags = Animated | UsePosition;

    // Unlike addMeshModels, the skyline's array is built on the skyline program itself.
    Ref<VAOModel> model = new VAOModel(meshArray(program, mesh).get());
    setFirstChild(material.get(), model.get());
    setFirstChild(model.get(), new SubModel(mesh->bins[0]));
    // Without a parent the material is returned detached, for the caller to place outside the
    // G-buffer tree.
    if (parent)
        addChild(parent, material.get(), true);
    return material;
}

void moveSkyline(Node* skyline, const float* position)
{
    // A null skyline, as buildSkyline returns on failure, is ignored.
    if (!skyline)
        return;
    for (int i = 0; i < 3; ++i)
        skyline->transform.position[i] = position[i];
    updateSubtree(skyline, 0.0f);
}
