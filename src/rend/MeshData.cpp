// parseMeshData: the mesh file's sections in order, each checked before it is trusted. Counts
// are weighed against the bytes left before anything is allocated, so a lying header costs one
// log line, never a read past the data or an allocation beyond the file's own size.
#include "rend/MeshData.h"

#include "core/Log.h"
#include "rend/BufferObject.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

const MeshAttribute meshAttributes[5] = {
    {MeshPosition, SemanticPosition, 3, 12},
    {MeshNormal, SemanticNormal, 3, 12},
    {MeshTangent, SemanticTangent, 4, 16},
    {MeshTexcoord, SemanticTexcoord, 2, 8},
    {MeshColour, SemanticColor, 4, 4},
};

int32_t meshStride(uint32_t flags)
{
    int32_t stride = 0;
    for (const MeshAttribute& attribute : meshAttributes)
        if (flags & attribute.flag)
            stride += attribute.bytes;
    return stride;
}

int32_t meshAttributeOffset(uint32_t flags, uint32_t flag)
{
    int32_t offset = 0;
    for (const MeshAttribute& attribute : meshAttributes) {
        if (attribute.flag == flag)
            return (flags & flag) ? offset : -1;
        if (flags & attribute.flag)
            offset += attribute.bytes;
    }
    return -1;
}

uint32_t MeshData::index(uint32_t i) const
{
    const uint8_t* at = indices.data() + size_t(i) * size_t(indexSize);
    uint32_t value = at[0] | uint32_t(at[1]) << 8;
    if (indexSize == 4)
        value |= uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
    return value;
}

