// A stand-in for the scenes still to come: the whole song long, the screen breathes with the
// beat in the demo's dusk colours, so the music and its clock can be seen and heard end to end.
#pragma once

#include "Part.h"

class Overture : public Part {
public:
    bool initiate() override { return true; }
    void terminate() override {}
    void update(float, float) override {}
    void render(Device* device, float time, float frameTime) override;
};
