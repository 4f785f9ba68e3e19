// Device: the render-state cache, bindings, standard matrices, clears and draws.
// Two cache entries deliberately differ from a fresh context and other code relies on both:
// the colour clamps are cached as on (a fresh context has fixed-only clamping), and the blend
// equation is cached as MIN while the context starts with ADD. The blend states built in code
// all carry the MIN index, so no equation call goes out and ADD stays in force; once another
// index has been applied (a material's zero-filled state says ADD), MIN is issued for real.
#include "rend/Device.h"

#include "core/Log.h"
#include "rend/DeviceError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

static const char* const sourceUnit = "src/rend/Device";

// Global flag written by each Device constructor: true when the GL vendor string is missing or
// lacks the substring tested there. It stays false until a Device is built.
bool nonNvidiaDriver = false;

namespace {

// Row i is the GL value for engine index i, so row order must follow the enums in Device.h. The
// static_asserts below check only the row counts, not the order.
const GLenum blendFactors[] = {
    GL_ZERO, GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,
    GL_ONE_MINUS_DST_ALPHA, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_DST_COLOR,
    GL_ONE_MINUS_DST_COLOR,
};
// Engine equation 0 is ADD and 1 is MIN, so the MIN index the cache starts with (see the unit
// comment) selects row 1 here.
const GLenum blendEquations[] = {
    GL_FUNC_ADD, GL_MIN, GL_MAX, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT,
};
// Row 0 is ALWAYS, so an out-of-range depth or stencil function falls back to a test that always
// passes.
const GLenum compareFunctions[] = {
    GL_ALWAYS, GL_LESS, GL_LEQUAL, GL_EQUAL, GL_NOTEQUAL, GL_GEQUAL, GL_GREATER, GL_NEVER,
};
// Row 0 is ZERO, so an out-of-range stencil operation falls back to clearing the stencil value.
const GLenum stencilOperations[] = {
    GL_ZERO, GL_KEEP, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP,
};
const GLenum frontFaces[] = {GL_CW, GL_CCW};
const GLenum cullFaces[] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};
// Rows 0..2 are fill, line and point. setRasterizerState enables and disables these as
// capabilities, so an out-of-range mode falls back to the fill offset.
const GLenum polygonOffsetModes[] = {
    GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT,
};
// One name per row: a name added to an enum in Device.h without its row here would silently map
// to the first row.
static_assert(std::size(blendFactors) == BlendOneMinusDestinationColor + 1, "blend factor rows");
static_assert(std::size(blendEquations) == BlendEquationReverseSubtract + 1, "equation rows");
static_assert(std::size(compareFunctions) == CompareNever + 1, "compare function rows");
static_assert(std::size(stencilOperations) == StencilDecrementWrap + 1, "stencil rows");
static_assert(std::size(frontFaces) == FrontFaceCounterClockwise + 1, "front face rows");
static_assert(std::size(cullFaces) == CullFrontAndBack + 1, "cull face rows");
static_assert(std::size(polygonOffsetModes) == PolygonOffsetPoint + 1, "polygon offset rows");

// Out-of-range indices come from files; they map to the table's first entry rather than past
// its end.
template <size_t N>
GLenum lookup(const GLenum (&table)[N], int32_t index)
{
    // For example, blend factor 12 or -1 (blendFactors has 10 rows) yields GL_ZERO. Unlike
    // BufferObject's lookups, which return GL_NONE, the fallback here is always a valid enum, so
    // the GL call still succeeds.
    return (index >= 0 && static_cast<size_t>(index) < N) ? table[index] : table[0];
}

const float identity4[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float identity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Converts the cached bools into GL booleans for the mask calls below.
GLboolean glBool(bool value)
{
    return value ? GL_TRUE : GL_FALSE;
}

} // namespace

// Public wrappers so other units can translate stored indices with the same first-row fallback.
GLenum blendFactorToGL(int32_t factor) { return lookup(blendFactors, factor); }
GLenum blendEquationToGL(int32_t equation) { return lookup(blendEquations, equation); }
GLenum compareFunctionToGL(int32_t function) { return lookup(compareFunctions, function); }
GLenum stencilOperationToGL(int32_t operation) { return lookup(stencilOperations, operation); }
GLenum frontFaceToGL(int32_t face) { return lookup(frontFaces, face); }
GLenum cullFaceToGL(int32_t face) { return lookup(cullFaces, face); }
GLenum polygonOffsetModeToGL(int32_t mode) { return lookup(polygonOffsetModes, mode); }

