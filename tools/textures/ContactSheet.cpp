// halcyon-texture-sheets <data dir> <out dir>: every generated image read back through the
// engine's own decoders and tiled with its name into PNG sheets, for review. Material sets get a row each: colour, specular, normal map and a
// lit preview of 2 × 2 tiles (raking light from the upper left, the normal map's +V), so both
// the relief and any seam show. Everything else is laid out at a common height.
#include "Raster.h"

#include "Font.h"
#include "ImageWriter.h"
#include "rend/JPEGLoader.h"
#include "rend/PNGLoader.h"
#include "scene/TextureSets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

namespace tools::tex {

namespace {

// Decoded with the engine's loaders and turned back top-down; grey becomes RGB for display.
bool readImage(const std::string& path, Raster& raster, int& channels)
{
    DecodedImage image;
    // Only a lowercase ".png" suffix uses the PNG decoder; every other path goes to the JPEG
    // decoder.
    const bool png = path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0;
    PNGLoader pngLoader;
    JPEGLoader jpegLoader;
    if (!(png ? pngLoader.decode(path, image) : jpegLoader.decode(path, image))) {
        std::fprintf(stderr, "contact sheet: cannot decode %s\n", path.c_str());
        return false;
    }
    // channels reports the file's own channel count for the labels, while the raster is always
    // three-channel.
    channels = image.channels;
    raster = Raster(image.width, image.height, 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.pixels[(size_t(image.height - 1 - y) * image.width + x) *
                                             size_t(image.channels)];
            const float r = p[0] / 255.0f;
            // Below three channels only the first is read, so grey-alpha shows its grey; with
            // four, alpha is dropped.
            const bool colour = image.channels >= 3;
            raster.setColour(x, y, colour ? rgb(r, p[1] / 255.0f, p[2] / 255.0f) : rgb(r, r, r));
        }
    return true;
}

// Box-filtered resize (each output pixel averages a 4 × 4 grid of bilinear-free point samples).
Raster resize(const Raster& source, int width, int height)
{
    Raster out(width, height, 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Colour sum;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    // The 16 samples sit at sub-pixel centres (s + 0.5) / 4 mapped into the
                    // source, and min clamps the last index. Example: halving 512 to 256, output x
                    // = 0 samples source 0.25, 0.75, 1.25 and 1.75, so pixels 0, 0, 1 and 1: a 2 ×
                    // 2 block each counted four times.
                    const int ix = std::min(source.width - 1, int((x + (sx + 0.5f) / 4) * source.width / width));
                    const int iy = std::min(source.height - 1, int((y + (sy + 0.5f) / 4) * source.height / height));
                    sum = sum + source.colour(ix, iy);
                }
            out.setColour(x, y, sum * (1.0f / 16.0f));
        }
    return out;
}

// The material is tiled 2 × 2 at the normal map's size: a Lambert term from the normal map, plus a
// highlight masked by the specular map's red channel. Colour and specular maps of another size are
// sampled at the matching position by scaling.
Raster litPreview(const Raster& diffuse, const Raster& specular, const Raster& normals)
{
    const int w = normals.width, h = normals.height;
    Raster lit(2 * w, 2 * h, 3);
    const float lx = -0.55f, ly = 0.55f, lz = 0.63f; // upper left, raking
    // Length of light plus the view direction (0, 0, 1), the unnormalised half vector, so dividing
    // by it gives N·H.
    const float hl = std::sqrt(lx * lx + ly * ly + (lz + 1) * (lz + 1));
    for (int y = 0; y < 2 * h; ++y)
        for (int x = 0; x < 2 * w; ++x) {
            const Colour n = normals.colour(x % w, y % h);
            // Normal map values 0..1 expand to -1..1 per axis.
            const float nx = n.r * 2 - 1, ny = n.g * 2 - 1, nz = n.b * 2 - 1;
            const float diffuseTerm = std::max(0.0f, nx * lx + ny * ly + nz * lz);
            const float halfTerm = std::max(0.0f, (nx * lx + ny * ly + nz * (lz + 1)) / hl);
            const Colour albedo = diffuse.colour(x % diffuse.width * diffuse.width / w % diffuse.width,
                                                 y % h * diffuse.height / h);
            const float spec = specular.colour(x % w * specular.width / w, y % h * specular.height / h).r;
            // The 0.12 ambient keeps faces turned from the light visible; exponent 40 keeps the
            // warm highlight tight.
            const Colour c = albedo * (0.12f + 1.05f * diffuseTerm) +
                             rgb(1.0f, 0.9f, 0.75f) * (spec * std::pow(halfTerm, 40.0f));
            lit.setColour(x, y, c);
        }
    return lit;
}

void paste(Raster& sheet, const Raster& image, int x0, int y0)
{
    // Pixels past the sheet's right or bottom edge are dropped.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (x0 + x < sheet.width && y0 + y < sheet.height)
                sheet.setColour(x0 + x, y0 + y, image.colour(x, y));
}

struct Item {
    std::string label;
    Raster image;
};

// labelHeight is the band under each row for its labels; gap is the margin around and between
// cells, in pixels.
constexpr int labelHeight = 24, gap = 8;

// Each cell is as wide as its image or its label at scale 2, whichever is wider. The sheet takes
// the widest row's width and all rows' height, is filled with dark grey, and each label goes under
// its image.
bool writeSheet(const std::string& path, const std::vector<Item>& items, int maxWidth)
{
    // Flow layout: rows as wide as maxWidth allows.
    struct Placed {
        const Item* item;
        int x, y;
    };
    std::vector<Placed> placed;
    int x = gap, y = gap, rowHeight = 0, width = 0;
    for (const Item& item : items) {
        const int cellWidth = std::max(item.image.width, int(textWidth(item.label, 2.0f)));
        // x > gap means the row already holds a cell, so a cell wider than maxWidth takes a row of
        // its own instead of leaving an empty row before it.
        if (x + cellWidth + gap > maxWidth && x > gap) {
            x = gap;
            y += rowHeight + labelHeight + gap;
            rowHeight = 0;
        }
        placed.push_back({&item, x, y});
        x += cellWidth + gap;
        // width includes the gap after the last cell, which becomes the right margin.
        width = std::max(width, x);
        rowHeight = std::max(rowHeight, item.image.height);
    }
    const int height = y + rowHeight + labelHeight + gap;
    Raster sheet(width, height, 3);
    for (float& v : sheet.data)
        v = 0.16f;
    for (const Placed& p : placed) {
        paste(sheet, p.item->image, p.x, p.y);
        const float cx = float(p.x) + float(textWidth(p.item->label, 2.0f)) / 2.0f;
        drawText(sheet, p.item->label, cx, float(p.y + p.item->image.height + 9), 2.0f,
                 rgb(0.95f, 0.95f, 0.9f));
    }
    std::vector<uint8_t> bytes = toBytes(sheet);
    const bool ok = writePNG(path, sheet.width, sheet.height, 3, bytes.data());
    if (ok)
        std::printf("contact sheet %s (%d images)\n", path.c_str(), int(items.size()));
    return ok;
}

// Example: 1024 × 256 at height 200 would be 800 wide; with maxWidth 320 it becomes 320 × 80.
Raster fitHeight(const Raster& image, int height, int maxWidth)
{
    int w = std::max(1, int(std::lround(float(image.width) * height / image.height)));
    int h = height;
    if (w > maxWidth) {
        h = std::max(1, h * maxWidth / w);
        w = maxWidth;
    }
    return resize(image, w, h);
}

// Sets are found by their colour map's name. Each set gets a close-up sheet, and its four cells go
// onto grid sheets; the remaining images go onto one more sheet. Returns false if any decode or
// write fails, but still writes everything it can.
bool contactSheets(const std::string& dataDir, const std::string& outDir)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(outDir, error);
    std::vector<std::string> files; // relative to dataDir, sorted
    // With error given, a missing dataDir yields an empty walk instead of throwing.
    for (const auto& entry : fs::recursive_directory_iterator(dataDir, error)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".png" || ext == ".jpg"))
            files.push_back(fs::relative(entry.path(), dataDir).string());
    }
    // Sorting fixes the order of the sets and of the other sheet, whatever order the directory
    // walk returns.
    std::sort(files.begin(), files.end());
    // A set's files, relative to the data directory: colour, specular, normal map.
    auto setFiles = [](const std::string& set) {
        return std::vector<std::string>{textureSet::diffuse(set) + ".jpg",
                                        textureSet::specular(set) + ".png",
                                        textureSet::bump(set) + ".png"};
    };
    // The colour map's name for an empty set; a longer file ending in it has its leading part
    // taken as a set name.
    const std::string diffuseEnd = setFiles("")[0];
    std::vector<std::string> sets;
    for (const std::string& f : files)
        if (f.size() > diffuseEnd.size()
            && f.compare(f.size() - diffuseEnd.size(), diffuseEnd.size(), diffuseEnd) == 0)
            sets.push_back(f.substr(0, f.size() - diffuseEnd.size()));
    // A file belonging to any set stays off the other sheet, even when its set failed to decode.
    auto inSet = [&](const std::string& f) {
        for (const std::string& s : sets) {
            const std::vector<std::string> members = setFiles(s);
            if (std::find(members.begin(), members.end(), f) != members.end())
                return true;
        }
        return false;
    };

    bool ok = true;
    std::vector<Item> materials;
    int sheet = 0;
    for (size_t i = 0; i < sets.size(); ++i) {
        Raster diffuse, specular, normals;
        int channels;
        const std::vector<std::string> members = setFiles(sets[i]);
        if (!readImage(dataDir + "/" + members[0], diffuse, channels) ||
            !readImage(dataDir + "/" + members[1], specular, channels) ||
            !readImage(dataDir + "/" + members[2], normals, channels)) {
            ok = false;
            continue;
        }
        const std::string name = fs::path(sets[i]).filename().string();
        // A close-up at full size: colour and the lit tile, as near as a street-level camera gets.
        const Raster lit = litPreview(diffuse, specular, normals);
        // writeSheet runs before && ok, so an earlier failure never skips this write.
        ok = writeSheet(outDir + "/textures-closeup-" + name + ".png",
                        {{textureSet::diffuse(name), diffuse}, {name + " lit", resize(lit, lit.width / 2, lit.height / 2)}},
                        4096) && ok;
        materials.push_back({textureSet::diffuse(name), fitHeight(diffuse, 320, 320)});
        materials.push_back({textureSet::specular(name), fitHeight(specular, 320, 320)});
        materials.push_back({textureSet::bump(name), fitHeight(normals, 320, 320)});
        materials.push_back({name + " lit, 2x2", fitHeight(lit, 320, 320)});
        // Four cells per set, so 16 cells fill a sheet of four sets, one per row at 4 × (320 +
        // gap) + gap wide; the last partial sheet is written after the final set.
        if (materials.size() == 16 || i + 1 == sets.size()) {
            ok = writeSheet(outDir + "/textures-materials-" + std::to_string(++sheet) + ".png",
                            materials, 4 * (320 + gap) + gap) && ok;
            materials.clear();
        }
    }
    std::vector<Item> others;
    for (const std::string& f : files) {
        if (inSet(f))
            continue;
        Raster image;
        int channels;
        if (!readImage(dataDir + "/" + f, image, channels)) {
            ok = false;
            continue;
        }
        // Images at most 16 pixels high are shown 64 high, all others 200.
        const int height = image.height <= 16 ? 64 : 200;
        // The label adds the decoded channel count, so a grey image shows "(1)".
        others.push_back({fs::path(f).stem().string() + " (" + std::to_string(channels) + ")",
                          fitHeight(image, height, 1000)});
    }
    ok = writeSheet(outDir + "/textures-other.png", others, 1400) && ok;
    return ok;
}

} // namespace

} // namespace tools::tex

int main(int argc, char** argv)
{
    // Usage errors exit 2; failed decodes or writes exit 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <data dir> <out dir>\n", argv[0]);
        return 2;
    }
    return tools::tex::contactSheets(argv[1], argv[2]) ? 0 : 1;
}
