// The mesh file parse without GL: layout from the flags, every section as stored, and each way a
// file can be wrong (magic, version, truncation, lying counts, index sizes, indices and draw
// ranges outside the data) answering false with its one log line.
#include "LoggedWorkDir.h"
#include "MeshFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Parses the bytes with the log open in a private directory; log receives its lines.
struct Parse {
    explicit Parse(const std::vector<uint8_t>& bytes, bool readSkinning = true)
    {
        LoggedWorkDir dir;
        InputStream in(bytes);
        ok = parseMeshData(in, data, readSkinning);
        log = dir.log();
    }

    MeshData data;
    bool ok = false;
    std::vector<std::string> log;
};

using Change = std::function<void(MeshFile&)>;

struct FaultCase {
    const char* name;
    Change change;
    std::string line;
};

void expectFaults(const std::vector<FaultCase>& cases)
{
    for (const FaultCase& c : cases) {
        MeshFile file = skinnedQuad();
        c.change(file);
        const Parse parse(file.bytes());
        EXPECT_FALSE(parse.ok) << c.name;
        EXPECT_EQ(parse.log, std::vector<std::string>{c.line}) << c.name;
    }
}

} // namespace

TEST(MeshDataTest, FlagsGiveTheStrideAndTheAttributeOffsets)
{
    const struct {
        uint32_t flags;
        int32_t stride;
        int32_t offsets[5]; // position, normal, tangent, texcoord, colour
    } cases[] = {
        {0x09, 20, {0, -1, -1, 12, -1}},
        {0x1f, 52, {0, 12, 24, 40, 48}},
        {0x12, 16, {-1, 0, -1, -1, 12}},
        {0x20, 0, {-1, -1, -1, -1, -1}}, // skinning adds nothing to a vertex
        {0xc1, 12, {0, -1, -1, -1, -1}}, // bits above 0x20 mean nothing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(meshStride(c.flags), c.stride) << std::hex << c.flags;
        for (int a = 0; a < 5; ++a)
            EXPECT_EQ(meshAttributeOffset(c.flags, meshAttributes[a].flag), c.offsets[a])
                << std::hex << c.flags << " attribute " << a;
    }
}

TEST(MeshDataTest, EverySectionReadsAsStored)
{
    MeshFile file = skinnedQuad();
    file.flags |= 0x0100; // only the first byte of the stored flags counts
    const Parse parse(file.bytes());
    ASSERT_TRUE(parse.ok) << testing::PrintToString(parse.log);
    const MeshData& data = parse.data;
    EXPECT_EQ(data.flags, 0x29u);
    EXPECT_EQ(data.stride, 20);
    EXPECT_EQ(data.vertexCount, 4u);
    EXPECT_EQ(data.vertices, file.vertexBytes);
    EXPECT_EQ(data.indexSize, 2);
    ASSERT_EQ(data.indexCount, 6u);
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(data.index(i), file.indices[i]);
    ASSERT_EQ(data.bins.size(), 1u);
    EXPECT_EQ(data.bins[0].indexCount, 6);
    EXPECT_EQ(data.bins[0].highestVertex, 3);
    EXPECT_EQ(data.bins[0].primitive, 4);
    EXPECT_EQ(data.boneNames, (std::vector<std::string>{"hip", "spine"}));
    ASSERT_EQ(data.skinRecords.size(), 2u);
    EXPECT_EQ(data.skinRecords[1].values[2], 6u);
    EXPECT_TRUE(parse.log.empty());
}

TEST(MeshDataTest, IndicesAreTwoOrFourBytesWide)
{
    const struct {
        uint16_t indexSize;
        bool ok;
    } cases[] = {{2, true}, {4, true}, {0, false}, {1, false}, {3, false}, {8, false}};
    for (const auto& c : cases) {
        MeshFile file;
        file.indexSize = c.indexSize;
        file.indices = {3, 2, 1, 0, 1, 2};
        const Parse parse(file.bytes());
        EXPECT_EQ(parse.ok, c.ok) << c.indexSize;
        if (c.ok) {
            EXPECT_EQ(parse.data.indices.size(), 6u * c.indexSize);
            EXPECT_EQ(parse.data.index(0), 3u) << c.indexSize;
        } else {
            EXPECT_EQ(parse.log, std::vector<std::string>{"Invalid index size "
                                                          + std::to_string(c.indexSize)});
        }
    }
}

// The quad's sections start at 0, 8, 24 (vertices), 104, 116 (indices), 128 (bins), 140 (bin
// records) and 164 (skinning).
TEST(MeshDataTest, WrongMagicsAndVersionsFailWithTheirLine)
{
    expectFaults({
        {"mesh magic", [](MeshFile& f) { f.meshMagic = "RMSX"; }, "Invalid mesh header"},
        {"mesh version 0x0100", [](MeshFile& f) { f.meshVersion = 0x0100; },
         "Invalid mesh header version"},
        {"vertex magic", [](MeshFile& f) { f.vertexMagic = "VTXB"; },
         "Invalid vertex attrib header"},
        {"vertex version", [](MeshFile& f) { f.vertexVersion = 0x0102; },
         "Invalid vertex attrib header version"},
        {"index magic without its blank",
         [](MeshFile& f) { f.indexMagic = std::string("IDX\0", 4); }, "Invalid index header"},
        {"index version", [](MeshFile& f) { f.indexVersion = 0x0001; },
         "Invalid index header version"},
        {"bin magic", [](MeshFile& f) { f.binMagic = "IBIM"; },
         "Invalid index-bin header at pos 128"},
        {"bin version", [](MeshFile& f) { f.binVersion = 0x0100; },
         "Invalid index-bin header version"},
        {"skinning magic", [](MeshFile& f) { f.skinMagic = "SKIM"; },
         "Invalid skinning header at pos 164"},
        {"skinning version compared as 32 bits", [](MeshFile& f) { f.skinVersion = 0x10101; },
         "Invalid skinning header version"},
    });
}