// Every standard matrix starts as identity, so a program bound before any setMatrix call receives
// identity for each slot it declares.
Device::Device()
{
    for (auto& m : matrices4)
        std::memcpy(m, identity4, sizeof(identity4));
    for (auto& m : matrices3)
        std::memcpy(m, identity3, sizeof(identity3));

    // The default vertex array stays bound whenever no other array is set.
    // setVertexArrayObject(nullptr) and resetDevice rebind it.
    defaultVertexArray = new VertexArrayObject();
    defaultVertexArray->create();
    defaultVertexArray->bind();

    // Culling is turned on in GL directly, without going through the rasterizer cache. resetDevice
    // does the same after applying a default RasterizerState.
    glEnable(GL_CULL_FACE);
    CHECK_GL("Device::Device");

    const GLubyte* vendor = glGetString(GL_VENDOR);
    CHECK_GL("Device::Device");
    // A null vendor string also counts as non-matching, so the flag is true when the query fails.
    nonNvidiaDriver = !vendor || !std::strstr(reinterpret_cast<const char*>(vendor), "NVIDIA");
}

// Clears the held references, then unbinds any vertex array in GL before dropping the default
// array reference.
Device::~Device()
{
    currentFramebuffer = nullptr;
    currentProgram = nullptr;
    currentVertexBuffer = nullptr;
    currentIndexBuffer = nullptr;
    boundVertexArray = nullptr;
    glBindVertexArray(0);
    CHECK_GL("Device::~Device");
    defaultVertexArray = nullptr;
    currentSamplerSet = nullptr;
    transformFeedbackBuffer = nullptr;
}

// The old target is unbound before the new one is bound. Passing null only unbinds and leaves the
// viewport and scissor untouched.
void Device::setFramebuffer(Framebuffer* framebuffer)
{
    if (currentFramebuffer)
        currentFramebuffer->unbind();
    currentFramebuffer = framebuffer;
    if (!framebuffer)
        return;
    framebuffer->bind();
    // The viewport always covers the whole target. The scissor is cut to the clip square: with a
    // clip of 256 and a 1920x1080 target the box is 256x256, and with no clip it is 1920x1080.
    glViewport(0, 0, framebuffer->width, framebuffer->height);
    CHECK_GL("Device::setFramebuffer");
    glScissor(0, 0, clipPixels > 0 ? std::min(clipPixels, framebuffer->width) : framebuffer->width,
              clipPixels > 0 ? std::min(clipPixels, framebuffer->height) : framebuffer->height);
    CHECK_GL("Device::setFramebuffer");
}

void Device::setBackbuffer(int32_t width, int32_t height)
{
    // With no framebuffer current the back buffer is already the target; the viewport is left
    // as the caller set it.
    if (!currentFramebuffer)
        return;
    // Unbinds the framebuffer and routes drawing and reading back to the default back buffer, with
    // a viewport and scissor sized from the caller's width and height.
    currentFramebuffer->unbind();
    currentFramebuffer = nullptr;
    glDrawBuffer(GL_BACK);
    CHECK_GL("Device::setBackbuffer");
    glReadBuffer(GL_BACK);
    CHECK_GL("Device::setBackbuffer");
    glViewport(0, 0, width, height);
    CHECK_GL("Device::setBackbuffer");
    glScissor(0, 0, clipPixels > 0 ? std::min(clipPixels, width) : width,
              clipPixels > 0 ? std::min(clipPixels, height) : height);
    CHECK_GL("Device::setBackbuffer");
}

// Attributes with a negative location are not active in the program and had no array enabled, so
// they are skipped.
void Device::disableVertexAttribArrays(Program* program)
{
    for (const auto& entry : program->attributes) {
        if (entry.second.location < 0)
            continue;
        glDisableVertexAttribArray(static_cast<GLuint>(entry.second.location));
        CHECK_GL("Device::DisableVertexAttribArray");
    }
}

