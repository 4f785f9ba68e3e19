// ReviewGL: the context and target are made once per tool run; textures are decoded with the
// engine's own image readers, so a sheet shows what the demo would load.
#include "ReviewGL.h"

#include "rend/JPEGLoader.h"
#include "rend/PNGLoader.h"
#include "scene/TextureSets.h"

#include <cstdio>

namespace tools {

// Deletes the GL context before the window it was made on, then shuts SDL down; the null checks
// let this run after open() failed partway.
ReviewContext::~ReviewContext()
{
    if (context)
        SDL_GL_DeleteContext(context);
    if (window)
        SDL_DestroyWindow(window);
    SDL_Quit();
}

// Asks for a GL 3.3 core context on a hidden 64x64 window, since drawing goes to the target from
// offscreenTarget(). Returns false if SDL, the window, the context or GLEW fails.
bool ReviewContext::open(const char* title)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    window = SDL_CreateWindow(title, 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    context = window ? SDL_GL_CreateContext(window) : nullptr;
    // Core profiles need this so GLEW loads entry points it would otherwise skip.
    glewExperimental = GL_TRUE;
    if (!context || glewInit() != GLEW_OK) {
        std::fprintf(stderr, "no GL context (run under scripts/with-display)\n");
        return false;
    }
    glGetError(); // GLEW's probe may leave one behind
    return true;
}

// Leaves the new framebuffer bound and the viewport set to its size, so draws that follow land in
// it. Only the framebuffer name is returned.
GLuint offscreenTarget(int width, int height)
{
    GLuint framebuffer, colour, depth;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glViewport(0, 0, width, height);
    return framebuffer;
}

namespace {

// A failed compile is only logged to stderr; the shader name is returned either way.
GLuint compile(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "%s\n", log);
    }
    return shader;
}

} // namespace

// The program name is returned after linking whether or not either stage compiled.
GLuint reviewProgram(const char* vertexSource, const char* fragmentSource)
{
    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertexSource));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragmentSource));
    glLinkProgram(program);
    return program;
}

// Returns 0 if dataDir is empty or neither file decodes. The JPEG is looked up under the set's
// diffuse name, the PNG fallback under the bare set name.
GLuint loadDiffuse(const std::string& dataDir, const std::string& set)
{
    if (dataDir.empty())
        return 0;
    DecodedImage image;
    JPEGLoader jpeg;
    PNGLoader png;
    if (!jpeg.decode(dataDir + "/textures/" + textureSet::diffuse(set) + ".jpg", image)
        && !png.decode(dataDir + "/textures/" + set + ".png", image))
        return 0;
    // Indexed by channels minus one: a 3-channel image picks GL_RGB.
    static const GLenum formats[] = {GL_RED, GL_RG, GL_RGB, GL_RGBA};
    GLuint texture;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are tightly packed: a 5-pixel RGB row is 15 bytes, not a multiple of the default 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0,
                 formats[image.channels - 1], GL_UNSIGNED_BYTE, image.pixels.data());
    // Mipmaps must exist before the trilinear min filter below can use them; the texture stays
    // bound.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 8.0f);
    return texture;
}

} // namespace tools
