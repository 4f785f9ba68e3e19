// SoundDevice: SDL audio output and the callback that hands buffers to the song.
#include "runtime/SoundDevice.h"

#include "core/Log.h"
#include "runtime/Song.h"

#include <cstring>

SoundDevice::~SoundDevice()
{
    // Only a device that open set up is torn down. It is paused before it is closed, and the
    // subsystem count taken by open is released.
    if (initialised) {
        stop();
        SDL_CloseAudioDevice(deviceId);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        deviceId = 0;
        initialised = false;
    }
}

bool SoundDevice::open()
{
    Log* log = Log::instance();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log->printf("Unable to start audio: %s", SDL_GetError());
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = Song::sampleRate;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = 2;
    // The device asks for 1024 frames a buffer. The latency below is taken from what SDL actually
    // granted.
    wanted.samples = 1024;
    wanted.callback = callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants, so the song's bytes stay
    // the clock's bytes.
    deviceId = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (deviceId == 0) {
        log->printf("Unable to open the audio device: %s", SDL_GetError());
        // SDL_InitSubSystem succeeded, so this failure must release it again.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // Integer milliseconds: 1024 * 1000 / 44100 gives 23.
    latency = static_cast<uint32_t>(obtained.samples * 1000u / static_cast<uint32_t>(obtained.freq));
    initialised = true;
    log->printf("Audio: %s, %d Hz, buffer %d frames (%u ms)", SDL_GetCurrentAudioDriver(),
                obtained.freq, obtained.samples, latency);
    return true;
}

void SoundDevice::start()
{
    // Before open the id is 0, and both start and stop do nothing.
    if (deviceId)
        SDL_PauseAudioDevice(deviceId, 0);
}

void SoundDevice::stop()
{
    if (deviceId)
        SDL_PauseAudioDevice(deviceId, 1);
}

void SoundDevice::setSong(Song* newSong, Song* onlyIf)
{
    if (deviceId)
        SDL_LockAudioDevice(deviceId);
    // If the device already plays a newer song, a call to setSong(nullptr, old) leaves that newer
    // song in place.
    if (!onlyIf || song == onlyIf)
        song = newSong;
    if (deviceId)
        SDL_UnlockAudioDevice(deviceId);
}

void SoundDevice::callback(void* user, Uint8* stream, int length)
{
    SoundDevice* self = static_cast<SoundDevice*>(user);
    // The buffer is counted in 4-byte stereo frames. Without a song, the whole buffer is zeroed so
    // the device plays silence.
    const size_t frames = static_cast<size_t>(length) / Song::bytesPerFrame;
    if (self->song)
        self->song->mix(reinterpret_cast<int16_t*>(stream), frames, SDL_GetPerformanceCounter(),
                        SDL_GetPerformanceFrequency());
    else
        std::memset(stream, 0, static_cast<size_t>(length));
}
