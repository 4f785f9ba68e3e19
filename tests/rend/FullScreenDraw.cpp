// FullScreenDraw: the test-side program and vertex array behind a full-screen triangle.
#include "FullScreenDraw.h"

#include "rend/Texture2D.h"

namespace {

// Vertices 0, 1, 2 at (-1, -1), (3, -1), (-1, 3): one triangle that covers the viewport, with no
// vertex buffer (core profile still wants a vertex array bound).
const char* const vertexSource = R"(#version 330 core
void main()
{
    vec2 p = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 4.0 - 1.0;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The sampler uniform is never set, so it keeps GL's default of 0 and reads texture unit 0. The
// fixed coordinate (0.5, 0.5) samples the texture's centre.
const char* const fragmentSource = R"(#version 330 core
uniform sampler2D source;
out vec4 colour;
void main()
{
    colour = texture(source, vec2(0.5));
}
)";

// Returns 0 when compilation fails, after deleting the shader, so the constructor can test each
// stage with a plain truth check. The info log is not read.
GLuint compile(GLenum stage, const char* source)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

FullScreenDraw::FullScreenDraw()
{
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    // Linking is tried only when both stages compiled; otherwise program stays 0 and ok() reports
    // false.
    if (vertex && fragment) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    // Both shaders are deleted whether or not linking ran; GL ignores a name of 0 here.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    glGenVertexArrays(1, &vertexArray);
}

FullScreenDraw::~FullScreenDraw()
{
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteProgram(program);
}

void FullScreenDraw::draw()
{
    glUseProgram(program);
    glBindVertexArray(vertexArray);
    // Three vertices with no attributes: the vertex stage derives each position from gl_VertexID,
    // e.g. ID 2 gives (0, 1) × 4 − 1 = (−1, 3). Binding the texture, framebuffer and viewport is
    // left to the caller.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glUseProgram(0);
}

Ref<Framebuffer> colourTarget(int32_t width, int32_t height)
{
    Ref<Texture2D> colour(new Texture2D);
    colour->create(width, height, FormatRGBA8);
    Ref<Framebuffer> framebuffer(new Framebuffer);
    framebuffer->attach(AttachmentColor0, colour.get());
    // The local Ref to the texture ends on return; the handle in the colour 0 slot keeps the
    // texture alive.
    framebuffer->create();
    return framebuffer;
}

std::array<int, 4> readPixel(GLuint framebuffer, int x, int y)
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    uint8_t pixel[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // y counts rows from the bottom, as glReadPixels does. Pack alignment stays at 1 after this
    // returns.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}
