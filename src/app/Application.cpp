// Application: settings and the log's lifetime.
#include "app/Application.h"

#include "core/Log.h"

void glVersionNumbers(int32_t glVersion, int& major, int& minor)
{
    static const int versions[5][2] = {{3, 3}, {4, 0}, {4, 1}, {4, 2}, {4, 3}};
    const int index = (glVersion >= 0 && glVersion < 5) ? glVersion : 0;
    major = versions[index][0];
    minor = versions[index][1];
}

Application::Application()
{
    Log::instance()->open();
}

Application::~Application()
{
    Log::destroy();
}
