// Writes the fuzz targets' seed corpora from the tests' own fixtures and the real content, so no
// binary seed is kept in the repository: scene texts, stored envelopes of every key shape and
// behaviour, small PNG and JPEG images of every layout the decoders handle, (when the mesh parser
// is built) mesh files, demo descriptions, the parts' generated caches decompressed, and real
// shaders with the include files they pull in.
// Usage: korvex_seed_corpus OUTPUT_DIR SOURCE_DIR DATA_DIR (DATA_DIR: the build's data/)
#include "PartCacheBlocks.h"
#include "scene/lwsc/LightwaveSceneFixtures.h"
#include "rend/ImageFixtures.h"
#include "runtime/DescriptionFixtures.h"
#include "core/Stream.h"
#include "scene/Envelope.h"
#ifdef KORVEX_FUZZ_MESH
#include "rend/MeshFixtures.h"
#endif

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// Creates the target's directory first, so a fresh output tree needs no setup. A failure prints
// the path and answers false; callers fold that into ok, so later seeds are still written and only
// the exit code records it.
bool writeSeed(const std::filesystem::path& dir, const std::string& name, const void* data, size_t size)
{
    std::filesystem::create_directories(dir);
    OutputStream out;
    out.write(data, size);
    if (out.save((dir / name).string(), false))
        return true;
    std::fprintf(stderr, "korvex_seed_corpus: cannot write %s\n", (dir / name).c_str());
    return false;
}

// Keys at 0, 1, 2.5 and 4 of one shape, with both behaviours set.
std::vector<uint8_t> storedEnvelope(int32_t shape, int32_t pre, int32_t post, int keys)
{
    // Builds the envelope in memory and returns exactly the bytes its write emits, the form the
    // envelope target reads back.
    Ref<Envelope> envelope = new Envelope();
    const float times[] = {0.0f, 1.0f, 2.5f, 4.0f};
    const float values[] = {0.0f, 2.0f, -1.0f, 3.0f};
    for (int i = 0; i < keys; ++i) {
        EnvelopeKey* key = new EnvelopeKey();
        // Past four keys the pattern repeats four later: i = 4 gives time 4 (the same as key 3), i
        // = 5 gives 5, i = 6 gives 6.5.
        key->time = times[i % 4] + 4.0f * static_cast<float>(i / 4);
        key->value = values[i % 4];
        key->shape = shape;
        // Tension cycles -0.25, 0, 0.25 with i, so neighbouring keys differ.
        key->tension = 0.25f * static_cast<float>(i % 3) - 0.25f;
        key->param[0] = 0.5f;
        key->param[1] = -0.5f;
        key->param[2] = 0.3f;
        key->param[3] = 0.1f;
        envelope->addKey(key);
    }
    envelope->preBehavior = pre;
    envelope->postBehavior = post;
    OutputStream out;
    envelope->write(out);
    return out.data();
}

// On failure the message is printed and bytes is left as it was; on success it holds the whole
// decompressed content.
bool readFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes)
{
    InputStream in;
    if (!in.open(path.string())) { // decompresses a gzip file
        std::fprintf(stderr, "korvex_seed_corpus: cannot read %s\n", path.c_str());
        return false;
    }
    bytes = in.data();
    return true;
}