// The matrices a pass sets once for every program it binds: projection (and its inverse),
// texture, shadow and view-normal. Per-object matrices arrive through setMatrix4/3.
void Device::uploadGlobalMatrices()
{
    // Needs a current program; setProgram calls this only after binding one.
    Program* program = currentProgram.get();
    const uint32_t bits = program->standardUniformBits;
    // A slot is uploaded only when the program's standard-uniform bit for that index is set and
    // the uniform is found. Matrices go out with transpose on, so the stored arrays are row-major.
    for (int32_t index : {ProjectionMatrix, ProjectionMatrixInverse, TextureMatrix, ShadowMatrix}) {
        if (!(bits & (1u << index)))
            continue;
        const UniformInfo* uniform = program->findUniform(standardMatrixName(index));
        if (!uniform)
            continue;
        glUniformMatrix4fv(uniform->location, 1, GL_TRUE, matrices4[index]);
        CHECK_GL("Device::setProgram");
    }
    if (bits & (1u << ViewNormalMatrix)) {
        if (const UniformInfo* uniform = program->findUniform(standardMatrixName(ViewNormalMatrix))) {
            glUniformMatrix3fv(uniform->location, 1, GL_TRUE, matrices3[ViewNormalMatrix - 11]);
            CHECK_GL("Device::setProgram");
        }
    }
}

void Device::setProgram(Program* program)
{
    // While program binding is disabled the call does nothing and the previous program stays
    // current.
    if (!programBindingEnabled)
        return;
    if (currentProgram) {
        // Attribute arrays of the old program are disabled before it is unbound, so none stay
        // enabled for locations the next program may not feed.
        disableVertexAttribArrays(currentProgram.get());
        currentProgram->unbind();
    }
    currentProgram = program;
    if (!program)
        return;
    program->bind();
    uploadGlobalMatrices();
}

void Device::setMatrix4(const float* matrix, int32_t index)
{
    // Only the 4x4 slots 0..ShadowMatrix are accepted; any other index is ignored without storing
    // anything.
    if (index < 0 || index > ShadowMatrix)
        return;
    // The slot is always stored and is uploaded now only if the bound program declares that
    // standard matrix.
    std::memcpy(matrices4[index], matrix, sizeof(matrices4[index]));
    // With no program bound the slot is only stored; the next setProgram uploads what it needs.
    if (currentProgram && (currentProgram->standardUniformBits & (1u << index)))
        currentProgram->setUniformMatrix4fv(standardMatrixName(index), matrices4[index]);
}

void Device::setMatrix3(const float* matrix, int32_t index)
{
    // 3x3 slots run from NormalMatrix up to StandardMatrixCount and are stored at index minus
    // NormalMatrix.
    if (index < NormalMatrix || index >= StandardMatrixCount)
        return;
    std::memcpy(matrices3[index - NormalMatrix], matrix, sizeof(matrices3[0]));
    if (currentProgram && (currentProgram->standardUniformBits & (1u << index)))
        currentProgram->setUniformMatrix3fv(standardMatrixName(index),
                                            matrices3[index - NormalMatrix]);
}

void Device::setVertexArrayObject(VertexArrayObject* array)
{
    // Any previously set array is unbound first, so a null argument leaves only the default array
    // bound.
    if (boundVertexArray) {
        glBindVertexArray(0);
        CHECK_GL("Device::setVertexArrayObject");
        boundVertexArray = nullptr;
    }
    if (array) {
        boundVertexArray = array;
        glBindVertexArray(array->name);
        CHECK_GL("Device::setVertexArrayObject");
        // The array's index size picks the draw index type: 2 gives 16-bit indices, and any other
        // value gives 32-bit indices of 4 bytes each.
        indexType = array->indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
        indexSize = array->indexSize == 2 ? 2 : 4;
    } else {
        // The index type stays as it was: callers that draw from the default array set up
        // their own indices.
        defaultVertexArray->bind();
    }
}

