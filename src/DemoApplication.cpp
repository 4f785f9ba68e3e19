// DemoApplication: the demo's hooks into the application shell.
#include "DemoApplication.h"

#include <GL/glew.h>

DemoApplication::DemoApplication()
{
    // The frame loop should not be pre-empted by background work. The main thread is not pinned
    // to a processor: threads inherit their creator's affinity, and the GL driver's and audio
    // workers would be confined with it. A refused priority is fine.
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL);
}

bool DemoApplication::setup()
{
    return true;
}

bool DemoApplication::onInitiate()
{
    return true;
}

void DemoApplication::onTerminate()
{
}

void DemoApplication::onUpdate()
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    swapBuffers();
}

void DemoApplication::onKeyUp(int key, int)
{
    if (key == 27)
        quit();
}

void DemoApplication::onResize(int width, int height)
{
    windowWidth = width;
    windowHeight = height;
}

bool DemoApplication::createResources()
{
    return true;
}