// The shader include target's input: the shader's text, then each file it includes (directly or
// through others) as its name, a newline and its text, NUL-separated.
bool shaderSeed(const std::filesystem::path& shaders, const std::string& name,
                std::vector<uint8_t>& seed)
{
    // Include files are found by scanning for this exact prefix, so an include written with quotes
    // or other spacing is not followed.
    const std::string directive = "#include <";
    std::vector<uint8_t> text;
    if (!readFile(shaders / name, text))
        return false;
    // The root shader's text leads the seed with no name line before it; only included files carry
    // a NUL and a name.
    seed = text;
    std::set<std::string> seen;
    // pending is a stack, so includes are walked depth-first; seen keeps each file to one entry,
    // which also ends include cycles.
    std::vector<std::vector<uint8_t>> pending{text};
    while (!pending.empty()) {
        const std::string source(pending.back().begin(), pending.back().end());
        pending.pop_back();
        for (size_t at = source.find(directive); at != std::string::npos;
             at = source.find(directive, at + 1)) {
            const size_t start = at + directive.size();
            // With no closing '>' after the prefix, find answers npos and the name runs to the end
            // of the text.
            const std::string include = source.substr(start, source.find('>', start) - start);
            if (!seen.insert(include).second)
                continue;
            // text is reused as the buffer here; the root copy already sits in seed and pending,
            // so overwriting it loses nothing.
            if (!readFile(shaders / include, text))
                return false;
            seed.push_back('\0');
            seed.insert(seed.end(), include.begin(), include.end());
            seed.push_back('\n');
            seed.insert(seed.end(), text.begin(), text.end());
            pending.push_back(text);
        }
    }
    return true;
}

} // namespace

// Exits 2 on a wrong argument count, 1 if any seed could not be read or written, 0 when every one
// was.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: korvex_seed_corpus OUTPUT_DIR SOURCE_DIR DATA_DIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path source = argv[2];
    const std::filesystem::path dataDir = argv[3];
    bool ok = true;

    for (const auto& [name, text] : lwsc::seedScenes())
        ok &= writeSeed(root / "lightwave_scene", name, text.data(), text.size());

    // 7 shapes by 6 behaviours gives 42 files; post is 5 minus pre, so behaviour 1 pairs pre 1
    // with post 4 and each file tests two behaviours.
    for (int32_t shape = 0; shape <= 6; ++shape)
        for (int32_t behavior = 0; behavior <= 5; ++behavior) {
            const std::vector<uint8_t> bytes = storedEnvelope(shape, behavior, 5 - behavior, 4);
            ok &= writeSeed(root / "envelope",
                            "shape" + std::to_string(shape) + "-behavior" + std::to_string(behavior) + ".envl",
                            bytes.data(), bytes.size());
        }
    // Two blocks back to back exercise the envelope target's loop of reads: 2 keys, then 5 keys
    // whose last two both fall at time 4.
    std::vector<uint8_t> twoBlocks = storedEnvelope(3, 2, 4, 2);
    const std::vector<uint8_t> second = storedEnvelope(5, 3, 3, 5);
    twoBlocks.insert(twoBlocks.end(), second.begin(), second.end());
    ok &= writeSeed(root / "envelope", "two-blocks.envl", twoBlocks.data(), twoBlocks.size());

    // 8 wide by 6 high by 8 bytes a pixel is 384 bytes; i * 37 wraps in the byte cast, so i = 7
    // gives 259, stored as 3.
    std::vector<uint8_t> ramp(8 * 6 * 8); // the widest layout: 16-bit RGBA
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<uint8_t>(i * 37);
    // rowBytes is a row's packed size in that layout: 1 for 8 pixels of 1 bit, 2 for 8 of 2 bits,
    // 64 for 8 of 16-bit RGBA; six rows are taken from the ramp.
    auto png = [&](int colourType, int bitDepth, size_t rowBytes, bool interlaced) {
        PNGImage image;
        image.width = 8;
        image.height = 6;
        image.colourType = colourType;
        image.bitDepth = bitDepth;
        image.rows.assign(ramp.begin(), ramp.begin() + static_cast<long>(rowBytes * 6));
        image.interlaced = interlaced;
        if (colourType == PNG_COLOR_TYPE_PALETTE) {
            for (int i = 0; i < 4; ++i)
                image.palette.push_back({static_cast<png_byte>(60 * i), 90, static_cast<png_byte>(200 - 40 * i)});
            // Four palette entries cover every two-bit index; only the first two carry
            // transparency values.
            image.transparency = {255, 128};
            for (uint8_t& b : image.rows)
                b &= 0x33; // two-bit indices 0 .. 3
        }
        return encodePNG(image);
    };
    const std::pair<const char*, std::vector<uint8_t>> images[] = {
        {"grey.png", png(PNG_COLOR_TYPE_GRAY, 8, 8, false)},
        {"grey-1bit.png", png(PNG_COLOR_TYPE_GRAY, 1, 1, false)},
        {"grey-alpha.png", png(PNG_COLOR_TYPE_GRAY_ALPHA, 8, 16, false)},
        {"rgb.png", png(PNG_COLOR_TYPE_RGB, 8, 24, false)},
        {"rgba-16bit.png", png(PNG_COLOR_TYPE_RGB_ALPHA, 16, 64, false)},
        {"rgba-interlaced.png", png(PNG_COLOR_TYPE_RGB_ALPHA, 8, 32, true)},
        {"palette.png", png(PNG_COLOR_TYPE_PALETTE, 2, 2, false)},
        {"grey.jpg", encodeJPEG(8, 6, 1, ramp)},
        {"rgb.jpg", encodeJPEG(8, 6, 3, ramp)},
        {"rgb-progressive.jpg", encodeJPEG(8, 6, 3, ramp, true)},
    };
    for (const auto& [name, bytes] : images)
        ok &= writeSeed(root / "image_decode", name, bytes.data(), bytes.size());

