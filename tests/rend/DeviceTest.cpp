// The device's state tables without a GL context: every named value stands at the row its
// number gives (the numbers are the engine's, so a name inserted mid-enum would shift them), the
// row holds the GL value the name says, and an index from a damaged record reads the first row.
#include "rend/Device.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Each list names its enum values in row order, so value == i proves that a name's number is its
// row and toGL(value) proves that the row holds the right GL value.
TEST(DeviceTables, NamedValuesGiveTheirGLValuesAndOutsideIndicesTheFirstRow)
{
    const struct {
        const char* name;
        GLenum (*toGL)(int32_t);
        std::vector<std::pair<int32_t, GLenum>> rows; // in table order
    } tables[] = {
        {"blend factor", blendFactorToGL,
         {{BlendZero, GL_ZERO},
          {BlendOne, GL_ONE},
          {BlendSourceAlpha, GL_SRC_ALPHA},
          {BlendOneMinusSourceAlpha, GL_ONE_MINUS_SRC_ALPHA},
          {BlendDestinationAlpha, GL_DST_ALPHA},
          {BlendOneMinusDestinationAlpha, GL_ONE_MINUS_DST_ALPHA},
          {BlendSourceColor, GL_SRC_COLOR},
          {BlendOneMinusSourceColor, GL_ONE_MINUS_SRC_COLOR},
          {BlendDestinationColor, GL_DST_COLOR},
          {BlendOneMinusDestinationColor, GL_ONE_MINUS_DST_COLOR}}},
        {"blend equation", blendEquationToGL,
         {{BlendEquationAdd, GL_FUNC_ADD},
          {BlendEquationMin, GL_MIN},
          {BlendEquationMax, GL_MAX},
          {BlendEquationSubtract, GL_FUNC_SUBTRACT},
          {BlendEquationReverseSubtract, GL_FUNC_REVERSE_SUBTRACT}}},
        {"compare function", compareFunctionToGL,
         {{CompareAlways, GL_ALWAYS},
          {CompareLess, GL_LESS},
          {CompareLessEqual, GL_LEQUAL},
          {CompareEqual, GL_EQUAL},
          {CompareNotEqual, GL_NOTEQUAL},
          {CompareGreaterEqual, GL_GEQUAL},
          {CompareGreater, GL_GREATER},
          {CompareNever, GL_NEVER}}},
        {"stencil operation", stencilOperationToGL,
         {{StencilZero, GL_ZERO},
          {StencilKeep, GL_KEEP},
          {StencilReplace, GL_REPLACE},
          {StencilIncrement, GL_INCR},
          {StencilDecrement, GL_DECR},
          {StencilInvert, GL_INVERT},
          {StencilIncrementWrap, GL_INCR_WRAP},
          {StencilDecrementWrap, GL_DECR_WRAP}}},
        {"front face", frontFaceToGL,
         {{FrontFaceClockwise, GL_CW}, {FrontFaceCounterClockwise, GL_CCW}}},
        {"cull face", cullFaceToGL,
         {{CullFront, GL_FRONT}, {CullBack, GL_BACK}, {CullFrontAndBack, GL_FRONT_AND_BACK}}},
        {"polygon offset mode", polygonOffsetModeToGL,
         {{PolygonOffsetFill, GL_POLYGON_OFFSET_FILL},
          {PolygonOffsetLine, GL_POLYGON_OFFSET_LINE},
          {PolygonOffsetPoint, GL_POLYGON_OFFSET_POINT}}},
    };
    for (const auto& table : tables) {
        const int32_t count = static_cast<int32_t>(table.rows.size());
        for (int32_t i = 0; i < count; ++i) {
            const auto& [value, gl] = table.rows[i];
            EXPECT_EQ(value, i) << table.name << ": the name of row " << i;
            EXPECT_EQ(table.toGL(value), gl) << table.name << " " << i;
        }
        // Unlike the buffer tables, which answer GL_NONE, these tables fall back to their first
        // row for -1 and for count, for example 10 with the blend factors, so a bad index reads
        // GL_ZERO for a blend factor, GL_ALWAYS for a compare function and GL_FRONT for a cull
        // face.
        EXPECT_EQ(table.toGL(-1), table.rows[0].second) << table.name;
        EXPECT_EQ(table.toGL(count), table.rows[0].second) << table.name;
    }
}
