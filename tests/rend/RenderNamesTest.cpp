// The description file's words for render enumerations and its size expressions, without a GL
// context: every name of every table, the fallbacks for unknown or wrongly cased words, and the
// GL values the indices stand for.
#include "rend/Device.h"
#include "rend/Framebuffer.h"
#include "rend/Query.h"
#include "rend/RenderNames.h"
#include "rend/Sampler.h"
#include "rend/Texture.h"
#include "rend/TextureCube.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Unknown words: a near miss in case, a stray blank, a neighbour table's word, nothing.
const char* const unknownNames[] = {"Linear", "linear ", "clamp_to_edge", "", "color8"};

// One row of a name table: the word the description file uses, the index the lookup stores, and
// the GL enum that the table's ToGL function returns for that index.
struct NamedValue {
    const char* name;
    int32_t index;
    GLenum gl;
};

} // namespace

// Only the width text varies here. The height text "screen" keeps 720 in every case, so each case
// checks that one dimension's text never touches the other.
TEST(RenderNames, ParseSizeKeepsOrDividesTheScreenOrReadsANumber)
{
    // Traced: "screen/3" gives 1280 / 3 = 426 with the remainder dropped. "screen/0" and
    // "screen/-2" give 1280, as division by one would. "fullscreen/2" halves because the word is
    // matched anywhere in the text. "Screen" does not match, is no number either, and keeps 1280.
    // "256px" reads only its leading digits.
    const struct { const char* name; const char* text; int32_t expected; } cases[] = {
        {"screen", "screen", 1280},
        {"quarter", "screen/4", 320},
        {"half", "screen/2", 640},
        {"blanks around the divisor", "screen / 8", 160},
        {"integer division", "screen/3", 426},
        {"slash without number", "screen/", 1280},
        {"slash with text", "screen/x", 1280},
        {"zero divisor divides by one", "screen/0", 1280},
        {"negative divisor divides by one", "screen/-2", 1280},
        {"screen inside other text", "fullscreen/2", 640},
        {"plain", "512", 512},
        {"plain with trailing text", "256px", 256},
        {"not a number keeps the screen", "wide", 1280},
        {"empty keeps the screen", "", 1280},
        {"wrong case is not screen", "Screen", 1280},
    };
    for (const auto& c : cases) {
        // Both values are reset for every case because parseSize updates them in place, and one
        // case's result must not become the next case's screen size.
        int32_t width = 1280, height = 720;
        parseSize(c.text, "screen", width, height);
        EXPECT_EQ(width, c.expected) << c.name;
        EXPECT_EQ(height, 720) << c.name;
    }
}

TEST(RenderNames, ParseSizeReadsWidthAndHeightEachFromItsOwnText)
{
    int32_t width = 1280, height = 720;
    // Each dimension is scaled from its own starting value: "screen/4" on the height gives 720 / 4
    // = 180, not a quarter of the width.
    parseSize("128", "screen/4", width, height);
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 180);
}

TEST(RenderNames, FiltersByNameAndUnknownNamesKeepTheOutput)
{
    const NamedValue filters[] = {
        {"nearest", 0, GL_NEAREST},
        {"linear", 1, GL_LINEAR},
        {"nearest mipmap nearest", 2, GL_NEAREST_MIPMAP_NEAREST},
        {"linear mipmap nearest", 3, GL_LINEAR_MIPMAP_NEAREST},
        {"nearest mipmap linear", 4, GL_NEAREST_MIPMAP_LINEAR},
        {"linear mipmap linear", 5, GL_LINEAR_MIPMAP_LINEAR},
    };
    for (const NamedValue& f : filters) {
        int32_t minFilter = -1, magFilter = -1;
        // The fixed word "nearest" puts index 0 in the magnification output, so each row also
        // shows that the two outputs are written separately.
        lookupFilter(f.name, "nearest", minFilter, magFilter);
        EXPECT_EQ(minFilter, f.index) << f.name;
        EXPECT_EQ(magFilter, 0) << f.name;
        // Swapping the words shows that the same table serves the magnification filter, mipmap
        // words included.
        lookupFilter("nearest", f.name, minFilter, magFilter);
        EXPECT_EQ(minFilter, 0) << f.name;
        EXPECT_EQ(magFilter, f.index) << f.name;
        EXPECT_EQ(filterToGL(f.index), f.gl) << f.name;
    }
    for (const char* unknown : unknownNames) {
        // Starting from 3 and 5 rather than -1 shows that an unknown word leaves the earlier value
        // in place instead of resetting it.
        int32_t minFilter = 3, magFilter = 5;
        lookupFilter(unknown, unknown, minFilter, magFilter);
        EXPECT_EQ(minFilter, 3) << '"' << unknown << '"';
        EXPECT_EQ(magFilter, 5) << '"' << unknown << '"';
    }
}

