// halcyon-preview: frames of a part's scene as its scene file and cache lay it out, for
// reviewing shots before the part draws them: the built data/ read back through the engine's
// scene loader, cameras, envelopes, cache preamble and mesh loader; the town, the placed
// buildings and every prop the file places ("<mesh>.lwo" items naming a generated mesh) drawn
// forward with their diffuse textures under the scene's point, spot and directional lights (the
// deferred lights' falloff), the skyline behind, worms (nulls named "Worm..") as green lines
// eight beats long. Exposure, camera choice and cuts come from the part's cache.
// Usage: halcyon-preview <scene name> <data dir> <out dir> <beat> [<beat>...]   (needs a
// display); the names are the scene table's (halcyon-content writes them), e.g. "intro".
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
out vec4 colour;
void main() {
    vec3 albedo = flatColour.r >= 0.0 ? flatColour : pow(texture(diffuse, uv).rgb, vec3(2.2));
    vec3 c = albedo;
    if (unlit == 0) {
        vec3 n = normalize(worldNormal);
        vec3 sum = vec3(0.05);
        for (int i = 0; i < lightCount; ++i) {
            vec3 L;
            float a = 1.0;
            if (lightPosition[i].w == 0.0) {
                L = -lightAxis[i].xyz;
            } else {
                vec3 d = lightPosition[i].xyz - worldPosition;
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
        }
        c = albedo * sum;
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

    // The town, the buildings where the file places them, the props, then the skyline.
    const std::vector<SceneItem>& items = loader.getItems();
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
    for (const SceneItem& item : items) {
        if (item.itemKind != ItemObjectLayer || item.name.size() <= extension.size()
            || item.name.compare(item.name.size() - extension.size(), extension.size(), extension)
                != 0)
            continue;
        const std::string mesh = item.name.substr(0, item.name.size() - extension.size());
        if (!findMeshAsset(mesh) || mesh == "skyline" || !townTextureSets(mesh).empty())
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
        const int index = std::max(
            0, std::min(int(cameras.size()) - 1, int(std::floor(cameraSelect->evaluate(beat)))));
        Camera& camera = *cameras[size_t(index)];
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

        // Worms: their last eight beats of path, in green, drawn unlit, while the path lasts.
        std::vector<float> lines;
        for (const SceneItem& item : items) {
            if (item.name.find("Worm") == std::string::npos || !item.channels[0])
                continue;
            const Envelope& x = *item.channels[0];
            const float start = x.getFirstKey()->time, end = x.getLastKey()->time;
            if (beat < start || beat > end)
                continue;
            for (float t = std::max(start, beat - 8); t + 0.02f <= beat; t += 0.02f)
                for (float s : {t, t + 0.02f})
                    lines.insert(lines.end(),
                                 {item.channels[0]->evaluate(s), item.channels[1]->evaluate(s),
                                  item.channels[2]->evaluate(s), 0, 1, 0, 0, 0});
        }
        if (!lines.empty()) {
            GLuint array, buffer;
            glGenVertexArrays(1, &array);
            glBindVertexArray(array);
            glGenBuffers(1, &buffer);
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(lines.size() * 4), lines.data(),
                         GL_STREAM_DRAW);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
            glUniformMatrix4fv(modelLocation, 1, GL_TRUE, identity.data());
            glUniform1i(unlit, 1);
            glUniform3f(flat, 0.4f, 1.6f, 0.5f);
            glDrawArrays(GL_LINES, 0, GLsizei(lines.size() / 8));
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
        char name[64];
        std::snprintf(name, sizeof name, "/beat-%05.1f.png", double(beat));
        if (!writePNG(outDir + name, width, height, 3, rows.data()))
            ++failures;
        std::printf("[preview] beat %.1f: camera %d, exposure %.2f, %zu lights\n", double(beat),
                    index, double(exposure->evaluate(beat)), positions.size() / 4);
    }
    return failures == 0 ? 0 : 1;
}
