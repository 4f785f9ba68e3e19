// GeneratedTextures: "hos_gradient", "random_normals", "curl_vel_2d", "curl_vel_3d",
// "voxelCube". The random sources are the engine's Rng with fixed seeds, so every run and every
// machine gets the same texels.
#include "parts/GeneratedTextures.h"

#include "rend/Registries.h"
#include "effects/CurlNoise.h"
#include "core/Rng.h"
#include "rend/Texture1D.h"
#include "rend/Texture2D.h"
#include "rend/Texture3D.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

void setSampling(Texture* texture, int32_t mag, int32_t min, int32_t wrap)
{
    TextureState state = texture->state;
    state.magFilter = mag;
    state.minFilter = min;
    state.wrapS = state.wrapT = state.wrapR = wrap;
    texture->bind();
    texture->setTextureState(state);
    texture->unbind();
}

// Uploads the texels (when there are any), sets the sampling and files the texture by name.
template <class T>
void file(const char* name, T* texture, const void* texels, int32_t mag, int32_t min, int32_t wrap)
{
    if (texels) {
        texture->bind();
        texture->uploadData(texels);
        texture->unbind();
    }
    setSampling(texture, mag, min, wrap);
    textureRegistry().add(name, texture);
}

// 768 bytes of RGB, entry 0 first. A short file fills its leading entries over the grey ramp.
std::vector<uint8_t> readGradient(const std::string& path)
{
    std::vector<uint8_t> ramp(768);
    for (int i = 0; i < 256; ++i)
        ramp[3 * i] = ramp[3 * i + 1] = ramp[3 * i + 2] = static_cast<uint8_t>(i);
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        const size_t got = std::fread(ramp.data(), 1, ramp.size(), file);
        (void)got;
        std::fclose(file);
    }
    return ramp;
}

void normalise(float* v, int n)
{
    float length = 0.0f;
    for (int i = 0; i < n; ++i)
        length += v[i] * v[i];
    length = std::sqrt(length);
    if (length > 0.0f)
        for (int i = 0; i < n; ++i)
            v[i] *= 1.0f / length;
}

} // namespace

bool createGeneratedTextures(const std::string& dataDirectory)
{
    Ref<Texture1D> gradient = new Texture1D();
    gradient->create(256, FormatRGB8);
    const std::vector<uint8_t> ramp = readGradient(dataDirectory + "hos_gradient.grad");
    file("hos_gradient", gradient.get(), ramp.data(), FilterLinear, FilterLinear, WrapClampToEdge);

    Rng rng(1);
    std::vector<float> normals(32 * 32 * 3);
    for (size_t i = 0; i < normals.size(); i += 3) {
        for (int c = 0; c < 3; ++c)
            normals[i + c] = rng.gaussian(1.0f);
        normalise(&normals[i], 3);
    }
    Ref<Texture2D> randomNormals = new Texture2D();
    randomNormals->create(32, 32, FormatRGB32F);
    file("random_normals", randomNormals.get(), normals.data(), randomNormals->state.magFilter,
         FilterNearest, WrapRepeat);

    // Smoothed in place and in row order, each texel averaging itself with its right, lower and
    // lower-right neighbours as they stand (earlier texels already smoothed): the field's grain.
    Rng curlRng(123456789);
    const size_t count = 256 * 256;
    std::vector<float> velocity(count * 2);
    for (size_t k = 0; k < count; ++k) {
        velocity[2 * k] = curlRng.next();
        velocity[2 * k + 1] = curlRng.next();
        normalise(&velocity[2 * k], 2);
    }
    for (size_t k = 0; k < count; ++k)
        for (int c = 0; c < 2; ++c)
            velocity[2 * k + c] = 0.25f * (velocity[2 * k + c] + velocity[2 * ((k + 1) % count) + c]
                                           + velocity[2 * ((k + 256) % count) + c]
                                           + velocity[2 * ((k + 257) % count) + c]);
    Ref<Texture2D> curl2D = new Texture2D();
    curl2D->create(256, 256, FormatRG32F);
    file("curl_vel_2d", curl2D.get(), velocity.data(), curl2D->state.magFilter, FilterNearest,
         WrapRepeat);

    SimpleCurl3D field(0.2f);
    std::vector<float> field3D(32 * 32 * 32 * 3);
    sampleCurlVelocities(field, field3D.data());
    Ref<Texture3D> curl3D = new Texture3D();
    curl3D->create(32, 32, 32, FormatRGB32F);
    file("curl_vel_3d", curl3D.get(), field3D.data(), FilterNearest, FilterNearest, WrapRepeat);

    Ref<Texture3D> voxels = new Texture3D();
    voxels->create(64, 64, 64, FormatR8); // storage only: the voxel passes render into it
    file("voxelCube", voxels.get(), nullptr, FilterNearest, FilterNearest, WrapClampToEdge);
    return true;
}
