// The soundtrack: an Ogg Vorbis file decoded whole at creation into 16-bit stereo PCM at
// 44100 Hz (4 bytes a frame), played by the sound device's callback. Positions are byte offsets
// into that PCM. The loop jump runs inside the audio callback, at the exact sample where the
// loop ends; everything else runs on the main thread.
#pragma once

#include "core/Object.h"
#include "runtime/PlaybackClock.h"

#include <SDL.h>

#include <atomic>
#include <string>
#include <vector>

class SoundDevice;

class Sound : public Object {
};

class Song : public Sound {
public:
    static const int sampleRate = 44100;
    static const int bytesPerFrame = 4;

    // Null (after a log line) when the file cannot be opened or decoded.
    static Ref<Song> create(const std::string& path, SoundDevice* device);
    ~Song() override;

    // Starts from the beginning when restart is set; the device must be started to be heard.
    void play(bool restart);
    void stop();
    bool isPlaying() const { return playing.load(); }
    bool setPosition(uint64_t bytes);
    // The position the listener hears now, interpolated between buffer requests.
    uint64_t getPosition();
    uint64_t getLength() const { return pcm.size() * sizeof(int16_t); }
    // The decoded song, interleaved stereo at sampleRate (what the device is fed).
    const std::vector<int16_t>& samples() const { return pcm; }
    double bytesToSeconds(uint64_t bytes) const;
    uint64_t secondsToBytes(double seconds) const;

    // Loop between two byte positions (clamped to the song), jumping at mix time.
    void setLoop(uint64_t start, uint64_t end);
    void setLoopBeats(float start, float end);
    bool hasLoopSync() const { return loopSync.load(); }

    // Fills an output buffer of interleaved 16-bit stereo; called on the audio thread.
    void mix(int16_t* out, size_t frames, uint64_t counter, uint64_t counterFrequency);

    uint64_t lastPosition = 0;
    uint64_t loopStart = 0;
    uint64_t loopEnd = 0;
    uint32_t latency = 0;
    int32_t bpm = 60;
    float beatsPerMillisecond = 0.0f;

private:
    Song() = default;
    bool decode(const std::string& path);

    std::vector<int16_t> pcm; // interleaved stereo
    SoundDevice* device = nullptr; // outlives the song: the runtime drops the song first
    std::atomic<uint64_t> position{0};
    std::atomic<bool> playing{false};
    std::atomic<bool> loopSync{false};
    std::atomic<bool> loopFlag{false};
    PlaybackClock clock;
};
