// Loads JPEG images (libjpeg) into textures: one component decodes as grey ("red_8"), anything
// else as RGB ("rgb_888"). Files are read whole and decoded from memory; reading from memory
// blocks and streams is not offered for JPEG (those loads answer null).
#pragma once

#include "rend/ImageLoader.h"

class JPEGLoader : public ImageLoader {
public:
    JPEGLoader();

    // A file that cannot be opened answers false without a message.
    bool decode(const std::string& path, DecodedImage& image) override;
    // name stands for the image in the error line.
    bool decodeMemory(const void* data, size_t size, DecodedImage& image,
                      const std::string& name) const;
};
