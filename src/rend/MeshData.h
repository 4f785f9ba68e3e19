// The engine's mesh file ("RMSH", plain or gzip) parsed into plain bytes and records, without GL:
// the GPU and software mesh loads share it, and so can tests and fuzzers.
// A MeshData that parsed is sound: the byte arrays hold exactly count × size bytes, every index
// names a vertex, and every draw range lies inside the index and vertex data.
#pragma once

#include "core/Stream.h"

#include <cstdint>
#include <string>
#include <vector>

// A mesh part's draw range: first index, a reserved word, index count, lowest and highest
// vertex, primitive (Device.h's Primitive; mesh files store the number).
struct DrawRange {
    int32_t firstIndex = 0;
    int32_t reserved = 0;
    int32_t indexCount = 0;
    int32_t lowestVertex = 0;
    int32_t highestVertex = 0;
    int32_t primitive = 0;
};

// Vertex attribute flags, in the order the attributes are stored within a vertex.
enum MeshFlag : uint32_t {
    MeshPosition = 0x01,  // 3 floats
    MeshNormal = 0x02,    // 3 floats
    MeshTangent = 0x04,   // 4 floats
    MeshTexcoord = 0x08,  // 2 floats
    MeshColour = 0x10,    // 4 unsigned bytes
    MeshSkinning = 0x20,  // a skinning section follows the index bins; adds nothing to a vertex
};

struct MeshAttribute {
    uint32_t flag;
    int32_t semantic; // BufferObject.h's Semantic
    int32_t components;
    int32_t bytes;
};
// The five vertex attributes in storage order.
extern const MeshAttribute meshAttributes[5];

// Bytes of one vertex under these flags (only the first byte of the stored flags counts).
int32_t meshStride(uint32_t flags);
// Byte offset of the attribute within a vertex, or -1 when the flags leave it out.
int32_t meshAttributeOffset(uint32_t flags, uint32_t flag);

// A skin record: three 32-bit values kept in file order (nothing in the engine reads them).
struct SkinRecord {
    uint32_t values[3];
};

struct MeshData {
    uint32_t flags = 0; // the stored flags' first byte
    int32_t stride = 0;
    uint32_t vertexCount = 0;
    std::vector<uint8_t> vertices; // vertexCount × stride bytes, interleaved as stored
    int32_t indexSize = 0;         // 2 or 4
    uint32_t indexCount = 0;
    std::vector<uint8_t> indices;  // indexCount × indexSize bytes, little-endian
    std::vector<DrawRange> bins;
    std::vector<std::string> boneNames;
    std::vector<SkinRecord> skinRecords;

    // Set (with the false answer) when everything up to the index-bin header read well and
    // only that header's version word was wrong: the software load keeps what came before.
    bool binVersionRejected = false;

    // Index i widened to 32 bits; i < indexCount.
    uint32_t index(uint32_t i) const;
};

// Reads one mesh from the stream's position. False after logging one line on any failure:
// a wrong magic or version, a section cut short, a count the rest of the data cannot hold, an
// index size other than 2 or 4, an index beyond the vertices, a draw range outside the data.
// The skinning section is read only when readSkinning is set and the flags announce it.
bool parseMeshData(InputStream& in, MeshData& out, bool readSkinning);
