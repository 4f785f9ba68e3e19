// DeviceLimits: the driver's size limits and anisotropic filtering, each query checked.
#include "rend/DeviceLimits.h"

#include "rend/DeviceError.h"

static const char* const sourceUnit = "src/rend/DeviceLimits";

DeviceLimits DeviceLimits::query()
{
    DeviceLimits limits;
    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    CHECK_GL("DeviceLimits::query");
    limits.textureSize = value;
    value = 0;
    glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &value);
    CHECK_GL("DeviceLimits::query");
    limits.cubeMapSize = value;
    value = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &value);
    CHECK_GL("DeviceLimits::query");
    limits.renderBufferSize = value;
    limits.anisotropicFiltering = GLEW_EXT_texture_filter_anisotropic
                                  || GLEW_ARB_texture_filter_anisotropic;
    // Asked only where the extension exists: elsewhere the enum is an error.
    if (limits.anisotropicFiltering) {
        GLfloat maximum = 0.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
        CHECK_GL("DeviceLimits::query");
        limits.maxAnisotropy = maximum;
    }
    return limits;
}
