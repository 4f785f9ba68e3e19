// GLCalls: the link-time wrappers of GL 1.x entry points and the swapped GLEW pointers.
#include "support/GLCalls.h"

#include <GL/glew.h>

namespace {
// Off until start, and stop turns it off again; while it is off, Recorder skips building the call
// string, so wrapped calls then only forward to the driver.
bool recording = false;
// A function-local static is built on first use, so it exists even when a wrapped GL call arrives
// while other statics are still being initialised.
std::vector<std::string>& log()
{
    static std::vector<std::string> entries;
    return entries;
}
} // namespace

// Takes the string by value and moves it into the log; the check repeats the one in Recorder, so a
// direct caller adds nothing while recording is off.
void GLCalls::record(std::string call)
{
    if (recording)
        log().push_back(std::move(call));
}

bool GLCalls::isRecording()
{
    return recording;
}

// Clears before turning recording on, so calls() after start holds only this session; clear keeps
// the vector's capacity, so a session that records no more calls than an earlier one adds no
// reallocation.
void GLCalls::start()
{
    log().clear();
    recording = true;
}

// Leaves the record in place, so calls() and named() still read it after stop until the next
// start.
void GLCalls::stop()
{
    recording = false;
}

// A reference to the live vector: it keeps growing while recording is on and is emptied by the
// next start.
const std::vector<std::string>& GLCalls::calls()
{
    return log();
}

// A match needs the name followed at once by "(", so "glEnable" picks "glEnable(3042)" but not
// "glEnablei(3042, 0)"; an empty name copies every entry.
std::vector<std::string> GLCalls::named(const std::string& name)
{
    std::vector<std::string> result;
    // When a call is shorter than name plus "(", compare takes the whole shorter string, which
    // differs, so it is skipped rather than read past its end.
    for (const std::string& call : log())
        if (name.empty() || call.compare(0, name.size() + 1, name + "(") == 0)
            result.push_back(call);
    return result;
}