#ifdef KORVEX_FUZZ_MESH
    MeshFile wide;
    wide.indexSize = 4;
    wide.flags = 0x1F;
    wide.vertexBytes.assign(4 * meshStride(wide.flags), 0x3F); // four vertices of every attribute
    const std::pair<const char*, std::vector<uint8_t>> meshes[] = {
        {"quad.rmsh", MeshFile().bytes()},
        {"skinned-quad.rmsh", skinnedQuad().bytes()},
        {"wide-indices.rmsh", wide.bytes()},
    };
    for (const auto& [name, bytes] : meshes)
        ok &= writeSeed(root / "mesh_data", name, bytes.data(), bytes.size());
#endif

    // A file of the real content, as it is (caches decompressed).
    auto copySeed = [&](const std::filesystem::path& from, const char* target,
                        const std::string& name) {
        std::vector<uint8_t> bytes;
        // The && skips the write when the read failed, and either failure clears ok.
        ok &= readFile(from, bytes) && writeSeed(root / target, name, bytes.data(), bytes.size());
    };
    copySeed(source / "content/demo.xml", "content_description", "demo.xml");
    const std::string complete = completeDescription;
    ok &= writeSeed(root / "content_description", "complete.xml", complete.data(), complete.size());
    for (const DescriptionFailure& failure : descriptionFailures()) {
        std::string name = failure.name;
        // Characters other than letters and digits become '-', so a name with spaces or
        // punctuation stays a plain file name; the cast keeps isalnum defined for bytes above 127.
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
        const std::string xml = failure.xml;
        ok &= writeSeed(root / "content_description", name + ".xml", xml.data(), xml.size());
    }

    // Each part's cache is copied from DATA_DIR under the same scene name, for example
    // metascene.dat.
    for (const PartCacheBlocks& part : partCacheBlocks)
        copySeed(dataDir / (std::string(part.scene) + ".dat"), "cache_file",
                 std::string(part.scene) + ".dat");

    for (const char* shader : {"deferred/spotlight_shadow.frag", "deferred/pointlight.vert",
                               "qlx/particle.frag", "post/blit_dof.frag", "post/ssao.frag"}) {
        std::string name = shader;
        // Only the first '/' is replaced, flattening a path such as post/ssao.frag into
        // post-ssao.frag inside the one target directory.
        name[name.find('/')] = '-';
        std::vector<uint8_t> bytes;
        ok &= shaderSeed(source / "content/shaders", shader, bytes)
              && writeSeed(root / "shader_include", name, bytes.data(), bytes.size());
    }
    return ok ? 0 : 1;
}
