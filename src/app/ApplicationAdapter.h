// Empty bodies for the input and focus hooks, so an application overrides only what it uses.
#pragma once

#include "app/ApplicationSDL.h"

class ApplicationAdapter : public ApplicationSDL {
public:
    void onMouseMove(int, int) override {}
    void onMouseDown(int, int, int) override {}
    void onMouseUp(int, int, int) override {}
    void onKeyDown(int, int) override {}
    void onKeyUp(int, int) override {}
    void onActivate() override {}
    void onDeactivate() override {}
    void onResize(int, int) override {}
};
