// Overture: a clear colour that pulses on every beat and warms with every bar.
#include "parts/Overture.h"

#include "rend/Device.h"

#include <cmath>

void Overture::render(Device* device, float time, float)
{
    const float beat = time - std::floor(time);
    const float pulse = std::exp(-6.0f * beat);
    const float bar = std::fmod(time, 4.0f) / 4.0f;
    // blue-violet dusk, lifted towards amber on each downbeat
    const float r = 0.05f + 0.25f * pulse * (0.5f + 0.5f * bar);
    const float g = 0.04f + 0.12f * pulse;
    const float b = 0.12f + 0.10f * pulse * (1.0f - bar);
    device->setClearColor(r, g, b, 1.0f);
    device->clear(GL_COLOR_BUFFER_BIT);
}