TEST(RenderNames, WrapsByNameWithClampAndEdgeBothClampingToTheEdge)
{
    // Two words share index 0, so wrapToGL(0) gives GL_CLAMP_TO_EDGE whether the file said "edge"
    // or "clamp".
    const NamedValue wraps[] = {
        {"edge", 0, GL_CLAMP_TO_EDGE},
        {"clamp", 0, GL_CLAMP_TO_EDGE},
        {"repeat", 1, GL_REPEAT},
        {"border", 2, GL_CLAMP_TO_BORDER},
        {"mirrored repeat", 3, GL_MIRRORED_REPEAT},
    };
    for (const NamedValue& w : wraps) {
        int32_t s = -1, t = -1, r = -1;
        // t and r get the fixed words "border" (index 2) and "repeat" (index 1), so each of the
        // three outputs is shown to read its own word.
        lookupWrap(w.name, "border", "repeat", s, t, r);
        EXPECT_EQ(s, w.index) << w.name;
        EXPECT_EQ(t, 2) << w.name;
        EXPECT_EQ(r, 1) << w.name;
        EXPECT_EQ(wrapToGL(s), w.gl) << w.name;
    }
    for (const char* unknown : unknownNames) {
        // Three different starting values make it visible if an unknown word wrote any output, or
        // wrote one output's value into another.
        int32_t s = 3, t = 2, r = 1;
        lookupWrap(unknown, unknown, unknown, s, t, r);
        EXPECT_EQ(s, 3) << '"' << unknown << '"';
        EXPECT_EQ(t, 2) << '"' << unknown << '"';
        EXPECT_EQ(r, 1) << '"' << unknown << '"';
    }
}

TEST(RenderNames, CompareFunctionsAndModesByName)
{
    // The words are abbreviated, for example "nequal". The spelled-out "notequal" appears among
    // the unknown words below and is not accepted.
    const NamedValue functions[] = {
        {"always", 0, GL_ALWAYS}, {"less", 1, GL_LESS},       {"lequal", 2, GL_LEQUAL},
        {"equal", 3, GL_EQUAL},   {"nequal", 4, GL_NOTEQUAL}, {"gequal", 5, GL_GEQUAL},
        {"greater", 6, GL_GREATER}, {"never", 7, GL_NEVER},
    };
    for (const NamedValue& f : functions) {
        int32_t function = -1;
        lookupCompareFunction(f.name, function);
        EXPECT_EQ(function, f.index) << f.name;
        EXPECT_EQ(compareFunctionToGL(function), f.gl) << f.name;
    }
    const NamedValue modes[] = {{"ref", 0, GL_COMPARE_REF_TO_TEXTURE}, {"none", 1, GL_NONE}};
    for (const NamedValue& m : modes) {
        int32_t mode = -1;
        lookupCompareMode(m.name, mode);
        EXPECT_EQ(mode, m.index) << m.name;
        EXPECT_EQ(compareModeToGL(mode), m.gl) << m.name;
    }
    // Unknown words are matched exactly against both tables: a capital letter or a trailing blank
    // is enough to miss, and the outputs keep 6 and 0.
    for (const char* unknown : {"notequal", "Less", "ref ", ""}) {
        int32_t function = 6, mode = 0;
        lookupCompareFunction(unknown, function);
        lookupCompareMode(unknown, mode);
        EXPECT_EQ(function, 6) << '"' << unknown << '"';
        EXPECT_EQ(mode, 0) << '"' << unknown << '"';
    }
}

TEST(RenderNames, FormatsByNameMatchTheirTableRowsAndUnknownNamesGiveNoFormat)
{
    // Each row pairs a name with the index lookupFormat returns and the internal format in
    // pixelFormat's row for that index. Every named row is also expected to have storage.
    const struct { const char* name; int32_t index; GLenum internalFormat; } formats[] = {
        {"red_8", 0, GL_R8},
        {"red_green_88", 1, GL_RG8},
        {"rgb_888", 2, GL_RGB8},
        {"rgba_8888", 3, GL_RGBA8},
        {"depth_16", 4, GL_DEPTH_COMPONENT16},
        {"depth_24", 5, GL_DEPTH_COMPONENT24},
        {"depth_32", 6, GL_DEPTH_COMPONENT32},
        {"depth_stencil_24_8", 7, GL_DEPTH24_STENCIL8},
        {"red_fp16", 8, GL_R16F},
        {"red_fp32", 9, GL_R32F},
        {"depth_fp32", 10, GL_DEPTH_COMPONENT32F},
        {"rgba_fp16", 11, GL_RGBA16F},
        {"rgba_fp32", 12, GL_RGBA32F},
        {"rgb_fp32", 13, GL_RGB32F},
        {"red_green_fp32", 14, GL_RG32F},
        {"depth_stencil_fp32_8", 15, GL_DEPTH32F_STENCIL8},
    };
    for (const auto& f : formats) {
        EXPECT_EQ(lookupFormat(f.name), f.index) << f.name;
        EXPECT_EQ(pixelFormat(f.index).internalFormat, f.internalFormat) << f.name;
        EXPECT_TRUE(formatHasStorage(f.index)) << f.name;
    }
    // The compressed rows and "no format" have no name, so no word reaches them.
    for (int32_t format = FormatCompressedFirst; format < FormatCount; ++format) {
        // A null name is what keeps these rows out of reach of lookupFormat.
        EXPECT_EQ(pixelFormat(format).name, nullptr) << format;
        EXPECT_FALSE(formatHasStorage(format)) << format;
    }
    // Unlike the other lookups, which leave their output alone, lookupFormat returns NoFormat for
    // a word it does not know, including the bare prefix "depth".
    for (const char* unknown : {"RGBA_8888", "rgba8", "depth", "", "red_8 "})
        EXPECT_EQ(lookupFormat(unknown), NoFormat) << '"' << unknown << '"';
    // Indices outside the table read as "no format" rather than past its end.
    EXPECT_EQ(pixelFormat(-1).internalFormat, 0u);
    // FormatCount is one past the last row, the first index outside the table on the high side.
    EXPECT_EQ(pixelFormat(FormatCount).internalFormat, 0u);
}

