// The demo player on top of the application shell. At start it shows the loading screen, opens
// the audio output, loads "data/demo.xml", lets the production create its resources and parts,
// initiates them and starts the music. Every frame then reads the song position, turns it into
// beats and hands that time to every part whose span holds it; the demo ends by itself when no
// part does. The song is the only clock.
#pragma once

#include "app/ApplicationAdapter.h"
#include "runtime/LoadingScreen.h"
#include "runtime/Part.h"
#include "runtime/Song.h"
#include "runtime/SoundDevice.h"
#include "rend/Device.h"

#include <string>

class DemoApplication : public ApplicationAdapter {
public:
    DemoApplication();
    ~DemoApplication() override;

    bool setup() override;
    bool onInitiate() override;
    void onTerminate() override;
    void onUpdate() override;
    void onKeyUp(int key, int repeat) override;
    void onResize(int width, int height) override;

    virtual bool createResources();
    virtual bool createParts() = 0;

    void addPart(const std::string& name, float start, Part* part, float end)
    {
        parts.addPart(name, start, part, end);
    }

    int getWindowWidth() const { return windowWidth; }
    int getWindowHeight() const { return windowHeight; }
    Device* getDevice() const { return device.get(); }
    Song* getSong() const { return song.get(); }
    const PartList& getParts() const { return parts; }

    // The grid of a whole run at framesPerSecond over this song's tempo.
    FrameGrid frameGrid(double framesPerSecond) const;

    // Frames of every part drawn behind the loading screen before the music starts (see
    // PartList::warmUpParts), so no part's first frames stall on the driver.
    bool warmUp = true;

protected:
    // The time of this frame in beats: the song position the listener hears now.
    virtual float songTime();
    // Clears the back buffer and updates and renders the parts at time (beats); frameTime is
    // the step into this frame in seconds. False when no part holds time.
    bool drawFrame(float time, float frameTime);

    std::string dataDirectory = "data/";
    Ref<SoundDevice> soundDevice;
    Ref<Song> song;
    float start = 0.0f;
    float stop = -1.0f;
    bool looping = false;
    Ref<Device> device;
    uint64_t lastCounter = 0;
    uint64_t counterFrequency = 1;
    double frameTime = 0.0;
    double musicStartMilliseconds = 0.0; // from the process start to the first music frame
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    float anisotropy = 0.0f;    // wanted anisotropic filtering level
    float maxAnisotropy = 0.0f;
    Ref<LoadingScreen> loadingScreen;
    PartList parts;

private:
    void fade(float from, float to, float progress);
};
