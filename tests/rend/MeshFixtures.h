// Mesh files written byte by byte for the mesh tests. Every field is written as the test sets
// it, counts included (unset counts follow the data), so a fixture can lie the way a broken
// file does. The default is a viewport-filling quad: flags 0x09 (position and texture
// coordinate, stride 20), six 2-byte indices, one triangle bin.
#pragma once

#include "rend/MeshData.h"

#include <array>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

enum MeshPart {
    MeshHeaderPart, VertexHeaderPart, VertexDataPart, IndexHeaderPart, IndexDataPart,
    BinHeaderPart, BinRecordsPart, SkinHeaderPart, BoneNamesPart, SkinRecordsPart, MeshEndPart,
};

inline std::vector<uint8_t> floatBytes(std::initializer_list<float> values)
{
    std::vector<uint8_t> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

struct MeshFile {
    std::string meshMagic = "RMSH";
    uint16_t meshVersion = 0x0101;
    std::string vertexMagic = "VTXA";
    uint16_t vertexVersion = 0x0101;
    uint32_t flags = 0x09;
    std::optional<uint32_t> vertexCount; // default: vertexBytes / stride
    // Corners (-1,-1), (1,-1), (1,1), (-1,1), every texture coordinate (0.25, 0.75).
    std::vector<uint8_t> vertexBytes = floatBytes({
        -1, -1, 0, 0.25f, 0.75f,  1, -1, 0, 0.25f, 0.75f,
         1,  1, 0, 0.25f, 0.75f, -1,  1, 0, 0.25f, 0.75f,
    });
    std::string indexMagic = "IDX ";
    uint16_t indexVersion = 0x0101;
    uint16_t indexSize = 2;
    std::optional<uint32_t> indexCount;
    std::vector<uint32_t> indices = {0, 1, 2, 0, 2, 3}; // written at indexSize bytes each
    std::string binMagic = "IBIN";
    uint16_t binVersion = 0x0101;
    std::optional<uint32_t> binCount;
    std::vector<DrawRange> bins = {{0, 0, 6, 0, 3, 4}};
    // Written only when flags has 0x20.
    std::string skinMagic = "SKIN";
    uint32_t skinVersion = 0x0101;
    std::optional<uint32_t> boneCount;
    std::vector<std::string> boneNames = {"hip", "spine"}; // 128 chars or more: no NUL
    std::optional<uint32_t> recordCount;
    std::vector<SkinRecord> records = {{{1, 2, 3}}, {{4, 5, 6}}};

    // The file; starts (when given) receives the offset each part begins at.
    std::vector<uint8_t> bytes(std::array<size_t, MeshEndPart + 1>* starts = nullptr) const
    {
        std::vector<uint8_t> out;
        auto mark = [&](MeshPart part) { if (starts) (*starts)[part] = out.size(); };
        auto u16 = [&](uint32_t v) { out.push_back(uint8_t(v)); out.push_back(uint8_t(v >> 8)); };
        auto u32 = [&](uint32_t v) { u16(v & 0xffff); u16(v >> 16); };
        auto tag = [&](const std::string& t) { out.insert(out.end(), t.begin(), t.end()); };
        const uint32_t stride = uint32_t(meshStride(flags));

        mark(MeshHeaderPart);
        tag(meshMagic); u16(meshVersion); u16(0);
        mark(VertexHeaderPart);
        tag(vertexMagic); u16(vertexVersion); u16(0); u32(flags);
        u32(vertexCount.value_or(stride ? uint32_t(vertexBytes.size() / stride) : 0));
        mark(VertexDataPart);
        out.insert(out.end(), vertexBytes.begin(), vertexBytes.end());
        mark(IndexHeaderPart);
        tag(indexMagic); u16(indexVersion); u16(indexSize);
        u32(indexCount.value_or(uint32_t(indices.size())));
        mark(IndexDataPart);
        for (uint32_t index : indices)
            for (int b = 0; b < indexSize; ++b)
                out.push_back(uint8_t(b < 4 ? index >> (8 * b) : 0));
        mark(BinHeaderPart);
        tag(binMagic); u16(binVersion); u16(0); u32(binCount.value_or(uint32_t(bins.size())));
        mark(BinRecordsPart);
        for (const DrawRange& bin : bins)
            for (int32_t value : {bin.firstIndex, bin.reserved, bin.indexCount, bin.lowestVertex,
                                  bin.highestVertex, bin.primitive})
                u32(uint32_t(value));
        if (flags & MeshSkinning) {
            mark(SkinHeaderPart);
            tag(skinMagic); u32(skinVersion);
            u32(boneCount.value_or(uint32_t(boneNames.size())));
            u32(recordCount.value_or(uint32_t(records.size())));
            mark(BoneNamesPart);
            for (const std::string& name : boneNames) {
                std::vector<uint8_t> field(128, 0);
                std::memcpy(field.data(), name.data(), std::min<size_t>(name.size(), 128));
                out.insert(out.end(), field.begin(), field.end());
            }
            mark(SkinRecordsPart);
            for (const SkinRecord& record : records)
                for (uint32_t value : record.values)
                    u32(value);
        }
        mark(MeshEndPart);
        return out;
    }

    void write(const std::string& path) const
    {
        const std::vector<uint8_t> file = bytes();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
};

// The quad with its skinning section.
inline MeshFile skinnedQuad()
{
    MeshFile file;
    file.flags |= MeshSkinning;
    return file;
}
