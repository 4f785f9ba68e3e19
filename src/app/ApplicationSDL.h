// The platform layer of the application chain on SDL2: one window, one core-profile GL context
// of exactly the requested version, and the pump that hands the application one event per loop
// pass. Subclasses supply the hooks; the order in which they are called is the contract
// (setup, initiate, then one event and one frame per pass, close and quit through the pump).
#pragma once

#include "app/Application.h"

#include <SDL.h>

class ApplicationSDL : public Application {
public:
    ApplicationSDL() = default;
    ~ApplicationSDL() override;

    bool run() override;
    bool initiate() override;
    void terminate() override;
    // Takes at most one event per call; false leaves the main loop.
    bool processMessages() override;
    void swapBuffers() override;
    // Logs "Post QUIT message" and posts the close event that ends the loop on the next pump.
    void quit() override;
    virtual SDL_Window* getWindowHandle();

    virtual bool setup() = 0;
    virtual bool onInitiate() = 0;
    virtual void onTerminate() = 0;
    virtual void onUpdate() = 0;
    virtual void onMouseMove(int x, int y) = 0;
    virtual void onMouseDown(int x, int y, int button) = 0;
    virtual void onMouseUp(int x, int y, int button) = 0;
    virtual void onKeyDown(int key, int repeat) = 0;
    virtual void onKeyUp(int key, int repeat) = 0;
    virtual void onActivate() = 0;
    virtual void onDeactivate() = 0;
    virtual void onResize(int width, int height) = 0;

protected:
    bool createWindow();
    bool createGLContext();
    bool changeDisplayMode(int width, int height, int bits);
    void destroyGLContext();
    void destroyWindow();
    // What the window procedure does for one event taken off the queue.
    void handleEvent(const SDL_Event& event);

    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;

private:
    bool videoStarted = false;
    bool glContextRefused = false;  // the driver would not create the requested version
};

// The engine key code of a key: arrows 273 to 276, Insert/Home/End 277 to 279, Page Up/Down
// 280/281, Delete 127, F1 to F12 282 to 293, right/left Shift 303/304, right/left Control
// 305/306; any other key is the character it types (Escape 27, letters with Shift and Caps Lock
// applied, Control+letter the control character), or 0 when it types none.
int translateKey(SDL_Keycode key, Uint16 modifiers);

// Writes the driver, limits and extension sections to the log and checks GLEW's flag for the
// requested version only: 0 when present, 1 when missing.
int checkExtensions(int32_t glVersion, SDL_Window* window);
