// The GL side the review tools share (mesh contact sheets, scene previews): a hidden
// core-profile window to draw in, an off-screen colour and depth target, shader programs from
// source, and a texture set's diffuse picture read back from the data directory. Review tools
// only: nothing here runs in the build or the demo.
#pragma once

#include <GL/glew.h>
#include <SDL.h>

#include <string>

namespace tools {

// A hidden 3.3 core context; open() says why it could not make one on stderr.
class ReviewContext {
public:
    ~ReviewContext();
    bool open(const char* title);

private:
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

// A framebuffer of RGBA8 colour and 24-bit depth, bound, with the viewport set to it.
GLuint offscreenTarget(int width, int height);
// A program from vertex and fragment source; compile errors go to stderr.
GLuint reviewProgram(const char* vertexSource, const char* fragmentSource);
// The set's diffuse texture ("<set>-diff.jpg", or "<set>.png" for single pictures) with
// mipmaps, 0 when the data directory has neither or is not given.
GLuint loadDiffuse(const std::string& dataDir, const std::string& set);

} // namespace tools