// Each file ends one byte into the part; nothing past the data is read and each part names
// itself.
TEST(MeshDataTest, AFileCutInAnySectionFailsWithThatSection)
{
    const struct {
        MeshPart part;
        const char* line;
    } cases[] = {
        {MeshHeaderPart, "Truncated mesh header"},
        {VertexHeaderPart, "Truncated vertex attrib header"},
        {VertexDataPart, "Truncated vertex data"},
        {IndexHeaderPart, "Truncated index header"},
        {IndexDataPart, "Truncated index data"},
        {BinHeaderPart, "Truncated index-bin header"},
        {BinRecordsPart, "Truncated index-bin records"},
        {SkinHeaderPart, "Truncated skinning header"},
        {BoneNamesPart, "Truncated skinning bone names"},
        {SkinRecordsPart, "Truncated skinning records"},
    };
    std::array<size_t, MeshEndPart + 1> starts{};
    const std::vector<uint8_t> whole = skinnedQuad().bytes(&starts);
    for (const auto& c : cases) {
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + starts[c.part] + 1);
        const Parse parse(cut);
        EXPECT_FALSE(parse.ok) << c.line;
        EXPECT_EQ(parse.log, std::vector<std::string>{c.line});
    }
    EXPECT_TRUE(Parse(whole).ok);
}

// Counts far beyond what the file holds are weighed against the bytes left before anything is
// allocated: each fails at once instead of asking for gigabytes.
TEST(MeshDataTest, CountsLargerThanTheDataAreRefused)
{
    expectFaults({
        {"vertex count", [](MeshFile& f) { f.vertexCount = 0x7fffffff; },
         "Truncated vertex data"},
        {"index count", [](MeshFile& f) { f.indexCount = 0xffffffff; }, "Truncated index data"},
        {"bin count", [](MeshFile& f) { f.binCount = 0xffffffff; },
         "Truncated index-bin records"},
        {"bone count", [](MeshFile& f) { f.boneCount = 0xffffffff; },
         "Truncated skinning bone names"},
        {"record count", [](MeshFile& f) { f.recordCount = 0xffffffff; },
         "Truncated skinning records"},
        // A count a little too large is not caught by size: it eats into the next section, whose
        // magic then fails.
        {"one vertex too many", [](MeshFile& f) { f.vertexCount = 5; }, "Invalid index header"},
        {"vertices of no bytes", [](MeshFile& f) { f.flags = MeshSkinning; f.vertexCount = 9; },
         "Vertex count 9 without vertex attributes"},
    });
}

// A draw from any of these would read outside the buffers on the GPU.
TEST(MeshDataTest, IndicesAndDrawRangesOutsideTheDataAreRefused)
{
    auto bin = [](int32_t first, int32_t count, int32_t lowest, int32_t highest) {
        return [=](MeshFile& f) { f.bins.push_back({first, 0, count, lowest, highest, 4}); };
    };
    expectFaults({
        {"index past the vertices", [](MeshFile& f) { f.indices[5] = 4; },
         "Index 4 at 5 beyond the 4 vertices"},
        {"range past the indices", bin(3, 4, 0, 3), "Index-bin 1 reaches past the index data"},
        {"negative first index", bin(-1, 3, 0, 3), "Index-bin 1 reaches past the index data"},
        {"negative index count", bin(0, -3, 0, 3), "Index-bin 1 reaches past the index data"},
        {"first index near the int limit", bin(0x7fffffff, 6, 0, 3),
         "Index-bin 1 reaches past the index data"},
        {"highest vertex past the vertices", bin(0, 6, 0, 4),
         "Index-bin 1 reaches past the vertex data"},
        {"negative lowest vertex", bin(0, 6, -1, 3), "Index-bin 1 reaches past the vertex data"},
        {"lowest above highest", bin(0, 6, 3, 2), "Index-bin 1 reaches past the vertex data"},
    });
    // A range that draws nothing names no vertex, so its vertex range is not held against it.
    MeshFile empty;
    empty.vertexBytes.clear();
    empty.indices.clear();
    empty.bins = {{0, 0, 0, 0, 0, 4}};
    EXPECT_TRUE(Parse(empty.bytes()).ok);
}

TEST(MeshDataTest, BoneNamesEndAtTheirNulOrAtTheirField)
{
    MeshFile file = skinnedQuad();
    const std::string full(128, 'x');
    file.boneNames = {"hip", full, "toe"};
    const Parse parse(file.bytes());
    ASSERT_TRUE(parse.ok);
    EXPECT_EQ(parse.data.boneNames, (std::vector<std::string>{"hip", full, "toe"}));
}

TEST(MeshDataTest, SkinningIsReadOnlyWhenAnnouncedAndAskedFor)
{
    MeshFile broken = skinnedQuad();
    broken.skinMagic = "XXXX";
    MeshFile unannounced = skinnedQuad();
    std::vector<uint8_t> bytes = unannounced.bytes();
    unannounced.flags &= ~uint32_t(MeshSkinning);
    // Same bytes after the bins, but the flags do not announce them: they are trailing data.
    std::vector<uint8_t> trailing = unannounced.bytes();
    trailing.insert(trailing.end(), bytes.begin() + trailing.size(), bytes.end());

    const Parse notAsked(broken.bytes(), false);
    EXPECT_TRUE(notAsked.ok);
    EXPECT_TRUE(notAsked.data.boneNames.empty());
    const Parse notAnnounced(trailing, true);
    EXPECT_TRUE(notAnnounced.ok);
    EXPECT_TRUE(notAnnounced.data.boneNames.empty());
}