// GL 1.0/1.1 functions, which the engine links directly: -Wl,--wrap=NAME sends its references
// to __wrap_NAME.
#define WRAPPED(name, params, args)                                                                \
    extern "C" void __real_##name params;                                                          \
    extern "C" void __wrap_##name params                                                           \
    {                                                                                              \
        GLCalls::Recorder{#name} args;                                                             \
        __real_##name args;                                                                        \
    }

// Each line defines __wrap_NAME with C linkage, which logs "NAME(args)" and then calls
// __real_NAME; with --wrap=NAME the linker sends the engine's references here, and __real_NAME
// reaches the driver's function. A name listed here but not wrapped at link time is never reached.
WRAPPED(glEnable, (GLenum a), (a))
WRAPPED(glDisable, (GLenum a), (a))
WRAPPED(glBlendFunc, (GLenum a, GLenum b), (a, b))
WRAPPED(glDepthFunc, (GLenum a), (a))
WRAPPED(glDepthMask, (GLboolean a), (a))
WRAPPED(glDepthRange, (GLdouble a, GLdouble b), (a, b))
WRAPPED(glStencilOp, (GLenum a, GLenum b, GLenum c), (a, b, c))
WRAPPED(glStencilMask, (GLuint a), (a))
WRAPPED(glStencilFunc, (GLenum a, GLint b, GLuint c), (a, b, c))
WRAPPED(glColorMask, (GLboolean a, GLboolean b, GLboolean c, GLboolean d), (a, b, c, d))
WRAPPED(glCullFace, (GLenum a), (a))
WRAPPED(glFrontFace, (GLenum a), (a))
WRAPPED(glPointSize, (GLfloat a), (a))
WRAPPED(glLineWidth, (GLfloat a), (a))
WRAPPED(glPolygonOffset, (GLfloat a, GLfloat b), (a, b))
WRAPPED(glViewport, (GLint a, GLint b, GLsizei c, GLsizei d), (a, b, c, d))
WRAPPED(glScissor, (GLint a, GLint b, GLsizei c, GLsizei d), (a, b, c, d))
WRAPPED(glDrawBuffer, (GLenum a), (a))
WRAPPED(glReadBuffer, (GLenum a), (a))
WRAPPED(glClear, (GLbitfield a), (a))
WRAPPED(glClearColor, (GLfloat a, GLfloat b, GLfloat c, GLfloat d), (a, b, c, d))
WRAPPED(glClearDepth, (GLdouble a), (a))
WRAPPED(glClearStencil, (GLint a), (a))
WRAPPED(glBindTexture, (GLenum a, GLuint b), (a, b))
WRAPPED(glTexParameteri, (GLenum a, GLenum b, GLint c), (a, b, c))
WRAPPED(glDrawArrays, (GLenum a, GLint b, GLsizei c), (a, b, c))

// Later entry points are GLEW function pointers: swap each for a counting one that calls the
// driver's.
#define COUNTED(Name, PFN, params, args)                                                           \
    PFN real_gl##Name = nullptr;                                                                   \
    void GLAPIENTRY counted_gl##Name params                                                        \
    {                                                                                              \
        GLCalls::Recorder{"gl" #Name} args;                                                        \
        real_gl##Name args;                                                                        \
    }
// The same for entry points that answer a value.
#define COUNTED_ANSWER(Name, PFN, Answer, params, args)                                            \
    PFN real_gl##Name = nullptr;                                                                   \
    Answer GLAPIENTRY counted_gl##Name params                                                      \
    {                                                                                              \
        GLCalls::Recorder{"gl" #Name} args;                                                        \
        return real_gl##Name args;                                                                 \
    }
// Every context's glewInit puts the driver's pointers back: swap again whenever they are there.
#define INSTALL(Name)                                                                              \
    if (__glew##Name != counted_gl##Name) {                                                        \
        real_gl##Name = __glew##Name;                                                              \
        __glew##Name = counted_gl##Name;                                                           \
    }

namespace {
// Each COUNTED defines real_glName, null until install, and counted_glName, which logs under "gl"
// plus Name and then calls through real_glName; COUNTED_ANSWER also returns the driver's result,
// such as the mapped pointer of MapBuffer.
COUNTED(BlendEquation, PFNGLBLENDEQUATIONPROC, (GLenum a), (a))
COUNTED(BlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC, (GLenum a, GLenum b, GLenum c, GLenum d),
        (a, b, c, d))
COUNTED(Enablei, PFNGLENABLEIPROC, (GLenum a, GLuint b), (a, b))
COUNTED(Disablei, PFNGLDISABLEIPROC, (GLenum a, GLuint b), (a, b))
COUNTED(ClampColor, PFNGLCLAMPCOLORPROC, (GLenum a, GLenum b), (a, b))
COUNTED(BindVertexArray, PFNGLBINDVERTEXARRAYPROC, (GLuint a), (a))
COUNTED(BindBuffer, PFNGLBINDBUFFERPROC, (GLenum a, GLuint b), (a, b))
COUNTED(UseProgram, PFNGLUSEPROGRAMPROC, (GLuint a), (a))
COUNTED(UniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC,
        (GLint a, GLsizei b, GLboolean c, const GLfloat* d), (a, b, c, d))
COUNTED(UniformMatrix3fv, PFNGLUNIFORMMATRIX3FVPROC,
        (GLint a, GLsizei b, GLboolean c, const GLfloat* d), (a, b, c, d))
COUNTED(VertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC,
        (GLuint a, GLint b, GLenum c, GLboolean d, GLsizei e, const void* f), (a, b, c, d, e, f))
COUNTED(EnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC, (GLuint a), (a))
COUNTED(DisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC, (GLuint a), (a))
COUNTED(ActiveTexture, PFNGLACTIVETEXTUREPROC, (GLenum a), (a))
COUNTED(BindFramebuffer, PFNGLBINDFRAMEBUFFERPROC, (GLenum a, GLuint b), (a, b))
COUNTED(DrawBuffers, PFNGLDRAWBUFFERSPROC, (GLsizei a, const GLenum* b), (a, b))
COUNTED(BindBufferBase, PFNGLBINDBUFFERBASEPROC, (GLenum a, GLuint b, GLuint c), (a, b, c))
COUNTED(BeginTransformFeedback, PFNGLBEGINTRANSFORMFEEDBACKPROC, (GLenum a), (a))
COUNTED(EndTransformFeedback, PFNGLENDTRANSFORMFEEDBACKPROC, (), ())
COUNTED(BeginQuery, PFNGLBEGINQUERYPROC, (GLenum a, GLuint b), (a, b))
COUNTED(EndQuery, PFNGLENDQUERYPROC, (GLenum a), (a))
COUNTED(ClearBufferfv, PFNGLCLEARBUFFERFVPROC, (GLenum a, GLint b, const GLfloat* c), (a, b, c))
COUNTED(ClearBufferfi, PFNGLCLEARBUFFERFIPROC, (GLenum a, GLint b, GLfloat c, GLint d),
        (a, b, c, d))
COUNTED(DrawRangeElements, PFNGLDRAWRANGEELEMENTSPROC,
        (GLenum a, GLuint b, GLuint c, GLsizei d, GLenum e, const void* f), (a, b, c, d, e, f))
COUNTED(DrawElementsInstanced, PFNGLDRAWELEMENTSINSTANCEDPROC,
        (GLenum a, GLsizei b, GLenum c, const void* d, GLsizei e), (a, b, c, d, e))
COUNTED(BindSampler, PFNGLBINDSAMPLERPROC, (GLuint a, GLuint b), (a, b))
COUNTED(TexImage3D, PFNGLTEXIMAGE3DPROC,
        (GLenum a, GLint b, GLint c, GLsizei d, GLsizei e, GLsizei f, GLint g, GLenum h, GLenum i,
         const void* j),
        (a, b, c, d, e, f, g, h, i, j))
COUNTED(Uniform4fv, PFNGLUNIFORM4FVPROC, (GLint a, GLsizei b, const GLfloat* c), (a, b, c))
COUNTED_ANSWER(MapBuffer, PFNGLMAPBUFFERPROC, void*, (GLenum a, GLenum b), (a, b))
COUNTED_ANSWER(MapBufferRange, PFNGLMAPBUFFERRANGEPROC, void*,
               (GLenum a, GLintptr b, GLsizeiptr c, GLbitfield d), (a, b, c, d))
COUNTED_ANSWER(UnmapBuffer, PFNGLUNMAPBUFFERPROC, GLboolean, (GLenum a), (a))
COUNTED(BufferData, PFNGLBUFFERDATAPROC, (GLenum a, GLsizeiptr b, const void* c, GLenum d),
        (a, b, c, d))
COUNTED(DeleteBuffers, PFNGLDELETEBUFFERSPROC, (GLsizei a, const GLuint* b), (a, b))
COUNTED(BufferSubData, PFNGLBUFFERSUBDATAPROC, (GLenum a, GLintptr b, GLsizeiptr c, const void* d),
        (a, b, c, d))
} // namespace

// Each INSTALL saves the driver's pointer and swaps only while GLEW's pointer differs from the
// counting one. A second install with no glewInit in between therefore changes nothing; without
// the check, real_glName would become counted_glName and each call would recurse forever. After a
// later context's glewInit, calling again saves that context's pointers.
void GLCalls::install()
{
    // __glewName is the GLEW variable behind the glName macro, so the engine's calls go through
    // whatever pointer is stored here.
    INSTALL(BlendEquation)
    INSTALL(BlendFuncSeparate)
    INSTALL(Enablei)
    INSTALL(Disablei)
    INSTALL(ClampColor)
    INSTALL(BindVertexArray)
    INSTALL(BindBuffer)
    INSTALL(UseProgram)
    INSTALL(UniformMatrix4fv)
    INSTALL(UniformMatrix3fv)
    INSTALL(VertexAttribPointer)
    INSTALL(EnableVertexAttribArray)
    INSTALL(DisableVertexAttribArray)
    INSTALL(ActiveTexture)
    INSTALL(BindFramebuffer)
    INSTALL(DrawBuffers)
    INSTALL(BindBufferBase)
    INSTALL(BeginTransformFeedback)
    INSTALL(EndTransformFeedback)
    INSTALL(BeginQuery)
    INSTALL(EndQuery)
    INSTALL(ClearBufferfv)
    INSTALL(ClearBufferfi)
    INSTALL(DrawRangeElements)
    INSTALL(DrawElementsInstanced)
    INSTALL(BindSampler)
    INSTALL(TexImage3D)
    INSTALL(Uniform4fv)
    INSTALL(MapBuffer)
    INSTALL(MapBufferRange)
    INSTALL(UnmapBuffer)
    INSTALL(BufferData)
    INSTALL(BufferSubData)
    INSTALL(DeleteBuffers)
}
