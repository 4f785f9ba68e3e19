// The audio output: SDL's default device at 44100 Hz, 16-bit stereo. Its callback asks the
// current song for each buffer. The latency is the duration of one device buffer.
#pragma once

#include "core/Object.h"

#include <SDL.h>

class Song;

class SoundDevice : public Object {
public:
    ~SoundDevice() override;

    // Opens the default output; false (after a log line) when there is none.
    bool open();
    void start();
    void stop();
    // The song the callback plays; one at a time. With onlyIf, only replaces that song (a
    // song leaving clears itself, never another).
    void setSong(Song* song, Song* onlyIf = nullptr);
    SDL_AudioDeviceID getId() const { return deviceId; }

    uint32_t latency = 0; // milliseconds
    bool initialised = false;

private:
    static void callback(void* user, Uint8* stream, int length);

    SDL_AudioDeviceID deviceId = 0;
    Song* song = nullptr; // the song's owner keeps it alive; cleared before it goes
};
