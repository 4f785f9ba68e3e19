// checkExtensions: describes the driver in the log and checks the one version flag the settings
// ask for. Missing extensions are listed, never judged; only a missing version fails.
#include "app/ApplicationSDL.h"

#include "core/Log.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <SDL_syswm.h>

#include <sstream>

namespace {

void writeString(Log* log, const char* label, GLenum name)
{
    const GLubyte* text = glGetString(name);
    log->writeLine(std::string(label) + (text ? reinterpret_cast<const char*>(text) : ""));
}

void writeNames(Log* log, const char* names)
{
    std::istringstream stream(names);
    std::string name;
    while (stream >> name)
        log->writeLine(name);
}

// The platform's own extension list: GLX's, when the window lives on an X server.
void writePlatformExtensions(Log* log, SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    Display* display = info.info.x11.display;
    const char* names = glXQueryExtensionsString(display, DefaultScreen(display));
    if (!names)
        return;
    log->beginSection("glx");
    writeNames(log, names);
    log->endSection("glx");
}

} // namespace

int checkExtensions(int32_t glVersion, SDL_Window* window)
{
    Log* log = Log::instance();
    int result = 0;

    log->beginSection("driver");
    writeString(log, "GL_VENDOR: ", GL_VENDOR);
    writeString(log, "GL_RENDERER: ", GL_RENDERER);
    writeString(log, "GL_VERSION: ", GL_VERSION);
    writeString(log, "GL_SHADING_LANGUAGE_VERSION: ", GL_SHADING_LANGUAGE_VERSION);
    log->endSection("driver");

    // Placeholders kept so the log's layout stays the same when values are added.
    log->beginSection("limits");
    for (const char* name : {"buffers", "elements", "vertex", "geometry", "fragment", "uniforms",
                             "transform feedback"}) {
        log->beginSection(name);
        log->endSection(name);
    }
    log->beginSection("texture");
    log->endSection("textures"); // not a typo: the section has always closed under this name
    log->beginSection("misc");
    log->endSection("misc");
    log->endSection("limits");

    log->beginSection("extensions");
    // A core context has no single extension string; the query fails and the indexed one is used.
    const GLubyte* all = glGetString(GL_EXTENSIONS);
    if (all) {
        writeNames(log, reinterpret_cast<const char*>(all));
    } else {
        while (glGetError() != GL_NO_ERROR) {
        }
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; ++i) {
            const GLubyte* name = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
            if (name)
                log->writeLine(reinterpret_cast<const char*>(name));
        }
    }

    static const struct { const char* name; const GLboolean* flag; } versions[] = {
        {"GLEW_VERSION_3_3", &__GLEW_VERSION_3_3},
        {"GLEW_VERSION_4_0", &__GLEW_VERSION_4_0},
        {"GLEW_VERSION_4_1", &__GLEW_VERSION_4_1},
        {"GLEW_VERSION_4_2", &__GLEW_VERSION_4_2},
        {"GLEW_VERSION_4_3", &__GLEW_VERSION_4_3},
    };
    if (glVersion >= 0 && glVersion < 5) {
        if (*versions[glVersion].flag) {
            log->writeLine(versions[glVersion].name);
        } else {
            log->writeLine(std::string("Missing ") + versions[glVersion].name);
            result = 1;
        }
    }
    log->endSection("extensions");

    writePlatformExtensions(log, window);
    return result;
}
