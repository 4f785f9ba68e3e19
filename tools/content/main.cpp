// halcyon-content: assembles the generated half of the content set. Copies the hand-written
// content/ tree into the data directory, builds every mesh into data/models/ (gzip ".rmzh"),
// then every part's scene file (data/scenes/, gzip ".lwz") and cache (data/, gzip ".dat") from
// the scene table, laid out over the built town. One progress line per step and the total time
// at the end; exits non-zero when a step fails. Usage: halcyon-content <content dir> <data dir>
#include "MeshWriter.h"
#include "SceneAuthoring.h"
#include "TownHeights.h"
#include "TownMeshes.h"
#include "scene/lwsc/LightwaveSceneLoader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;
using namespace tools;

namespace {

bool sameBytes(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    if (!fs::exists(b, error) || fs::file_size(a, error) != fs::file_size(b, error))
        return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(fa), {}, std::istreambuf_iterator<char>(fb));
}

// Copies the files whose bytes differ, so an unchanged file keeps its time stamp and nothing
// downstream rebuilds for it.
bool copyTree(const fs::path& from, const fs::path& to, int& copied)
{
    std::error_code error;
    if (!fs::exists(from, error))
        return true; // nothing hand-written yet
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from, error)) {
        if (entry.is_directory())
            continue;
        const fs::path target = to / fs::relative(entry.path(), from);
        if (sameBytes(entry.path(), target))
            continue;
        fs::create_directories(target.parent_path(), error);
        fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, error);
        if (error) {
            std::fprintf(stderr, "halcyon-content: cannot copy %s: %s\n", entry.path().c_str(),
                         error.message().c_str());
            return false;
        }
        ++copied;
    }
    return !error;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <content dir> <data dir>\n", argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const fs::path content = argv[1], data = argv[2];
    int copied = 0;
    if (!copyTree(content, data, copied))
        return 1;
    std::printf("[content] content/: %d hand-written files updated\n", copied);

    std::error_code error;
    fs::create_directories(data / "models", error);
    bool ok = true;
    MeshWriter town;
    for (const MeshAsset& asset : meshAssets()) {
        const MeshWriter mesh = asset.generate();
        if (std::string(asset.name) == "scene")
            town = mesh;
        // A voxel source every triangle of which the capture can take whole.
        const size_t overflows = asset.voxelCells > 0 ? mesh.voxelOverflows(asset.voxelCells) : 0;
        if (overflows)
            std::printf("[content] models/%s.rmzh: %zu triangles too large for voxels of 1/%g m\n",
                        asset.name, overflows, double(asset.voxelCells));
        const fs::path path = data / "models" / (std::string(asset.name) + ".rmzh");
        const bool saved = !overflows && mesh.save(path.string());
        std::printf("[content] models/%s.rmzh: %zu vertices, %zu triangles, %zu ranges%s\n",
                    asset.name, mesh.vertices.size(), mesh.indices.size() / 3, mesh.ranges.size(),
                    saved ? "" : " -- FAILED");
        ok = ok && saved;
    }

    fs::create_directories(data / "scenes", error);
    const TownHeights heights(town);
    for (const SceneAsset& asset : sceneAssets()) {
        const SceneContent part = asset.build(heights);
        std::string why;
        const bool sceneSaved = part.scene.save(sceneFilePath(data.string(), asset.name), &why);
        std::printf("[content] scenes/%s.lwz: %zu items%s%s\n", asset.name,
                    part.scene.scene.items.size(), sceneSaved ? "" : " -- FAILED: ", why.c_str());
        const bool cacheSaved = part.cache.save(cacheFilePath(data.string(), asset.name));
        std::printf("[content] %s.dat%s\n", asset.name, cacheSaved ? "" : " -- FAILED");
        ok = ok && sceneSaved && cacheSaved;
    }

    const double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("[content] benchmark: generation took %.2f s\n", seconds);
    std::fflush(stdout);
    return ok ? 0 : 1;
}