namespace {

const uint16_t sectionVersion = 0x0101;
const size_t boneNameBytes = 128;
const size_t binRecordBytes = 24;
const size_t skinRecordBytes = 12;
const size_t maxHeaderBytes = 16;

uint16_t u16(const uint8_t* at) { return uint16_t(at[0] | at[1] << 8); }
uint32_t u32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
int32_t i32(const uint8_t* at) { return static_cast<int32_t>(u32(at)); }

bool fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool fail(const char* format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    Log::instance()->writeLine(text);
    return false;
}

// A section header: magic, size, version width, and the line for each way it can be wrong.
struct Section {
    const char* magic;
    size_t size;
    bool wideVersion; // the skinning section compares its version as 32 bits, the others as 16
    const char* truncated;
    const char* wrongMagic; // may hold one %d: the offset where the header starts
    const char* wrongVersion;
};

const Section meshSection = {"RMSH", 8, false, "Truncated mesh header", "Invalid mesh header",
                             "Invalid mesh header version"};
const Section vertexSection = {"VTXA", 16, false, "Truncated vertex attrib header",
                               "Invalid vertex attrib header",
                               "Invalid vertex attrib header version"};
const Section indexSection = {"IDX ", 12, false, "Truncated index header", "Invalid index header",
                              "Invalid index header version"};
const Section binSection = {"IBIN", 12, false, "Truncated index-bin header",
                            "Invalid index-bin header at pos %d",
                            "Invalid index-bin header version"};
const Section skinSection = {"SKIN", 16, true, "Truncated skinning header",
                             "Invalid skinning header at pos %d",
                             "Invalid skinning header version"};

enum class HeaderCheck { Good, Wrong, WrongVersion };

HeaderCheck readHeader(InputStream& in, const Section& section, uint8_t (&header)[maxHeaderBytes])
{
    const size_t headerAt = in.tell();
    if (!in.read(header, section.size)) {
        fail("%s", section.truncated);
        return HeaderCheck::Wrong;
    }
    if (std::memcmp(header, section.magic, 4) != 0) {
        fail(section.wrongMagic, static_cast<int>(headerAt));
        return HeaderCheck::Wrong;
    }
    const uint32_t version = section.wideVersion ? u32(header + 4) : u16(header + 4);
    if (version != sectionVersion) {
        fail("%s", section.wrongVersion);
        return HeaderCheck::WrongVersion;
    }
    return HeaderCheck::Good;
}

// count records of size bytes each. The product is formed only after the count is known to fit
// in what is left, so neither the multiplication nor the allocation can run away.
bool readBlock(InputStream& in, std::vector<uint8_t>& out, uint64_t count, size_t size,
               const char* truncated)
{
    if (size != 0 && count > in.remaining() / size)
        return fail("%s", truncated);
    out.resize(size_t(count) * size);
    return in.read(out.data(), out.size());
}

bool readVertices(InputStream& in, MeshData& out)
{
    uint8_t header[maxHeaderBytes];
    if (readHeader(in, vertexSection, header) != HeaderCheck::Good)
        return false;
    out.flags = header[8];
    out.stride = meshStride(out.flags);
    out.vertexCount = u32(header + 12);
    // Vertices of no bytes would let draw ranges and indices name any number of them while the
    // buffer holds nothing, and a software load would make a record for each.
    if (out.stride == 0 && out.vertexCount != 0)
        return fail("Vertex count %u without vertex attributes", out.vertexCount);
    return readBlock(in, out.vertices, out.vertexCount, size_t(out.stride),
                     "Truncated vertex data");
}

bool readIndices(InputStream& in, MeshData& out)
{
    uint8_t header[maxHeaderBytes];
    if (readHeader(in, indexSection, header) != HeaderCheck::Good)
        return false;
    out.indexSize = u16(header + 6);
    if (out.indexSize != 2 && out.indexSize != 4)
        return fail("Invalid index size %d", out.indexSize);
    out.indexCount = u32(header + 8);
    if (!readBlock(in, out.indices, out.indexCount, size_t(out.indexSize), "Truncated index data"))
        return false;
    // An index past the vertices makes the GPU read outside the vertex buffer and the software
    // load read outside its vertex records.
    for (uint32_t i = 0; i < out.indexCount; ++i)
        if (out.index(i) >= out.vertexCount)
            return fail("Index %u at %u beyond the %u vertices", out.index(i), i, out.vertexCount);
    return true;
}

// A draw of the range must stay inside the index data and name only vertices that exist.
bool checkBin(const DrawRange& bin, uint32_t number, const MeshData& out)
{
    if (bin.firstIndex < 0 || bin.indexCount < 0
        || int64_t(bin.firstIndex) + bin.indexCount > int64_t(out.indexCount))
        return fail("Index-bin %u reaches past the index data", number);
    // A range that draws nothing needs no vertices; glDrawRangeElements refuses end < start.
    if (bin.indexCount > 0
        && (bin.lowestVertex < 0 || bin.highestVertex < bin.lowestVertex
            || uint32_t(bin.highestVertex) >= out.vertexCount))
        return fail("Index-bin %u reaches past the vertex data", number);
    return true;
}

bool readBins(InputStream& in, MeshData& out)
{
    uint8_t header[maxHeaderBytes];
    const HeaderCheck check = readHeader(in, binSection, header);
    out.binVersionRejected = check == HeaderCheck::WrongVersion;
    if (check != HeaderCheck::Good)
        return false;
    std::vector<uint8_t> records;
    if (!readBlock(in, records, u32(header + 8), binRecordBytes, "Truncated index-bin records"))
        return false;
    out.bins.resize(records.size() / binRecordBytes);
    for (size_t b = 0; b < out.bins.size(); ++b) {
        const uint8_t* at = records.data() + b * binRecordBytes;
        DrawRange& bin = out.bins[b];
        bin.firstIndex = i32(at);
        bin.reserved = i32(at + 4);
        bin.indexCount = i32(at + 8);
        bin.lowestVertex = i32(at + 12);
        bin.highestVertex = i32(at + 16);
        bin.primitive = i32(at + 20);
        if (!checkBin(bin, uint32_t(b), out))
            return false;
    }
    return true;
}

bool readSkinning(InputStream& in, MeshData& out)
{
    uint8_t header[maxHeaderBytes];
    if (readHeader(in, skinSection, header) != HeaderCheck::Good)
        return false;
    std::vector<uint8_t> names;
    if (!readBlock(in, names, u32(header + 8), boneNameBytes, "Truncated skinning bone names"))
        return false;
    for (size_t at = 0; at < names.size(); at += boneNameBytes) {
        // A field without its NUL ends at the field: the name is cut, nothing past it is read.
        const char* field = reinterpret_cast<const char*>(names.data() + at);
        out.boneNames.emplace_back(field, strnlen(field, boneNameBytes));
    }
    std::vector<uint8_t> records;
    if (!readBlock(in, records, u32(header + 12), skinRecordBytes, "Truncated skinning records"))
        return false;
    out.skinRecords.resize(records.size() / skinRecordBytes);
    for (size_t r = 0; r < out.skinRecords.size(); ++r)
        for (int v = 0; v < 3; ++v)
            out.skinRecords[r].values[v] = u32(records.data() + r * skinRecordBytes + 4 * v);
    return true;
}

} // namespace

bool parseMeshData(InputStream& in, MeshData& out, bool readSkinningSection)
{
    out = MeshData();
    uint8_t header[maxHeaderBytes];
    if (readHeader(in, meshSection, header) != HeaderCheck::Good || !readVertices(in, out)
        || !readIndices(in, out) || !readBins(in, out))
        return false;
    if (readSkinningSection && (out.flags & MeshSkinning))
        return readSkinning(in, out);
    return true;
}