void Device::setVertexBuffer(VertexBuffer* buffer)
{
    // The buffer is recorded and bound even without a program, but attribute pointers are set only
    // if a program is already current. Call setProgram first.
    currentVertexBuffer = buffer;
    if (!buffer)
        return;
    glBindBuffer(bufferTargetToGL(buffer->target), buffer->name);
    CHECK_GL("Device::setVertexBuffer");
    Program* program = currentProgram.get();
    if (!program)
        return;
    for (int32_t i = 0; i < buffer->attributeCount; ++i) {
        const VertexAttribute& description = buffer->attributes[i];
        // Attributes are matched by semantic name against the program's declared inputs. Count and
        // type come from the program, and stride and offset come from the buffer.
        const AttributeInfo* attribute = program->findAttribute(semanticName(description.semantic));
        if (!attribute || attribute->location < 0)
            continue;
        const GLuint location = static_cast<GLuint>(attribute->location);
        // The byte offset travels as a pointer into the bound buffer: with stride 32 and a normal
        // at offset 12, each vertex's normal is read 12 bytes past its start.
        glVertexAttribPointer(location, attribute->count, attribute->type, GL_FALSE,
                              buffer->stride,
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(description.offset)));
        CHECK_GL("Device::setVertexBuffer");
        glEnableVertexAttribArray(location);
        CHECK_GL("Device::setVertexBuffer");
    }
}

void Device::setSamplerSet(SamplerSet* set)
{
    // While sampler binding is disabled, neither the set nor its bindings change.
    if (!samplerBindingEnabled)
        return;
    if (currentSamplerSet)
        currentSamplerSet->unbindSampler();
    currentSamplerSet = set;
    if (set)
        set->bindSampler();
}

void Device::setSampler(const std::string& name, Texture* texture)
{
    if (!samplerBindingEnabled || !currentProgram || !texture)
        return;
    // A name the program does not know is entered with unit 0, like a fresh table entry.
    const int32_t unit = currentProgram->samplers[name].unit;
    // The texture is bound to the unit the program assigned to that sampler name.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    CHECK_GL("Device::setSampler");
    texture->bind();
}

void Device::setBlendState(const BlendState& s)
{
    BlendState& cache = blendCache;
    // Only bits that differ between the new and cached masks are sent, for draw buffers 0..3. For
    // example, cached 0b0001 and new 0b0011 give changed 0b0010, so only buffer 1 gets glEnablei.
    if (s.drawBufferMask != cache.drawBufferMask) {
        const uint32_t changed = static_cast<uint32_t>(s.drawBufferMask ^ cache.drawBufferMask);
        for (GLuint i = 0; i < 4; ++i) {
            if (!(changed & (1u << i)))
                continue;
            if (static_cast<uint32_t>(s.drawBufferMask) & (1u << i))
                glEnablei(GL_BLEND, i);
            else
                glDisablei(GL_BLEND, i);
            CHECK_GL("Device::setBlendState");
        }
        cache.drawBufferMask = s.drawBufferMask;
    }

    // Factors are compared and sent only while blending is wanted. When blending is off, the
    // cached factors stay as last sent.
    if (s.enabled) {
        if (!cache.enabled) {
            glEnable(GL_BLEND);
            CHECK_GL("Device::setBlendState");
            cache.enabled = true;
            // The log line is written only on the transition to enabled, and only when the
            // draw-buffer mask is zero.
            if (s.drawBufferMask == 0) // kept word for word: tools grep logs for it
                Log::instance()->writeLine("DETTE SKAL ALDRI SKJE MED BlendState!!!");
        }
        if (s.sourceColor != cache.sourceColor || s.sourceAlpha != cache.sourceAlpha
            || s.destinationColor != cache.destinationColor
            || s.destinationAlpha != cache.destinationAlpha) {
            // Zero for both alpha factors means "same as colour": a separate zero/zero alpha
            // pair cannot be expressed.
            if (s.sourceAlpha == 0 && s.destinationAlpha == 0)
                glBlendFunc(blendFactorToGL(s.sourceColor), blendFactorToGL(s.destinationColor));
            else
                glBlendFuncSeparate(blendFactorToGL(s.sourceColor),
                                    blendFactorToGL(s.destinationColor),
                                    blendFactorToGL(s.sourceAlpha),
                                    blendFactorToGL(s.destinationAlpha));
            CHECK_GL("Device::setBlendState");
            cache.sourceColor = s.sourceColor;
            cache.sourceAlpha = s.sourceAlpha;
            cache.destinationColor = s.destinationColor;
            cache.destinationAlpha = s.destinationAlpha;
        }
    } else if (cache.enabled) {
        glDisable(GL_BLEND);
        CHECK_GL("Device::setBlendState");
        cache.enabled = false;
    }

    // The equation is compared even when blending is off, so it is sent regardless of the enable
    // state.
    if (s.equation != cache.equation) {
        glBlendEquation(blendEquationToGL(s.equation));
        CHECK_GL("Device::setBlendState");
        cache.equation = s.equation;
    }

    // The colour mask is compared channel by channel and sent as one call when any channel
    // differs.
    if (!std::equal(s.colorMask, s.colorMask + 4, cache.colorMask)) {
        glColorMask(glBool(s.colorMask[0]), glBool(s.colorMask[1]), glBool(s.colorMask[2]),
                    glBool(s.colorMask[3]));
        CHECK_GL("Device::setBlendState");
        std::copy(s.colorMask, s.colorMask + 4, cache.colorMask);
    }
}

