// halcyon-preview: frames of a part's scene as its scene file and cache lay it out, for
// reviewing shots before the part draws them: the built data/ read back through the engine's
// scene loader, cameras, envelopes, cache preamble and mesh loader; the town, the placed
// buildings and every prop the file places ("<mesh>.lwo" items naming a generated mesh) drawn
// forward with their diffuse textures under the scene's point, spot and directional lights (the
// deferred lights' falloff), the skyline behind, worms (nulls named "Worm..") as green lines
// eight beats long, the clock's tubes (nulls named "..xtrude..") as cyan lines grown to the
// beat, metaballs (nulls named "MetaBall..") as the copper surface of their field,
// built round "CubeGrid" as the part builds it and marched in the grid's box. A prop whose items
// hang on others (the robot's parts on their joints) draws each item's own layer through its
// parents at the beat, and its emitters (nulls named "..Emitter..") as magenta lines of their
// last three beats. Exposure, camera choice and cuts come from the part's cache.
// Usage: halcyon-preview <scene name> <data dir> <out dir> <beat> [<beat>...]   (needs a
// display); the names are the scene table's (halcyon-content writes them), e.g. "intro". A beat
// written "<beat>:<degrees>" looks instead at the first jointed prop's root from 9 m away, from
// that heading round it ("<beat>:<degrees>:<metres>" for another distance).
#include "ImageWriter.h"
#include "ReviewGL.h"
#include "SceneAuthoring.h"
#include "TownMeshes.h"
#include "core/Matrix.h"
#include "core/Stream.h"
#include "post/CachePreamble.h"
#include "rend/RAWMeshLoader.h"
#include "scene/Camera.h"
#include "scene/Envelope.h"
#include "scene/TextureSets.h"
#include "scene/lwsc/LightwaveSceneLoader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace tools;

namespace {

const int width = 960, height = 540;
const int maxLights = 64;

const char* vertexSource = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texcoord;
uniform mat4 model, viewProjection;
out vec3 worldPosition, worldNormal;
out vec2 uv;
void main() {
    worldPosition = (model * vec4(position, 1.0)).xyz;
    worldNormal = mat3(model) * normal;
    uv = texcoord;
    gl_Position = viewProjection * vec4(worldPosition, 1.0);
})";

