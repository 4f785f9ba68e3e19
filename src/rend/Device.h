// The one object through which the engine changes GL state. It caches blend, depth-stencil and
// rasterizer state and skips every call whose value is already in force, so the cache must stay
// the single truth: state changes go through here, never straight to GL. It also keeps the
// standard matrix slots that programs receive by name, and wraps clears, draws and transform
// feedback.
#pragma once

#include "core/Object.h"
#include "rend/BufferObject.h"
#include "rend/Framebuffer.h"
#include "rend/Program.h"
#include "rend/Query.h"
#include "rend/SamplerSet.h"
#include "rend/VertexArrayObject.h"

#include <GL/glew.h>

// The engine values the states below hold, each enum in the order of its table in Device.cpp.
// Mesh files store primitives by number and the description's words stand for compare functions,
// so the numbers stay as they are: append, never reorder.
enum BlendFactor : int32_t {
    BlendZero = 0, BlendOne, BlendSourceAlpha, BlendOneMinusSourceAlpha, BlendDestinationAlpha,
    BlendOneMinusDestinationAlpha, BlendSourceColor, BlendOneMinusSourceColor,
    BlendDestinationColor, BlendOneMinusDestinationColor,
};
enum BlendEquation : int32_t {
    BlendEquationAdd = 0, BlendEquationMin, BlendEquationMax, BlendEquationSubtract,
    BlendEquationReverseSubtract,
};
// Depth, stencil and sampler comparisons share this table. Not GL's order: always is 0 (what a
// zero-filled state holds) and never comes last.
enum CompareFunction : int32_t {
    CompareAlways = 0, CompareLess, CompareLessEqual, CompareEqual, CompareNotEqual,
    CompareGreaterEqual, CompareGreater, CompareNever,
};
// Zero before keep: a zero-filled state zeroes the stencil rather than keeping it.
enum StencilOperation : int32_t {
    StencilZero = 0, StencilKeep, StencilReplace, StencilIncrement, StencilDecrement,
    StencilInvert, StencilIncrementWrap, StencilDecrementWrap,
};
enum FrontFace : int32_t { FrontFaceClockwise = 0, FrontFaceCounterClockwise };
enum CullFace : int32_t { CullFront = 0, CullBack, CullFrontAndBack };
enum PolygonOffsetMode : int32_t { PolygonOffsetFill = 0, PolygonOffsetLine, PolygonOffsetPoint };
// Draw primitives, numbered as GL numbers them (the device passes the value through).
enum Primitive : int32_t {
    PrimitivePoints = 0, PrimitiveLines, PrimitiveLineLoop, PrimitiveLineStrip, PrimitiveTriangles,
    PrimitiveTriangleStrip, PrimitiveTriangleFan, PrimitiveQuads, PrimitiveQuadStrip,
    PrimitivePolygon, PrimitiveLinesAdjacency, PrimitiveLineStripAdjacency,
    PrimitiveTrianglesAdjacency, PrimitiveTriangleStripAdjacency,
};

GLenum blendFactorToGL(int32_t factor);
GLenum blendEquationToGL(int32_t equation);
GLenum compareFunctionToGL(int32_t function);
GLenum stencilOperationToGL(int32_t operation);
GLenum frontFaceToGL(int32_t face);
GLenum cullFaceToGL(int32_t face);
GLenum polygonOffsetModeToGL(int32_t mode);

struct BlendState {
    bool enabled = false;
    // Not a typo for add: the cache starts at MIN, so this default sends no equation and leaves
    // the context's ADD in force (Device.cpp says why).
    int32_t equation = BlendEquationMin;
    int32_t sourceColor = BlendZero, sourceAlpha = BlendZero;
    int32_t destinationColor = BlendZero, destinationAlpha = BlendZero;
    bool colorMask[4] = {true, true, true, true};
    int32_t drawBufferMask = 0; // bits 0..3: blending per draw buffer
};

// Adds colour onto what is there (one + one, equation add) on draw buffer 0 only: lights and
// overlays summing into a light target.
inline BlendState additiveBlendState()
{
    BlendState state;
    state.enabled = true;
    state.equation = BlendEquationMin; // the cached value: ADD stays in force, as above
    state.sourceColor = BlendOne;
    state.destinationColor = BlendOne;
    state.sourceAlpha = BlendZero; // zero/zero: alpha blends as colour does
    state.destinationAlpha = BlendZero;
    state.drawBufferMask = 1;
    return state;
}