void Device::setDepthStencilState(const DepthStencilState& s)
{
    DepthStencilState& cache = depthStencilCache;
    if (s.depthTest) {
        if (!cache.depthTest) {
            glEnable(GL_DEPTH_TEST);
            CHECK_GL("Device::setDepthStencilState");
            cache.depthTest = true;
        }
        // The depth function is compared only while the test is wanted, so a change made while the
        // test is off goes out on the next call that enables it.
        if (s.depthFunction != cache.depthFunction) {
            glDepthFunc(compareFunctionToGL(s.depthFunction));
            CHECK_GL("Device::setDepthStencilState");
            cache.depthFunction = s.depthFunction;
        }
    } else if (cache.depthTest) {
        // The function is left alone while the test is off; it goes out once the test is on.
        glDisable(GL_DEPTH_TEST);
        CHECK_GL("Device::setDepthStencilState");
        cache.depthTest = false;
    }

    // The depth write mask is independent of the test: a disabled test with writes on still needs
    // the mask sent.
    if (s.depthWrite != cache.depthWrite) {
        glDepthMask(glBool(s.depthWrite));
        CHECK_GL("Device::setDepthStencilState");
        cache.depthWrite = s.depthWrite;
    }

    if (s.depthClamp != cache.depthClamp) {
        if (s.depthClamp) {
            glEnable(GL_DEPTH_CLAMP);
            CHECK_GL("Device::setDepthStencilState");
            // The range is sent sorted and only when clamping switches on. With near 1 and far 0
            // the call becomes glDepthRange(0, 1), and the cache stores the sorted pair.
            const float nearDepth = std::min(s.nearDepth, s.farDepth);
            const float farDepth = std::max(s.nearDepth, s.farDepth);
            glDepthRange(nearDepth, farDepth);
            CHECK_GL("Device::setDepthStencilState");
            cache.nearDepth = nearDepth;
            cache.farDepth = farDepth;
        } else {
            glDisable(GL_DEPTH_CLAMP);
            CHECK_GL("Device::setDepthStencilState");
        }
        cache.depthClamp = s.depthClamp;
    }

    if (s.stencilTest) {
        if (!cache.stencilTest) {
            glEnable(GL_STENCIL_TEST);
            CHECK_GL("Device::setDepthStencilState");
            cache.stencilTest = true;
        }
        // Stencil operations are compared only while the stencil test is wanted.
        if (s.stencilFail != cache.stencilFail || s.depthFail != cache.depthFail
            || s.depthPass != cache.depthPass) {
            glStencilOp(stencilOperationToGL(s.stencilFail), stencilOperationToGL(s.depthFail),
                        stencilOperationToGL(s.depthPass));
            CHECK_GL("Device::setDepthStencilState");
        }
        // The same value serves as the write mask and as the compare mask of glStencilFunc, so a
        // mask change also re-sends the function.
        const bool maskChanged = s.stencilMask != cache.stencilMask;
        if (maskChanged) {
            glStencilMask(s.stencilMask);
            CHECK_GL("Device::setDepthStencilState");
        }
        if (maskChanged || s.stencilReference != cache.stencilReference
            || s.stencilFunction != cache.stencilFunction) {
            glStencilFunc(compareFunctionToGL(s.stencilFunction), s.stencilReference,
                          s.stencilMask);
            CHECK_GL("Device::setDepthStencilState");
        }
        // All stencil fields are copied into the cache whenever the test is on, whether or not
        // each one changed.
        cache.stencilFail = s.stencilFail;
        cache.depthFail = s.depthFail;
        cache.depthPass = s.depthPass;
        cache.stencilMask = s.stencilMask;
        cache.stencilReference = s.stencilReference;
        cache.stencilFunction = s.stencilFunction;
    } else if (cache.stencilTest) {
        glDisable(GL_STENCIL_TEST);
        CHECK_GL("Device::setDepthStencilState");
        cache.stencilTest = false;
    }
}