const char* fragmentSource = R"(#version 330 core
in vec3 worldPosition, worldNormal;
in vec2 uv;
uniform sampler2D diffuse;
uniform int lightCount;
uniform vec4 lightPosition[64];  // xyz, w: 0 directional, 1 point, 2 spot
uniform vec4 lightColour[64];    // rgb · intensity, range
uniform vec4 lightAxis[64];      // direction the light shines, cos of the cone
uniform float exposure;
uniform int unlit;
uniform vec3 flatColour;
uniform int fieldMode; // 1: the fragment is a back face of the field's box; march to the surface
uniform sampler3D field;
uniform vec3 eye, fieldCentre;
uniform float fieldHalf;
uniform mat4 viewProjection;
out vec4 colour;
float fieldAt(vec3 p) {
    return texture(field, (((p - fieldCentre) / (2.0 * fieldHalf) + 0.5) * 56.0 + 0.5) / 57.0).r;
}
// The first point along the view ray inside the box where the field reaches 1.
bool march(vec3 d, inout vec3 p, out vec3 n) {
    vec3 t0 = (fieldCentre - fieldHalf - eye) / d, t1 = (fieldCentre + fieldHalf - eye) / d;
    vec3 entry = min(t0, t1);
    float t = max(max(max(entry.x, entry.y), entry.z), 0.0), last = t;
    float end = length(worldPosition - eye);
    for (; t < end; t += 0.1) {
        if (fieldAt(eye + d * t) >= 1.0) {
            float a = last, b = t;
            for (int k = 0; k < 6; ++k) {
                float m = 0.5 * (a + b);
                if (fieldAt(eye + d * m) >= 1.0) b = m; else a = m;
            }
            p = eye + d * b;
            vec2 e = vec2(0.08, 0.0);
            n = -vec3(fieldAt(p + e.xyy) - fieldAt(p - e.xyy),
                      fieldAt(p + e.yxy) - fieldAt(p - e.yxy),
                      fieldAt(p + e.yyx) - fieldAt(p - e.yyx));
            return true;
        }
        last = t;
    }
    return false;
}
void main() {
    vec3 p = worldPosition, n = normalize(worldNormal);
    gl_FragDepth = gl_FragCoord.z;
    if (fieldMode == 1) {
        if (!march(normalize(worldPosition - eye), p, n))
            discard;
        n = normalize(n);
        vec4 clip = viewProjection * vec4(p, 1.0);
        gl_FragDepth = clip.z / clip.w * 0.5 + 0.5;
    }
    vec3 albedo = flatColour.r >= 0.0 ? flatColour : pow(texture(diffuse, uv).rgb, vec3(2.2));
    vec3 c = albedo;
    if (unlit == 0) {
        vec3 sum = vec3(0.05);
        for (int i = 0; i < lightCount; ++i) {
            vec3 L;
            float a = 1.0;
            if (lightPosition[i].w == 0.0) {
                L = -lightAxis[i].xyz;
            } else {
                vec3 d = lightPosition[i].xyz - p;
                float dist = length(d);
                L = d / max(dist, 1e-4);
                float ratio = dist / lightColour[i].w;
                float w = clamp(1.0 - ratio * ratio * ratio * ratio, 0.0, 1.0);
                a = w * w / (dist * dist + 1.0);
                if (lightPosition[i].w == 2.0)
                    a *= smoothstep(lightAxis[i].w, lightAxis[i].w + 0.08,
                                    dot(-L, lightAxis[i].xyz));
            }
            sum += lightColour[i].rgb * a * max(dot(n, L), 0.0);
            if (fieldMode == 1) // the metal's highlight
                sum += lightColour[i].rgb * a * 3.0
                    * pow(max(dot(n, normalize(L + normalize(eye - p))), 0.0), 60.0);
        }
        c = albedo * sum;
        if (fieldMode == 1) // a copper rim, so the silhouette reads in the dark
            c += albedo * 0.25 * pow(1.0 - abs(dot(n, normalize(eye - p))), 3.0);
    }
    c *= exposure;
    vec3 over = max(c - 0.8, vec3(0.0));
    c = min(c, vec3(0.8)) + 0.2 * (1.0 - exp(-over / 0.2));
    colour = vec4(pow(c, vec3(1.0 / 2.2)), 1.0);
})";

struct Model {
    GLuint array = 0;
    int indexSize = 2;
    std::vector<DrawRange> ranges;
    std::vector<GLuint> textures;
    std::vector<std::vector<float>> placements; // row-major matrices
};

// The mesh with the texture sets of the mesh table.
bool loadModel(const std::string& dataDir, const std::string& name, Model& model)
{
    const MeshAsset* asset = findMeshAsset(name);
    if (!asset) {
        std::fprintf(stderr, "no mesh %s in the mesh table\n", name.c_str());
        return false;
    }
    RAWMeshLoader loader;
    const Ref<SoftwareMesh> mesh = loader.loadSoftware(dataDir + "/models/" + name + ".rmzh");
    if (!mesh) {
        std::fprintf(stderr, "no mesh %s\n", name.c_str());
        return false;
    }
    std::vector<float> vertices;
    for (const SoftwareVertex& v : mesh->vertices) {
        vertices.insert(vertices.end(), v.position, v.position + 3);
        vertices.insert(vertices.end(), v.normal, v.normal + 3);
        vertices.insert(vertices.end(), v.texcoord, v.texcoord + 2);
    }
    std::vector<uint32_t> indices;
    for (const SoftwareTriangle& t : mesh->triangles)
        indices.insert(indices.end(), t.indices, t.indices + 3);
    glGenVertexArrays(1, &model.array);
    glBindVertexArray(model.array);
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * 4), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(),
                 GL_STATIC_DRAW);
    const int sizes[3] = {3, 3, 2}, offsets[3] = {0, 3, 6};
    for (int a = 0; a < 3; ++a) {
        glEnableVertexAttribArray(GLuint(a));
        glVertexAttribPointer(GLuint(a), sizes[a], GL_FLOAT, GL_FALSE, 32,
                              reinterpret_cast<void*>(intptr_t(offsets[a] * 4)));
    }
    model.indexSize = 4;
    model.ranges = mesh->bins;
    for (const std::string& set : asset->textureSets)
        model.textures.push_back(loadDiffuse(dataDir, set));
    return true;
}

float valueAt(const Ref<Envelope>& envelope, float time, float fallback = 0)
{
    return envelope ? envelope->evaluate(time) : fallback;
}