struct DepthStencilState {
    bool depthTest = false;
    bool depthWrite = true;
    bool depthClamp = false;
    float nearDepth = 0.0f;
    float farDepth = 1.0f;
    int32_t depthFunction = CompareLess;
    bool stencilTest = false;
    int32_t stencilReference = 0;
    uint32_t stencilMask = 0xFFFFFFFFu; // write mask and compare mask
    int32_t stencilFunction = CompareAlways;
    int32_t stencilFail = StencilKeep, depthFail = StencilKeep, depthPass = StencilKeep;
};

struct RasterizerState {
    float pointSize = 1.0f;
    float lineWidth = 1.0f;
    bool culling = true;
    int32_t frontFace = FrontFaceCounterClockwise;
    int32_t cullFace = CullBack;
    bool scissor = false;
    bool clampFragmentColor = true, clampVertexColor = true, clampReadColor = true;
    bool polygonOffset = false;
    int32_t polygonOffsetMode = PolygonOffsetFill;
    float polygonOffsetFactor = 0.0f;
    float polygonOffsetUnits = 0.0f;
};

// Set by the device when the driver's vendor is not NVIDIA.
extern bool nonNvidiaDriver;

class Device : public Object {
public:
    Device();
    ~Device() override;

    void setFramebuffer(Framebuffer* framebuffer);
    void setBackbuffer(int32_t width, int32_t height);
    void setProgram(Program* program);
    void setMatrix4(const float* matrix, int32_t index);
    void setMatrix3(const float* matrix, int32_t index);
    void setVertexArrayObject(VertexArrayObject* array);
    void setVertexBuffer(VertexBuffer* buffer);
    void setSamplerSet(SamplerSet* set);
    void setSampler(const std::string& name, Texture* texture);

    void setBlendState(const BlendState& state);
    void setDepthStencilState(const DepthStencilState& state);
    void setRasterizerState(const RasterizerState& state);

    void beginTransformFeedback(Query* query, BufferObject* buffer);
    void endTransformFeedback(Query* query);
    void disableRasterization();
    void enableRasterization();
    void setRasterizerDiscard(bool discard);
    void programPointSize(bool enable);

    void setClearColor(float r, float g, float b, float a);
    void setClearDepth(double depth);
    void setClearStencil(int32_t stencil);
    void clear(GLbitfield mask);
    void clearColorBuffer(int32_t drawBuffer, const float* rgba);
    void clearDepthStencilBuffer();

    void drawRangeElements(int32_t primitive, uint32_t lowest, uint32_t highest, int32_t count,
                           int32_t first);
    void drawElementsInstanced(int32_t primitive, int32_t count, int32_t first, int32_t instances);
    void drawArrays(int32_t primitive, int32_t first, int32_t count);

    // Known state at the start of every frame: default states, identity matrices, nothing bound.
    void resetDevice();
    // While pixels is above 0 every target, and the back buffer, is drawn and cleared only in
    // its lower-left pixels × pixels (the scissor test held on): frames drawn to make the driver
    // build its state variants cost almost no pixels. 0 draws whole targets again.
    void setClip(int32_t pixels);
    int32_t clip() const { return clipPixels; }

    Ref<Framebuffer> currentFramebuffer;
    Ref<Program> currentProgram;
    Ref<VertexBuffer> currentVertexBuffer;
    Ref<IndexBuffer> currentIndexBuffer;
    Ref<VertexArrayObject> boundVertexArray;
    Ref<VertexArrayObject> defaultVertexArray;
    Ref<SamplerSet> currentSamplerSet;
    GLenum indexType = GL_UNSIGNED_SHORT;
    int32_t indexSize = 2;
    Ref<BufferObject> transformFeedbackBuffer;
    BlendState blendCache;
    DepthStencilState depthStencilCache;
    RasterizerState rasterizerCache;
    int32_t clipPixels = 0;
    float matrices4[11][16];
    float matrices3[4][9];
    bool programBindingEnabled = true;
    bool inTransformFeedback = false;
    bool samplerBindingEnabled = true;
    bool rasterizerDiscard = false;
    bool programPointSizeEnabled = false;

private:
    void disableVertexAttribArrays(Program* program);
    void uploadGlobalMatrices();
};
