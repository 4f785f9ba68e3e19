// ImageLoader: the texture-making half shared by the JPEG and PNG loaders. A decoded image of one
// row becomes a Texture1D, any other a Texture2D; load3D stacks bands of rows into a Texture3D.
// Decoded rows are tightly packed, so every upload runs with an unpack alignment of 1.
#include "rend/ImageLoader.h"

#include "core/Log.h"
#include "rend/DeviceError.h"
#include "rend/Texture1D.h"
#include "rend/Texture2D.h"

static const char* const sourceUnit = "src/rend/ImageLoader";

namespace {

// GL's default unpack alignment of 4 would skew every image whose row is not a multiple of four
// bytes (an RGB image 3 pixels wide); what the caller had set is put back afterwards.
template <class T>
void uploadPixels(T& texture, const std::vector<uint8_t>& pixels)
{
    GLint previous = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previous);
    CHECK_GL("ImageLoader::upload");
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    CHECK_GL("ImageLoader::upload");
    texture.bind();
    texture.uploadData(pixels.data());
    texture.unbind();
    glPixelStorei(GL_UNPACK_ALIGNMENT, previous);
    CHECK_GL("ImageLoader::upload");
}

} // namespace

int32_t imageFormatForChannels(int32_t channels)
{
    const int32_t formats[] = {FormatR8, FormatRG8, FormatRGB8, FormatRGBA8};
    return channels >= 1 && channels <= 4 ? formats[channels - 1] : NoFormat;
}

Ref<Texture3D> ImageLoader::load3D(const std::string& path, int32_t sliceHeight)
{
    DecodedImage image;
    if (!decode(path, image))
        return nullptr;
    // A slice height of 0 would divide by zero, and one above the image makes a volume of depth
    // 0 that GL refuses.
    if (sliceHeight <= 0 || sliceHeight > image.height) {
        Log::instance()->printf("%s: no slice of height %d fits %s (%dx%d)", logPrefix,
                                sliceHeight, path.c_str(), image.width, image.height);
        return nullptr;
    }
    const int32_t depth = image.height / sliceHeight;
    Log::instance()->printf("%s: create Texture3D from resource (%dx%dx%d %d)", logPrefix,
                            image.width, image.height, depth, image.channels);
    Ref<Texture3D> texture(new Texture3D);
    texture->create(image.width, sliceHeight, depth, image.format);
    // Slice k is the k-th band of sliceHeight rows of the stored (bottom-up) image; rows left
    // over below a whole slice are not uploaded.
    uploadPixels(*texture, image.pixels);
    return texture;
}

Ref<Texture> ImageLoader::loadFromMemory(const void*, size_t) { return nullptr; }

Ref<Texture> ImageLoader::loadFromStream(InputStream&) { return nullptr; }

Ref<Texture> ImageLoader::load(const std::string& path)
{
    DecodedImage image;
    if (!decode(path, image))
        return nullptr;
    return createTexture(image);
}

Ref<Texture> ImageLoader::createTexture(const DecodedImage& image) const
{
    Log* log = Log::instance();
    if (image.height == 1) {
        log->printf("%s: create Texture1D from resource (%dx%d %d)", logPrefix, image.width,
                    image.height, image.channels);
        Ref<Texture1D> texture(new Texture1D);
        texture->create(image.width, image.format);
        uploadPixels(*texture, image.pixels);
        return texture;
    }
    log->printf("%s: create Texture2D from resource (%dx%d %d)", logPrefix, image.width,
                image.height, image.channels);
    Ref<Texture2D> texture(new Texture2D);
    texture->create(image.width, image.height, image.format);
    uploadPixels(*texture, image.pixels);
    return texture;
}
