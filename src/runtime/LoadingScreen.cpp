// LoadingScreen: the quad, the picture and the program.
#include "runtime/LoadingScreen.h"

#include "core/Log.h"
#include "rend/Registries.h"
#include "rend/JPEGLoader.h"
#include "rend/ShaderLoader.h"

LoadingScreen::~LoadingScreen()
{
    // Removes the names initiate files, the picture under "loadingScreen" and the program under
    // "loading"; DemoApplication drops its loading screen after the closing fade.
    textureRegistry().remove("loadingScreen");
    programRegistry().remove("loading");
}

bool LoadingScreen::initiate()
{
    // A triangle strip over the unit square; the vertex shader maps it to the screen.
    static const float quad[8] = {1, 1, 0, 1, 1, 0, 0, 0};
    vertexBuffer = new VertexBuffer();
    // Each vertex is two floats (8 bytes), read as a two-component position at offset 0, so the
    // eight floats give the strip's four corners (1,1), (0,1), (1,0), (0,0).
    vertexBuffer->stride = 8;
    vertexBuffer->addAttribute(SemanticPosition, 0, 2);
    vertexBuffer->create();
    vertexBuffer->bind();
    vertexBuffer->bufferData(StaticDraw, sizeof(quad), quad);
    vertexBuffer->unbind();

    JPEGLoader jpeg;
    Ref<Texture> picture = jpeg.load(dataDirectory + "loading/loading.jpg");
    if (!picture)
        return false;
    // The state is copied from the picture's own state so that its format-set fields stay; only
    // filtering and wrap are changed.
    TextureState state = picture->state;
    state.magFilter = FilterLinear;
    state.minFilter = FilterLinear;
    state.wrapS = state.wrapT = WrapClampToEdge;
    picture->bind();
    picture->setTextureState(state);
    picture->unbind();
    textureRegistry().add("loadingScreen", picture.get());

    ShaderLoader loader;
    program = new Program();
    program->name = "loading";
    program->vertexShader = loader.load(dataDirectory + "loading/loading.vs", VertexShader);
    program->fragmentShader = loader.load(dataDirectory + "loading/loading.fs", FragmentShader);
    // A missing shader or a failed compile drops the program; the picture is already filed at this
    // point and stays filed until the destructor.
    if (!program->vertexShader || !program->fragmentShader || !program->compile()) {
        program = nullptr;
        return false;
    }
    programRegistry().add("loading", program.get());

    samplers = new SamplerSet();
    // The sampler "loading" is linked to the texture filed as "loadingScreen" just above, so both
    // names must agree.
    samplers->addTexture(program.get(), "loading", "loadingScreen");
    vertexArray = VertexArrayObjectBuilder::buildVertexArrayObject(program.get(),
                                                                   vertexBuffer.get(), nullptr);
    return true;
}

void LoadingScreen::render(Device* device, float fade, float progress)
{
    device->setProgram(program.get());
    program->setUniform2f("params", fade, progress);
    device->setSamplerSet(samplers.get());
    device->setVertexArrayObject(vertexArray.get());
    device->drawArrays(PrimitiveTriangleStrip, 0, 4);
    // Unbinding the vertex array keeps later draws from running on the quad's.
    device->setVertexArrayObject(nullptr);
}