void Device::setRasterizerState(const RasterizerState& s)
{
    RasterizerState& cache = rasterizerCache;
    // Each rasterizer field is compared with the cache and sent only when it differs.
    if (s.culling != cache.culling) {
        if (s.culling)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        CHECK_GL("Device::setRasterizerState");
        cache.culling = s.culling;
    }
    if (s.frontFace != cache.frontFace) {
        glFrontFace(frontFaceToGL(s.frontFace));
        CHECK_GL("Device::setRasterizerState");
        cache.frontFace = s.frontFace;
    }
    if (s.cullFace != cache.cullFace) {
        glCullFace(cullFaceToGL(s.cullFace));
        CHECK_GL("Device::setRasterizerState");
        cache.cullFace = s.cullFace;
    }
    // The cache holds the state asked for; the clip keeps the test on whatever was asked.
    if (s.scissor != cache.scissor) {
        // An active clip keeps the scissor test on even when the state asks for it off. setClip
        // reads the cached request when the clip is removed.
        if (s.scissor || clipPixels > 0)
            glEnable(GL_SCISSOR_TEST);
        else
            glDisable(GL_SCISSOR_TEST);
        CHECK_GL("Device::setRasterizerState");
        cache.scissor = s.scissor;
    }
    // Changes of a tenth or less are not worth a state change; the cache keeps the old value.
    if (std::fabs(s.pointSize - cache.pointSize) > 0.1f) {
        glPointSize(s.pointSize);
        CHECK_GL("Device::setRasterizerState");
        cache.pointSize = s.pointSize;
    }
    if (std::fabs(s.lineWidth - cache.lineWidth) > 0.1f) {
        glLineWidth(s.lineWidth);
        CHECK_GL("Device::setRasterizerState");
        cache.lineWidth = s.lineWidth;
    }
    // Core contexts know only the read clamp; fragment and vertex clamping went with the fixed
    // pipeline (shaders write what they write). Those two are cached but never sent, or every
    // material that flips them would log an invalid-enum error each frame.
    const struct { bool wanted; bool& cached; GLenum target; } clamps[] = {
        {s.clampFragmentColor, cache.clampFragmentColor, 0},
        {s.clampVertexColor, cache.clampVertexColor, 0},
        {s.clampReadColor, cache.clampReadColor, GL_CLAMP_READ_COLOR},
    };
    // Each clamp is updated in the cache when it differs. Only an entry with a nonzero target
    // reaches GL.
    for (const auto& clamp : clamps) {
        if (clamp.wanted == clamp.cached)
            continue;
        if (clamp.target) {
            glClampColor(clamp.target, clamp.wanted ? GL_TRUE : GL_FALSE);
            CHECK_GL("Device::setRasterizerState");
        }
        clamp.cached = clamp.wanted;
    }
    if (s.polygonOffset) {
        // Re-issued on every apply while the offset is on: the mode enable and the offset are
        // cheap, and a pass may have changed them behind the cache.
        if (cache.polygonOffsetMode != s.polygonOffsetMode) {
            // When the mode changes, the old mode's offset capability is turned off first, so only
            // one mode stays enabled.
            glDisable(polygonOffsetModeToGL(cache.polygonOffsetMode));
            CHECK_GL("Device::setRasterizerState");
        }
        glEnable(polygonOffsetModeToGL(s.polygonOffsetMode));
        CHECK_GL("Device::setRasterizerState");
        glPolygonOffset(s.polygonOffsetFactor, s.polygonOffsetUnits);
        CHECK_GL("Device::setRasterizerState");
        cache.polygonOffset = true;
        cache.polygonOffsetMode = s.polygonOffsetMode;
        cache.polygonOffsetFactor = s.polygonOffsetFactor;
        cache.polygonOffsetUnits = s.polygonOffsetUnits;
    } else if (cache.polygonOffset) {
        // Turning the offset off disables the cached mode's capability and leaves the stored
        // factor and units in the cache.
        glDisable(polygonOffsetModeToGL(cache.polygonOffsetMode));
        CHECK_GL("Device::setRasterizerState");
        cache.polygonOffset = false;
    }
}