// An item's world matrix at a time, from its channels (the placement rule of the town).
std::vector<float> itemMatrix(const LightwaveSceneLoader& loader, const SceneItem& item, float t)
{
    Ref<Group> node = new Group();
    loader.applyItem(node.get(), item, true);
    node->update(t);
    return std::vector<float>(node->transform.worldMatrix, node->transform.worldMatrix + 16);
}

// An item's world matrix at a time through its parents' (the robot's parts on their joints).
std::vector<float> chainedMatrix(const LightwaveSceneLoader& loader, const SceneItem& item, float t)
{
    std::vector<float> m = itemMatrix(loader, item, t);
    for (const SceneItem* p = item.parentItem; p; p = p->parentItem) {
        const std::vector<float> parent = itemMatrix(loader, *p, t);
        mat4Multiply(parent.data(), m.data(), m.data());
    }
    return m;
}

// A vertex array over a new buffer holding the data, bound, attribute 0 the first three floats
// of each vertex of `stride` bytes.
GLuint positionArray(const std::vector<float>& data, GLsizei stride, GLenum usage,
                     GLuint& buffer)
{
    GLuint array;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * 4), data.data(), usage);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    return array;
}

// The metaballs' field as the part builds it: 57 points a side over the 16 m cube round
// "CubeGrid", decayed each frame by the cache's envelope and summed over the balls, each ball's
// size pulsing round its x scale. A frame's field holds the frames before it, so the last three
// beats are replayed at the demo's step (60 frames a second at 125 beats a minute) first.
struct MetaField {
    static constexpr int points = 57;
    static constexpr float half = 8;
    const SceneItem* grid = nullptr;
    std::vector<const SceneItem*> balls;
    float strength = 0, radius = 0;
    Ref<Envelope> decay = new Envelope();
    std::vector<float> values;

