// The benchmarks' GL world: a hidden window with a 4.3 core context in a scratch working
// directory (the content is linked in there, the log written there). Everything is torn down
// with it. Header only: every benchmark group that draws includes it.
#pragma once

#include "core/Log.h"
#include "parts/GeneratedTextures.h"
#include "rend/Registries.h"
#include "runtime/ContentLoader.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

struct BenchWorld {
    BenchWorld()
    {
        char scratch[] = "/tmp/korvex-bench-XXXXXX";
        if (!mkdtemp(scratch) || chdir(scratch) != 0)
            return;
        directory = scratch;
        Log::instance()->open("log.txt");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        const struct { SDL_GLattr attribute; int value; } attributes[] = {
            {SDL_GL_CONTEXT_MAJOR_VERSION, 4}, {SDL_GL_CONTEXT_MINOR_VERSION, 3},
            {SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE},
            {SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG},
        };
        for (const auto& a : attributes)
            SDL_GL_SetAttribute(a.attribute, a.value);
        window = SDL_CreateWindow("korvex bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        glewExperimental = GL_TRUE;
        if (context && glewInit() == GLEW_OK)
            while (glGetError() != GL_NO_ERROR) {
            }
        else
            context = nullptr;
    }
    ~BenchWorld()
    {
        clearRegistries();
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        Log::destroy();
        if (!directory.empty())
            std::system(("rm -rf " + directory).c_str());
    }

    // The built content beside the benchmark: build/tests/bench/korvex_bench -> build/data.
    static std::string builtData()
    {
        char* base = SDL_GetBasePath();
        std::string path = std::string(base ? base : "./") + "../../data";
        SDL_free(base);
        return path;
    }

    // The whole built content set at a screen size, as the demo loads it (linked in as data/),
    // with the generated textures. False without a context or when anything fails to load.
    bool loadBuiltContent(int width, int height, SongSettings* song = nullptr)
    {
        ContentContext context;
        context.screenWidth = width;
        context.screenHeight = height;
        SongSettings settings;
        return this->context && symlink(builtData().c_str(), "data") == 0
            && loadContentFromXML("data/demo.xml", context, song ? *song : settings)
            && createGeneratedTextures("data/");
    }

    std::string directory;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};
