// Records the GL calls the engine issues, on a real context, so tests can check what a state
// change sends to the driver. GL 1.x entry points are wrapped at link time (--wrap, listed in
// tests/CMakeLists.txt); later entry points are counted by swapping GLEW's function pointers
// (GLCalls::install, after glewInit). Calls go through to the driver either way.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

namespace GLCalls {

// Swaps GLEW's pointers for counting ones; call once with a current context.
void install();
// Clears the record and starts recording / stops recording.
void start();
void stop();
const std::vector<std::string>& calls();
// Calls recorded since start whose name is name (or all when name is empty).
std::vector<std::string> named(const std::string& name);
// Records a call while recording is on; used by the wrappers.
void record(std::string call);
bool isRecording();

inline std::string formatArg(double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%g", v);
    return buffer;
}
template <class T>
std::string formatArg(T v)
{
    if constexpr (std::is_pointer_v<T>)
        return std::to_string(reinterpret_cast<uintptr_t>(v));
    else if constexpr (std::is_floating_point_v<T>)
        return formatArg(static_cast<double>(v));
    else if constexpr (std::is_signed_v<T>)
        return std::to_string(static_cast<long long>(v));
    else
        return std::to_string(static_cast<unsigned long long>(v));
}

// glCall("glEnable", GL_BLEND) -> "glEnable(3042)": the form calls() holds.
template <class... A>
std::string glCall(const char* name, A... args)
{
    std::string text = std::string(name) + "(";
    bool first = true;
    ((text += (first ? "" : ", ") + formatArg(args), first = false), ...);
    return text + ")";
}

struct Recorder {
    const char* name;
    template <class... A>
    void operator()(A... args) const
    {
        // Formatting allocates: only when recording, so wrapped calls stay free otherwise.
        if (isRecording())
            record(glCall(name, args...));
    }
};

} // namespace GLCalls