    // The balls and grid of the scene file and the part's blocks after the cache's preamble
    // (texture scale, ball strength and radius, decay); false when there is no field to draw.
    bool read(const std::vector<SceneItem>& items, InputStream& cache)
    {
        for (const SceneItem& item : items) {
            if (item.name.find("MetaBall") != std::string::npos)
                balls.push_back(&item);
            else if (!grid && item.name.find("CubeGrid") != std::string::npos)
                grid = &item;
        }
        float uvwScale[3];
        return grid && !balls.empty() && cache.readFloat(uvwScale[0])
            && cache.readFloat(uvwScale[1]) && cache.readFloat(uvwScale[2])
            && cache.readFloat(strength) && cache.readFloat(radius) && decay->read(cache);
    }
    static std::array<float, 3> position(const SceneItem& item, float beat)
    {
        return {item.channels[0]->evaluate(beat), item.channels[1]->evaluate(beat),
                item.channels[2]->evaluate(beat)};
    }
    void step(float beat)
    {
        const float keep = decay->evaluate(beat), cell = 2 * half / (points - 1);
        for (float& v : values)
            v *= keep;
        const std::array<float, 3> centre = position(*grid, beat);
        for (size_t i = 0; i < balls.size(); ++i) {
            const float scale = balls[i]->channels[6]->evaluate(beat);
            if (!(scale > 0))
                continue;
            std::array<float, 3> at = position(*balls[i], beat);
            for (int a = 0; a < 3; ++a)
                at[size_t(a)] -= centre[size_t(a)];
            const float u = std::sin(float(i) / 9);
            const float v = std::sin(beat * ((u * 0.5f + 0.5f) * 2 + 1) + at[1]) * 0.2f + scale;
            const float s = strength * v, r = radius * v;
            if (!(r > 0))
                continue;
            int lo[3], hi[3];
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::max(0, int(std::ceil((at[size_t(a)] - r + half) / cell)));
                hi[a] = std::min(points - 1, int(std::floor((at[size_t(a)] + r + half) / cell)));
            }
            for (int z = lo[2]; z <= hi[2]; ++z)
                for (int y = lo[1]; y <= hi[1]; ++y)
                    for (int x = lo[0]; x <= hi[0]; ++x) {
                        const float dx = float(x) * cell - half - at[0];
                        const float dy = float(y) * cell - half - at[1];
                        const float dz = float(z) * cell - half - at[2];
                        const float d2 = dx * dx + dy * dy + dz * dz, d = std::sqrt(d2);
                        if (d >= r)
                            continue;
                        values[(size_t(z) * points + size_t(y)) * points + size_t(x)]
                            += d < r / 3 ? (1 - 3 * d2 / (r * r)) * s
                                         : 1.5f * s * (1 - d / r) * (1 - d / r);
                    }
        }
    }
    void build(float beat)
    {
        values.assign(size_t(points) * points * points, 0.0f);
        const float frame = 125.0f / 3600.0f, first = grid->channels[0]->getFirstKey()->time;
        for (int k = 90; k >= 0; --k)
            if (beat - frame * float(k) >= first)
                step(beat - frame * float(k));
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <scene name> <data dir> <out dir> <beat> [<beat>...]\n",
                     argv[0]);
        return 2;
    }
    const std::string name = argv[1], dataDir = argv[2], outDir = argv[3];
    if (!findSceneAsset(name)) {
        std::fprintf(stderr, "no scene %s in the scene table\n", name.c_str());
        return 2;
    }
    LightwaveSceneLoader loader(sceneTimeScale);
    if (!loader.open(sceneFilePath(dataDir, name))) {
        std::fprintf(stderr, "cannot read the scene file of %s\n", name.c_str());
        return 1;
    }
    InputStream cache;
    CachePreamble preamble;
    if (!cache.open(cacheFilePath(dataDir, name)) || !preamble.read(cache)) {
        std::fprintf(stderr, "cannot read the cache of %s\n", name.c_str());
        return 1;
    }
    const Ref<Envelope> cameraSelect = preamble.cameraSelect, exposure = preamble.exposure;

    ReviewContext review;
    if (!review.open("preview"))
        return 1;
    const GLuint program = reviewProgram(vertexSource, fragmentSource);
    offscreenTarget(width, height);
    // Samplers of different kinds may not share a unit, even when one of them goes unused.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "field"), 1);

    // The town, the buildings where the file places them, the props, then the skyline.
    const std::vector<SceneItem>& items = loader.getItems();
    MetaField metaballs;
    const bool hasField = metaballs.read(items, cache);
    GLuint fieldTexture = 0, fieldBox = 0;
    if (hasField) {
        glActiveTexture(GL_TEXTURE1);
        glGenTextures(1, &fieldTexture);
        glBindTexture(GL_TEXTURE_3D, fieldTexture);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
            glTexParameteri(GL_TEXTURE_3D, wrap, GL_CLAMP_TO_EDGE);
        glActiveTexture(GL_TEXTURE0);
        // The grid's box, the unit cube's 36 corners scaled at draw time.
        std::vector<float> corners;
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-1.0f, 1.0f})
                for (const auto& q : {std::array<float, 2>{-1, -1}, {1, -1}, {1, 1},
                                      {-1, -1}, {1, 1}, {-1, 1}}) {
                    float c[3];
                    c[axis] = side;
                    c[(axis + 1) % 3] = q[0];
                    c[(axis + 2) % 3] = q[1];
                    corners.insert(corners.end(), c, c + 3);
                }
        GLuint buffer;
        fieldBox = positionArray(corners, 12, GL_STATIC_DRAW, buffer);
    }
    std::vector<Model> models(5);
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool ok = loadModel(dataDir, "scene", models[0]);
    models[0].placements.push_back(identity);
    for (int k = 1; k <= 4; ++k) {
        const std::string kind = std::to_string(k);
        ok = ok && loadModel(dataDir, "building" + kind, models[size_t(k)]);
        for (const SceneItem& item : items)
            if (item.layer == 1 && item.source.find("Building" + kind) != std::string::npos)
                models[size_t(k)].placements.push_back(itemMatrix(loader, item, 0));
    }
    // Props: object layers named after a generated mesh ("screens.lwo"), one model per mesh
    // with a placement per item.
    const std::string extension = ".lwo";
    std::vector<std::string> propNames;
    // Items of a jointed prop: (model, item), each drawing its own layer at the beat.
    std::vector<std::pair<size_t, const SceneItem*>> jointed;
    const SceneItem* jointedRoot = nullptr;
    for (const SceneItem& item : items) {
        if (item.itemKind != ItemObjectLayer || item.name.size() <= extension.size()
            || item.name.compare(item.name.size() - extension.size(), extension.size(), extension)
                != 0)
            continue;
        const std::string mesh = item.name.substr(0, item.name.size() - extension.size());
        if (!findMeshAsset(mesh) || mesh == "skyline" || !townTextureSets(mesh).empty())
            continue;
        if (item.parentItem || item.firstChildItem) {
            auto known = std::find(propNames.begin(), propNames.end(), mesh);
            if (known == propNames.end()) {
                propNames.push_back(mesh);
                models.emplace_back();
                ok = ok && loadModel(dataDir, mesh, models.back());
                known = propNames.end() - 1;
            }
            jointed.emplace_back(5 + size_t(known - propNames.begin()), &item);
            if (!jointedRoot)
                for (jointedRoot = &item; jointedRoot->parentItem;)
                    jointedRoot = jointedRoot->parentItem;
            continue;
        }
        // One item draws every layer of its mesh: the other layers' items add nothing.
        if (item.layer > 1)
            continue;
        const auto known = std::find(propNames.begin(), propNames.end(), mesh);
        if (known == propNames.end()) {
            propNames.push_back(mesh);
            models.emplace_back();
            ok = ok && loadModel(dataDir, mesh, models.back());
            models.back().placements.push_back(itemMatrix(loader, item, 0));
        } else {
            models[5 + size_t(known - propNames.begin())].placements.push_back(
                itemMatrix(loader, item, 0));
        }
    }
    const size_t litModels = models.size();
    models.emplace_back();
    ok = ok && loadModel(dataDir, "skyline", models.back());
    Model& skyline = models.back();
    if (!ok)
        return 1;

    Ref<Group> anchor = new Group();
    std::vector<Ref<Camera>> cameras;
    loader.createCameras(anchor.get(), cameras, sceneCameraFieldOfView, sceneCameraNear,
                         sceneCameraFar);
    std::printf("[preview] %s: %zu cameras, %zu items, %zu props\n", name.c_str(), cameras.size(),
                items.size(), propNames.size());

    int failures = 0;
    for (int a = 4; a < argc; ++a) {
        const float beat = float(std::atof(argv[a]));
        int index = std::max(
            0, std::min(int(cameras.size()) - 1, int(std::floor(cameraSelect->evaluate(beat)))));
        Ref<Camera> orbit;
        const char* around = std::strchr(argv[a], ':');
        if (around && jointedRoot) {
            // Round the jointed prop's root: heading in degrees, distance, a little above it.
            const float heading = float(std::atof(around + 1)) * 3.14159265f / 180;
            const char* far = std::strchr(around + 1, ':');
            const float distance = far ? float(std::atof(far + 1)) : 9.0f;
            const std::vector<float> m = chainedMatrix(loader, *jointedRoot, beat);
            const float target[3] = {m[3], m[7], m[11]};
            const float eye[3] = {target[0] + distance * std::sin(heading), target[1] + 1.2f,
                                  target[2] + distance * std::cos(heading)};
            orbit = new Camera(sceneCameraFieldOfView, sceneCameraNear, sceneCameraFar);
            orbit->transform.flags = UsePosition | UseRotation;
            std::copy(eye, eye + 3, orbit->transform.position);
            const float dx = target[0] - eye[0], dy = target[1] - eye[1], dz = target[2] - eye[2];
            orbit->transform.rotation[0] = 3.14159265f - std::atan2(dx, dz);
            orbit->transform.rotation[1] = -std::atan2(dy, std::sqrt(dx * dx + dz * dz));
            index = -1;
        }
        Camera& camera = orbit ? *orbit : *cameras[size_t(index)];
        camera.setAspect(float(width) / height);
        camera.update(beat);
        float viewProjection[16];
        mat4Multiply(camera.projection, camera.view, viewProjection);

        // Lights at this beat.
        std::vector<float> positions, colours, axes;
        for (const SceneItem& item : items) {
            if (item.itemKind != ItemLight || int(positions.size()) / 4 >= maxLights)
                continue;
            const std::vector<float> m = itemMatrix(loader, item, beat);
            const float intensity = valueAt(item.intensityEnvelope, beat, item.lightIntensity);
            const float kind = item.lightType == 0 ? 0.0f : (item.lightType == 2 ? 2.0f : 1.0f);
            positions.insert(positions.end(), {m[3], m[7], m[11], kind});
            colours.insert(colours.end(), {item.lightColor[0] * intensity,
                                           item.lightColor[1] * intensity,
                                           item.lightColor[2] * intensity, item.lightRange});
            // The light shines along its z axis (third column).
            const float length = std::sqrt(m[2] * m[2] + m[6] * m[6] + m[10] * m[10]);
            axes.insert(axes.end(), {m[2] / length, m[6] / length, m[10] / length,
                                     std::cos(item.coneAngle)});
        }
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "lightCount"), GLint(positions.size() / 4));
        const GLsizei lightCount = GLsizei(positions.size() / 4);
        glUniform4fv(glGetUniformLocation(program, "lightPosition"), lightCount, positions.data());
        glUniform4fv(glGetUniformLocation(program, "lightColour"), lightCount, colours.data());
        glUniform4fv(glGetUniformLocation(program, "lightAxis"), lightCount, axes.data());
        glUniform1f(glGetUniformLocation(program, "exposure"), exposure->evaluate(beat));
        glUniformMatrix4fv(glGetUniformLocation(program, "viewProjection"), 1, GL_TRUE,
                           viewProjection);
        const GLint modelLocation = glGetUniformLocation(program, "model");
        const GLint unlit = glGetUniformLocation(program, "unlit");
        const GLint flat = glGetUniformLocation(program, "flatColour");

        glClearColor(0.02f, 0.02f, 0.05f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        auto draw = [&](const Model& model) {
            glBindVertexArray(model.array);
            for (const std::vector<float>& placement : model.placements) {
                glUniformMatrix4fv(modelLocation, 1, GL_TRUE, placement.data());
                for (size_t r = 0; r < model.ranges.size(); ++r) {
                    glBindTexture(GL_TEXTURE_2D, r < model.textures.size() ? model.textures[r] : 0);
                    const intptr_t offset = intptr_t(model.ranges[r].firstIndex) * 4;
                    glDrawElements(GL_TRIANGLES, model.ranges[r].indexCount, GL_UNSIGNED_INT,
                                   reinterpret_cast<void*>(offset));
                }
            }
        };
        // The skyline round the camera, unlit, behind everything.
        const float eye[3] = {camera.transform.worldPosition[0], camera.transform.worldPosition[1],
                              camera.transform.worldPosition[2]};
        skyline.placements = {{1, 0, 0, eye[0], 0, 1, 0, eye[1], 0, 0, 1, eye[2], 0, 0, 0, 1}};
        glUniform1i(unlit, 1);
        glUniform3f(flat, -1, 0, 0);
        glDepthMask(GL_FALSE);
        draw(skyline);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glUniform1i(unlit, 0);
        for (size_t m = 0; m < litModels; ++m)
            draw(models[m]);
        for (const auto& [m, item] : jointed) {
            const Model& model = models[m];
            const size_t range = size_t(std::max(item->layer, 1) - 1);
            if (range >= model.ranges.size())
                continue;
            glBindVertexArray(model.array);
            glUniformMatrix4fv(modelLocation, 1, GL_TRUE, chainedMatrix(loader, *item, beat).data());
            glBindTexture(GL_TEXTURE_2D, range < model.textures.size() ? model.textures[range] : 0);
            glDrawElements(GL_TRIANGLES, model.ranges[range].indexCount, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(intptr_t(model.ranges[range].firstIndex) * 4));
        }

        // Metaballs: the field's box, each back face marching forward to the surface and writing
        // its depth, so the town in front hides it and it hides the town behind.
        if (hasField) {
            metaballs.build(beat);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_3D, fieldTexture);
            glTexImage3D(GL_TEXTURE_3D, 0, GL_R32F, MetaField::points, MetaField::points,
                         MetaField::points, 0, GL_RED, GL_FLOAT, metaballs.values.data());
            glActiveTexture(GL_TEXTURE0);
            const std::array<float, 3> c = MetaField::position(*metaballs.grid, beat);
            const float h = MetaField::half;
            const float box[16] = {h, 0, 0, c[0], 0, h, 0, c[1], 0, 0, h, c[2], 0, 0, 0, 1};
            glUniformMatrix4fv(modelLocation, 1, GL_TRUE, box);
            glUniform1i(glGetUniformLocation(program, "fieldMode"), 1);
            glUniform3fv(glGetUniformLocation(program, "eye"), 1, eye);
            glUniform3fv(glGetUniformLocation(program, "fieldCentre"), 1, c.data());
            glUniform1f(glGetUniformLocation(program, "fieldHalf"), h);
            glUniform3f(flat, 0.75f, 0.36f, 0.16f);
            // Front faces march nothing (the ray ends where it enters): no culling needed.
            glBindVertexArray(fieldBox);
            glDrawArrays(GL_TRIANGLES, 0, 36);
            glUniform1i(glGetUniformLocation(program, "fieldMode"), 0);
            glUniform3f(flat, -1, 0, 0);
        }

        // Worms: their last eight beats of path, in green; the clock's tubes ("..xtrude"), grown
        // from their first key to now, in cyan, carried by their parent's matrix at the beat.
        // Drawn unlit, while the path lasts.
        for (const char* kind : {"Worm", "xtrude"}) {
            const bool tube = kind[0] == 'x';
            std::vector<float> lines;
            for (const SceneItem& item : items) {
                if (item.name.find(kind) == std::string::npos || !item.channels[0])
                    continue;
                const Envelope& x = *item.channels[0];
                const float start = x.getFirstKey()->time, end = x.getLastKey()->time;
                if (beat < start || (!tube && beat > end))
                    continue;
                const std::vector<float> m
                    = item.parentItem ? itemMatrix(loader, *item.parentItem, beat) : identity;
                const float to = std::min(beat, end);
                for (float t = tube ? start : std::max(start, beat - 8); t + 0.02f <= to;
                     t += 0.02f)
                    for (float s : {t, t + 0.02f}) {
                        const float p[3] = {item.channels[0]->evaluate(s),
                                            item.channels[1]->evaluate(s),
                                            item.channels[2]->evaluate(s)};
                        float w[3];
                        for (int r = 0; r < 3; ++r)
                            w[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2]
                                + m[4 * r + 3];
                        lines.insert(lines.end(), {w[0], w[1], w[2], 0, 1, 0, 0, 0});
                    }
            }
            if (lines.empty())
                continue;
            GLuint buffer;
            const GLuint array = positionArray(lines, 32, GL_STREAM_DRAW, buffer);
            glUniformMatrix4fv(modelLocation, 1, GL_TRUE, identity.data());
            glUniform1i(unlit, 1);
            if (tube)
                glUniform3f(flat, 0.3f, 1.4f, 1.8f);
            else
                glUniform3f(flat, 0.4f, 1.6f, 0.5f);
            glDrawArrays(GL_LINES, 0, GLsizei(lines.size() / 8));
            glUniform3f(flat, -1, 0, 0);
            glDeleteBuffers(1, &buffer);
            glDeleteVertexArrays(1, &array);
        }
        // Emitters: where they went over the last three beats, in magenta, through their parents.
        std::vector<float> trails;
        for (const SceneItem& item : items) {
            if (item.itemKind != ItemNullObject || item.name.find("Emitter") == std::string::npos)
                continue;
            for (float t = beat - 3; t + 0.05f <= beat; t += 0.05f)
                for (float at : {t, t + 0.05f}) {
                    const std::vector<float> m = chainedMatrix(loader, item, at);
                    trails.insert(trails.end(), {m[3], m[7], m[11], 0, 1, 0, 0, 0});
                }
        }
        if (!trails.empty()) {
            GLuint buffer;
            const GLuint array = positionArray(trails, 32, GL_STREAM_DRAW, buffer);
            glUniformMatrix4fv(modelLocation, 1, GL_TRUE, identity.data());
            glUniform1i(unlit, 1);
            glUniform3f(flat, 1.8f, 0.5f, 1.6f);
            glDrawArrays(GL_LINES, 0, GLsizei(trails.size() / 8));
            glUniform3f(flat, -1, 0, 0);
            glDeleteBuffers(1, &buffer);
            glDeleteVertexArrays(1, &array);
        }
        glDisable(GL_DEPTH_TEST);

        std::vector<uint8_t> pixels(size_t(width) * height * 3), rows(pixels.size());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        for (int y = 0; y < height; ++y)
            std::memcpy(&rows[size_t(y) * width * 3], &pixels[size_t(height - 1 - y) * width * 3],
                        size_t(width) * 3);
        char name[96];
        std::snprintf(name, sizeof name, "/beat-%05.1f%s%s.png", double(beat), around ? "-" : "",
                      around ? around + 1 : "");
        if (!writePNG(outDir + name, width, height, 3, rows.data()))
            ++failures;
        std::printf("[preview] beat %.1f: camera %d, exposure %.2f, %zu lights\n", double(beat),
                    index, double(exposure->evaluate(beat)), positions.size() / 4);
    }
    return failures == 0 ? 0 : 1;
}
