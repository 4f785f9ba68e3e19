// Output: the texture generator's file side. Every write goes through the shared image writers
// (korvex_content) so the bytes the engine reads are exactly what its readers are tested against.
#include "Textures.h"

#include "ImageWriter.h"
#include "scene/TextureSets.h"

#include <cstdio>
#include <filesystem>

namespace tools::tex {

// Joins the relative path under dataDir and creates its parent folders. A failure to create them
// is held in the error code rather than thrown, so it shows up when the writer cannot open the
// file, and is counted as a failure there.
std::string Output::prepare(const std::string& path)
{
    const std::filesystem::path full = std::filesystem::path(dataDir) / path;
    std::error_code error;
    std::filesystem::create_directories(full.parent_path(), error);
    return full.string();
}

bool Output::png(const std::string& path, const Raster& raster)
{
    const std::vector<uint8_t> pixels = toBytes(raster);
    const bool done = writePNG(prepare(path), raster.width, raster.height, raster.channels,
                               pixels.data());
    // Each call adds to exactly one of the two counters, so ok() turns false after any single
    // failed write.
    done ? ++written : ++failures;
    return done;
}

bool Output::jpeg(const std::string& path, const Raster& raster, int quality)
{
    const std::vector<uint8_t> pixels = toBytes(raster);
    const bool done = writeJPEG(prepare(path), raster.width, raster.height, raster.channels,
                                pixels.data(), quality);
    done ? ++written : ++failures;
    return done;
}

bool Output::bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(prepare(path).c_str(), "wb");
    // When fopen fails, done stays false and the short-circuit skips fwrite. A short write also
    // leaves done false.
    bool done = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write, and a failing fclose (for example a buffered
    // flush that fails) also counts as a failure.
    if (file)
        done = std::fclose(file) == 0 && done;
    if (!done)
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    done ? ++written : ++failures;
    return done;
}

// The three return values are dropped here; failures still reach the counters. The bump file holds
// the normal map built from height and depth, not the height field itself.
void Output::materialSet(const std::string& name, const Raster& diffuse, const Raster& specular,
                         const Raster& height, float depth)
{
    jpeg("textures/" + textureSet::diffuse(name) + ".jpg", diffuse);
    png("textures/" + textureSet::specular(name) + ".png", specular);
    png("textures/" + textureSet::bump(name) + ".png", normalMap(height, depth));
}

} // namespace tools::tex