void Device::beginTransformFeedback(Query* query, BufferObject* buffer)
{
    // The buffer is attached at binding index 0, or index 0 is cleared when it is null. Capture
    // always records points.
    transformFeedbackBuffer = buffer;
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, buffer ? buffer->name : 0);
    CHECK_GL("Device::beginTransformFeedback");
    glBeginTransformFeedback(GL_POINTS);
    CHECK_GL("Device::beginTransformFeedback");
    // The query starts after capture begins. endTransformFeedback stops capture before ending it,
    // then detaches index 0.
    if (query)
        query->begin();
    inTransformFeedback = true;
}

void Device::endTransformFeedback(Query* query)
{
    // Call only after beginTransformFeedback. The buffer binding and the device's record are both
    // cleared.
    glEndTransformFeedback();
    CHECK_GL("Device::endTransformFeedback");
    if (query)
        query->end();
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    CHECK_GL("Device::endTransformFeedback");
    transformFeedbackBuffer = nullptr;
    inTransformFeedback = false;
}

void Device::disableRasterization()
{
    setRasterizerDiscard(true);
}

void Device::enableRasterization()
{
    setRasterizerDiscard(false);
}

void Device::setRasterizerDiscard(bool discard)
{
    // Sent every time, with no comparison against the stored flag.
    rasterizerDiscard = discard;
    if (discard)
        glEnable(GL_RASTERIZER_DISCARD);
    else
        glDisable(GL_RASTERIZER_DISCARD);
    CHECK_GL("Device::setRasterizerDiscard");
}

void Device::programPointSize(bool enable)
{
    // Sent only on a change against the stored flag.
    if (enable == programPointSizeEnabled)
        return;
    if (enable)
        glEnable(GL_PROGRAM_POINT_SIZE);
    else
        glDisable(GL_PROGRAM_POINT_SIZE);
    CHECK_GL("Device::programPointSize");
    programPointSizeEnabled = enable;
}

void Device::setClearColor(float r, float g, float b, float a)
{
    // Clear values apply to later clear calls; none of these setters clears anything.
    glClearColor(r, g, b, a);
    CHECK_GL("Device::setClearColor");
}

void Device::setClearDepth(double depth)
{
    glClearDepth(depth);
    CHECK_GL("Device::setClearDepth");
}

void Device::setClearStencil(int32_t stencil)
{
    glClearStencil(stencil);
    CHECK_GL("Device::setClearStencil");
}

void Device::clear(GLbitfield mask)
{
    // glClear obeys the current colour, depth and stencil write masks and the scissor test, so set
    // those states before clearing.
    glClear(mask);
    CHECK_GL("Device::clear");
}

void Device::clearColorBuffer(int32_t drawBuffer, const float* rgba)
{
    // drawBuffer selects which colour attachment of the bound target is filled with the given
    // RGBA.
    glClearBufferfv(GL_COLOR, drawBuffer, rgba);
    CHECK_GL("Device::clearColorBuffer");
}

void Device::clearDepthStencilBuffer()
{
    // Resets depth to 1.0 (the far plane) and stencil to 0 in one call on the bound target.
    glClearBufferfi(GL_DEPTH_STENCIL, 0, 1.0f, 0);
    CHECK_GL("Device::clearDepthStencilBuffer");
}

namespace {
// A plain cast with no range check, so any engine value is sent as a GL primitive number.
GLenum primitiveToGL(int32_t primitive)
{
    // GL numbers its primitives 0 (points) to 13 (triangle strip adjacency), as the engine does.
    return static_cast<GLenum>(primitive);
}
static_assert(PrimitivePoints == GL_POINTS && PrimitiveTriangles == GL_TRIANGLES
                  && PrimitiveTriangleStrip == GL_TRIANGLE_STRIP && PrimitiveQuads == GL_QUADS
                  && PrimitiveTriangleStripAdjacency == GL_TRIANGLE_STRIP_ADJACENCY,
              "the primitive names pass through as GL's numbers");
} // namespace