TEST(RenderNames, AttachmentsByNameAndUnknownNamesAttachNothing)
{
    const NamedValue attachments[] = {
        {"color0", 0, GL_COLOR_ATTACHMENT0}, {"color1", 1, GL_COLOR_ATTACHMENT1},
        {"color2", 2, GL_COLOR_ATTACHMENT2}, {"color3", 3, GL_COLOR_ATTACHMENT3},
        {"color4", 4, GL_COLOR_ATTACHMENT4}, {"color5", 5, GL_COLOR_ATTACHMENT5},
        {"color6", 6, GL_COLOR_ATTACHMENT6}, {"color7", 7, GL_COLOR_ATTACHMENT7},
        {"depth", 8, GL_DEPTH_ATTACHMENT},   {"stencil", 9, GL_STENCIL_ATTACHMENT},
        {"depth_stencil", 10, GL_DEPTH_STENCIL_ATTACHMENT},
    };
    for (const NamedValue& a : attachments) {
        EXPECT_EQ(lookupAttachment(a.name), a.index) << a.name;
        EXPECT_EQ(attachmentToGL(a.index), a.gl) << a.name;
    }
    // An unknown attachment word returns AttachmentNone, and attachmentToGL turns that into
    // GL_NONE.
    for (const char* unknown : unknownNames)
        EXPECT_EQ(lookupAttachment(unknown), AttachmentNone) << '"' << unknown << '"';
    EXPECT_EQ(attachmentToGL(AttachmentNone), static_cast<GLenum>(GL_NONE));
}

TEST(RenderNames, IndexTablesGiveTheirGLValuesAndNothingOutsideThem)
{
    // Each entry is an index-to-GL function with its expected enums listed in index order.
    const struct {
        const char* name;
        GLenum (*toGL)(int32_t);
        std::vector<GLenum> values;
    } tables[] = {
        {"texture type", textureTypeToGL,
         {GL_TEXTURE_1D, GL_TEXTURE_1D_ARRAY, GL_TEXTURE_2D, GL_TEXTURE_2D_ARRAY,
          GL_TEXTURE_2D_MULTISAMPLE, GL_TEXTURE_2D_MULTISAMPLE_ARRAY, GL_TEXTURE_3D,
          GL_TEXTURE_CUBE_MAP, GL_RENDERBUFFER, GL_TEXTURE_BUFFER, GL_TEXTURE_RECTANGLE}},
        {"swizzle", swizzleToGL, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA, GL_ONE, GL_ZERO}},
        {"cube face", cubeFaceToGL,
         {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
          GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
          GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z}},
        {"query type", queryTypeToGL,
         {GL_PRIMITIVES_GENERATED, GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, GL_SAMPLES_PASSED,
          GL_ANY_SAMPLES_PASSED, GL_TIME_ELAPSED}},
        {"filter", filterToGL,
         {GL_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
          GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR_MIPMAP_LINEAR}},
        {"wrap", wrapToGL, {GL_CLAMP_TO_EDGE, GL_REPEAT, GL_CLAMP_TO_BORDER, GL_MIRRORED_REPEAT}},
    };
    for (const auto& table : tables) {
        const int32_t count = static_cast<int32_t>(table.values.size());
        // values[i] must equal toGL(i), so the position in each list is the stored index that the
        // description's words resolve to.
        for (int32_t i = 0; i < count; ++i)
            EXPECT_EQ(table.toGL(i), table.values[i]) << table.name << " " << i;
        // An index from a damaged record maps to 0, which GL refuses with a logged error.
        EXPECT_EQ(table.toGL(-1), 0u) << table.name;
        // count is the first index past the last entry, so together with -1 both edges of every
        // table are checked.
        EXPECT_EQ(table.toGL(count), 0u) << table.name;
    }
}
