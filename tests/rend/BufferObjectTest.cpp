// Buffers without a GL context: the index tables stored records rely on, and the rules for
// vertex attribute descriptions.
#include "rend/BufferObject.h"

#include <gtest/gtest.h>

// Each table is walked index by index because the index is the integer that stored records carry,
// so the order of each list is the contract; SCOPED_TRACE names the table in any failure message.
TEST(BufferObjectTest, IndexTablesMapToGLAndGuardTheirEnds)
{
    const struct {
        const char* name;
        GLenum (*toGL)(int32_t);
        std::vector<GLenum> table;
    } tables[] = {
        {"targets", bufferTargetToGL,
         {GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER, GL_PIXEL_PACK_BUFFER, GL_PIXEL_UNPACK_BUFFER,
          GL_UNIFORM_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER, GL_TEXTURE_BUFFER,
          GL_DRAW_INDIRECT_BUFFER, GL_DISPATCH_INDIRECT_BUFFER, GL_ATOMIC_COUNTER_BUFFER,
          GL_SHADER_STORAGE_BUFFER}},
        {"usages", bufferUsageToGL,
         {GL_STREAM_DRAW, GL_STREAM_READ, GL_STREAM_COPY, GL_STATIC_DRAW, GL_STATIC_READ,
          GL_STATIC_COPY, GL_DYNAMIC_DRAW, GL_DYNAMIC_READ, GL_DYNAMIC_COPY}},
        {"map access", mapAccessToGL, {GL_READ_ONLY, GL_WRITE_ONLY, GL_READ_WRITE, GL_NONE}},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.name);
        for (size_t i = 0; i < t.table.size(); ++i)
            EXPECT_EQ(t.toGL(static_cast<int32_t>(i)), t.table[i]) << i;
        // An index from a damaged file gives GL_NONE, which GL refuses with a logged error.
        EXPECT_EQ(t.toGL(-1), GLenum(GL_NONE));
        // One past the last row is the first index out of range on the high side, for example 11
        // for the eleven buffer targets, and it must give GL_NONE just as -1 does.
        EXPECT_EQ(t.toGL(static_cast<int32_t>(t.table.size())), GLenum(GL_NONE));
    }

    // Indices 0 to 7 have names, with 7 itself named UNKNOWN, so the fallback for 8 and -1 reads
    // the same as a real row.
    const char* const semantics[] = {"POSITION", "NORMAL",     "COLOR",       "TANGENT",
                                     "TEXCOORD", "BONE_INDEX", "BONE_WEIGHT", "UNKNOWN"};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_STREQ(semanticName(i), semantics[i]);
    EXPECT_STREQ(semanticName(8), "UNKNOWN");
    EXPECT_STREQ(semanticName(-1), "UNKNOWN");
}

// Target 0 and 1 are the GL_ARRAY_BUFFER and GL_ELEMENT_ARRAY_BUFFER rows of the targets table
// above, access 3 is the GL_NONE row of the map access table, and a new index buffer assumes
// 2-byte indices.
TEST(BufferObjectTest, KindsStartWithTheirTargetAndDefaults)
{
    VertexBuffer vertices;
    IndexBuffer indices;
    EXPECT_EQ(vertices.target, 0);
    EXPECT_EQ(indices.target, 1);
    EXPECT_EQ(indices.indexSize, 2);
    for (const BufferObject* buffer : {static_cast<BufferObject*>(&vertices),
                                       static_cast<BufferObject*>(&indices)}) {
        EXPECT_EQ(buffer->access, 3);
        EXPECT_EQ(buffer->usage, StaticDraw);
        EXPECT_EQ(buffer->name, 0u);
    }
    EXPECT_EQ(vertices.attributeCount, 0);
    EXPECT_EQ(vertices.stride, 0);
    EXPECT_FALSE(vertices.flag);
}

// All cases go to one buffer in order, so accepted attributes pile up and a rejected one must
// leave both the count and the stored slots untouched.
TEST(BufferObjectTest, AttributeDescriptionsNeedRoomAndAnOffsetWithinTheStride)
{
    VertexBuffer buffer;
    buffer.stride = 32;
    const struct {
        const char* name;
        int32_t semantic, offset, components;
        bool accepted;
    } cases[] = {
        {"position", SemanticPosition, 0, 3, true},
        {"negative offset", SemanticNormal, -4, 3, false},
        {"beyond the stride", SemanticNormal, 36, 3, false},
        {"normal", SemanticNormal, 12, 3, true},
        {"texcoord", SemanticTexcoord, 24, 2, true},
        {"offset equal to the stride", SemanticColor, 32, 4, true},
        {"fifth", SemanticTangent, 0, 3, true},
        {"sixth", SemanticBoneIndex, 0, 4, true},
        {"seventh", SemanticBoneWeight, 0, 4, true},
        {"eighth", SemanticUnknown, 0, 1, false},
    };
    // Accepted attributes are expected in attributes[] in acceptance order with no gap where a
    // rejected case fell, so the running count doubles as the next slot to check.
    int32_t expectedCount = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With stride 32, offset 32 is accepted and 36 refused, so an offset equal to the stride
        // counts as within it.
        EXPECT_EQ(buffer.addAttribute(c.semantic, c.offset, c.components), c.accepted);
        if (c.accepted) {
            const VertexAttribute& stored = buffer.attributes[expectedCount++];
            EXPECT_EQ(stored.semantic, c.semantic);
            EXPECT_EQ(stored.offset, c.offset);
            EXPECT_EQ(stored.components, c.components);
        }
        EXPECT_EQ(buffer.attributeCount, expectedCount);
    }
    // Seven cases are accepted and the eighth refused with seven stored, which the test ties to
    // maxAttributes being 7.
    EXPECT_EQ(expectedCount, VertexBuffer::maxAttributes);

    VertexBuffer noStride; // the stride must come first
    // With the stride still 0, offset 12 lies beyond it and is refused, while offset 0 equals the
    // stride and passes by the same inclusive rule.
    EXPECT_FALSE(noStride.addAttribute(SemanticNormal, 12, 3));
    EXPECT_TRUE(noStride.addAttribute(SemanticPosition, 0, 3));
}