void Device::drawRangeElements(int32_t primitive, uint32_t lowest, uint32_t highest, int32_t count,
                               int32_t first)
{
    // The first index becomes a byte offset into the bound element buffer: first 100 with 2-byte
    // indices starts 200 bytes in. lowest and highest bound the vertex indices that count indices
    // may reference.
    const uintptr_t offset = static_cast<uintptr_t>(first) * static_cast<uintptr_t>(indexSize);
    glDrawRangeElements(primitiveToGL(primitive), lowest, highest, count, indexType,
                        reinterpret_cast<const void*>(offset));
    CHECK_GL("Device::drawRangeElements");
}

void Device::drawElementsInstanced(int32_t primitive, int32_t count, int32_t first,
                                   int32_t instances)
{
    // Uses the same byte-offset rule, with the index type and size set by setVertexArrayObject.
    const uintptr_t offset = static_cast<uintptr_t>(first) * static_cast<uintptr_t>(indexSize);
    glDrawElementsInstanced(primitiveToGL(primitive), count, indexType,
                            reinterpret_cast<const void*>(offset), instances);
    CHECK_GL("Device::drawElementsInstanced");
}

void Device::drawArrays(int32_t primitive, int32_t first, int32_t count)
{
    glDrawArrays(primitiveToGL(primitive), first, count);
    CHECK_GL("Device::drawArrays");
}

void Device::setClip(int32_t pixels)
{
    // Negative sizes count as 0, which removes the clip. A positive clip is a square anchored at
    // the target's origin.
    clipPixels = std::max(pixels, 0);
    if (clipPixels > 0) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, clipPixels, clipPixels);
    } else if (!rasterizerCache.scissor) {
        glDisable(GL_SCISSOR_TEST);
    }
    CHECK_GL("Device::setClip");
    // Without the clip the scissor box is the current target's again.
    if (clipPixels == 0 && currentFramebuffer) {
        glScissor(0, 0, currentFramebuffer->width, currentFramebuffer->height);
        CHECK_GL("Device::setClip");
    }
}

void Device::resetDevice()
{
    // Applying defaults through the setters sends only the states that differ from the cache.
    BlendState blend; // disabled, equation MIN (see the unit comment), factors 0, mask all on
    setBlendState(blend);
    setDepthStencilState(DepthStencilState());
    setRasterizerState(RasterizerState());

    // All standard matrices return to identity in storage only. They reach GL when the next
    // program is bound.
    for (auto& m : matrices4)
        std::memcpy(m, identity4, sizeof(identity4));
    for (auto& m : matrices3)
        std::memcpy(m, identity3, sizeof(identity3));

    if (currentProgram) {
        // Mirrors setProgram's unbind order: attribute arrays first, then the program.
        disableVertexAttribArrays(currentProgram.get());
        currentProgram->unbind();
        currentProgram = nullptr;
    }
    if (currentVertexBuffer) {
        glBindBuffer(bufferTargetToGL(currentVertexBuffer->target), 0);
        CHECK_GL("Device::resetDevice");
        currentVertexBuffer = nullptr;
    }
    if (currentIndexBuffer) {
        glBindBuffer(bufferTargetToGL(currentIndexBuffer->target), 0);
        CHECK_GL("Device::resetDevice");
        currentIndexBuffer = nullptr;
    }
    // The default array is rebound only if another array had been set; otherwise it is assumed to
    // be bound still.
    if (boundVertexArray) {
        glBindVertexArray(0);
        CHECK_GL("Device::resetDevice");
        boundVertexArray = nullptr;
        defaultVertexArray->bind();
    }
    if (currentSamplerSet) {
        currentSamplerSet->unbindSampler();
        currentSamplerSet = nullptr;
    }

    // Discard is switched off in GL without comparing against the stored flag.
    rasterizerDiscard = false;
    glDisable(GL_RASTERIZER_DISCARD);
    CHECK_GL("Device::resetDevice");
    if (programPointSizeEnabled) {
        glDisable(GL_PROGRAM_POINT_SIZE);
        CHECK_GL("Device::resetDevice");
        programPointSizeEnabled = false;
    }

    // Re-enables program and sampler binding, which callers may have switched off, so later
    // setProgram and setSamplerSet calls take effect again.
    samplerBindingEnabled = true;
    programBindingEnabled = true;
    glEnable(GL_CULL_FACE);
    CHECK_GL("Device::resetDevice");
}
