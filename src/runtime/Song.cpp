// Song: Ogg Vorbis decoding, playback position, the loop, and the mixing callback.
#include "runtime/Song.h"

#include "core/Log.h"
#include "runtime/SoundDevice.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Twenty minutes of decoded audio: far beyond any soundtrack, and a bound on what a damaged or
// hostile file can make us allocate.
const uint64_t maxFrames = uint64_t(20) * 60 * Song::sampleRate;

// Holds the audio device lock for its scope, so the callback's mix cannot run while the main
// thread changes the position, the clock or the loop. An id of 0 (no device) locks nothing.
class AudioLock {
public:
    explicit AudioLock(SDL_AudioDeviceID id) : id(id) { if (id) SDL_LockAudioDevice(id); }
    ~AudioLock() { if (id) SDL_UnlockAudioDevice(id); }
private:
    SDL_AudioDeviceID id;
};

// Any channel count and rate becomes stereo at the device rate; linear interpolation is plenty
// for a file that should already be at 44100 Hz.
std::vector<int16_t> toStereo44100(const std::vector<int16_t>& in, int channels, long rate)
{
    // Integer division drops a trailing partial frame; decode has already refused a channel count
    // below one.
    const size_t frames = in.size() / static_cast<size_t>(channels);
    // The channel index is clamped to the last channel, so a mono file feeds channel 0 to both
    // sides, and channels past the second are dropped.
    auto sample = [&](size_t frame, int channel) {
        return in[frame * channels + std::min(channel, channels - 1)];
    };
    if (rate == Song::sampleRate) {
        std::vector<int16_t> out(frames * 2);
        for (size_t f = 0; f < frames; ++f) {
            out[2 * f] = sample(f, 0);
            out[2 * f + 1] = sample(f, 1);
        }
        return out;
    }
    const double step = static_cast<double>(rate) / Song::sampleRate;
    // The last output frame sits at (outFrames - 1) * step <= frames - 1, so i stays in range. For
    // 48000 Hz with 48001 frames, step is about 1.0884 and outFrames is 44100 + 1. Empty input
    // gives no frames, which also keeps frames - 1 below from wrapping.
    const size_t outFrames = frames ? static_cast<size_t>(static_cast<double>(frames - 1) / step) + 1 : 0;
    std::vector<int16_t> out(outFrames * 2);
    for (size_t f = 0; f < outFrames; ++f) {
        const double at = static_cast<double>(f) * step;
        // i is the frame at or before the output time, and j is the next one, clamped to the last.
        // t blends them: at 22050 Hz, step is 0.5, so output frame 3 lands at 1.5 and averages
        // frames 1 and 2.
        const size_t i = static_cast<size_t>(at);
        const size_t j = std::min(i + 1, frames - 1);
        const double t = at - static_cast<double>(i);
        for (int c = 0; c < 2; ++c)
            out[2 * f + c] = static_cast<int16_t>(std::lround(sample(i, c) * (1.0 - t) + sample(j, c) * t));
    }
    return out;
}

} // namespace

Ref<Song> Song::create(const std::string& path, SoundDevice* device)
{
    Ref<Song> song = new Song();
    if (!song->decode(path))
        return nullptr;
    song->device = device;
    // The latency is copied once at creation and is 0 without a device.
    song->latency = device ? device->latency : 0;
    return song;
}

bool Song::decode(const std::string& path)
{
    Log* log = Log::instance();
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) {
        log->printf("Song: %s is not an Ogg Vorbis file that can be opened", path.c_str());
        return false;
    }
    const vorbis_info* info = ov_info(&file, -1);
    if (!info || info->channels < 1 || info->rate < 8000 || info->rate > 192000) {
        log->printf("Song: %s has an unusable stream layout", path.c_str());
        ov_clear(&file);
        return false;
    }
    const int channels = info->channels;
    const long rate = info->rate;
    std::vector<int16_t> decoded;
    char buffer[16384];
    int section = 0;
    bool ok = true;
    for (;;) {
        // These arguments ask for little-endian, 16-bit, signed samples. The call answers bytes
        // read, 0 at the end, and a negative code on error.
        const long got = ov_read(&file, buffer, sizeof(buffer), 0, 2, 1, &section);
        if (got == 0)
            break;
        if (got == OV_HOLE)
            continue; // a gap in the stream: skip it, the rest still plays
        if (got < 0) {
            log->printf("Song: %s is damaged (%ld)", path.c_str(), got);
            ok = false;
            break;
        }
        // The layout may change between chained streams; we decode only uniform files.
        const vorbis_info* now = ov_info(&file, -1);
        // The layout is checked after every read because a chained file can switch streams at any
        // section.
        if (!now || now->channels != channels || now->rate != rate) {
            log->printf("Song: %s changes its stream layout", path.c_str());
            ok = false;
            break;
        }
        const size_t samples = static_cast<size_t>(got) / sizeof(int16_t);
        // The check runs before the vector grows, so a file past the bound is refused before it is
        // stored.
        if ((decoded.size() + samples) / static_cast<size_t>(channels) > maxFrames) {
            log->printf("Song: %s is longer than twenty minutes", path.c_str());
            ok = false;
            break;
        }
        const size_t at = decoded.size();
        decoded.resize(at + samples);
        std::memcpy(decoded.data() + at, buffer, samples * sizeof(int16_t));
    }
    // Every path after a successful open passes here, including each failure inside the loop.
    ov_clear(&file);
    if (!ok)
        return false;
    // pcm is replaced only on success; a failed decode leaves it empty.
    pcm = toStereo44100(decoded, channels, rate);
    return true;
}

Song::~Song()
{
    // With onlyIf set to this song, a song that was already replaced on the device leaves the
    // newer one playing.
    if (device)
        device->setSong(nullptr, this);
}

void Song::play(bool restart)
{
    {
        // The position and the clock are reset under one lock, so the callback never mixes from a
        // reset position while the clock is still old.
        AudioLock lock(device ? device->getId() : 0);
        if (restart) {
            position = 0;
            clock.reset(0);
        }
        playing = true;
    }
    if (device)
        device->setSong(this);
}

void Song::stop()
{
    // Only the flag changes. The callback keeps running, mix writes silence, and the position
    // stays where it was.
    playing = false;
}

bool Song::setPosition(uint64_t bytes)
{
    // The offset is rounded down to a whole frame (10 becomes 8). An offset equal to the length is
    // accepted as the end.
    bytes &= ~uint64_t(bytesPerFrame - 1);
    if (bytes > getLength())
        return false;
    AudioLock lock(device ? device->getId() : 0);
    position = bytes;
    clock.reset(bytes);
    return true;
}

uint64_t Song::getPosition()
{
    AudioLock lock(device ? device->getId() : 0);
    // Without a device, or while stopped, mix does not move the position, so the stored one is
    // exact.
    if (!device || !playing)
        return position;
    return clock.read(SDL_GetPerformanceCounter());
}

double Song::bytesToSeconds(uint64_t bytes) const
{
    // There are 176400 bytes a second, so 88200 bytes is 0.5 s.
    return static_cast<double>(bytes) / (sampleRate * bytesPerFrame);
}

uint64_t Song::secondsToBytes(double seconds) const
{
    // Negative values and NaN give 0. The result is truncated to whole frames: 1.5 s is 66150
    // frames, or 264600 bytes.
    if (!(seconds > 0.0))
        return 0;
    return static_cast<uint64_t>(seconds * sampleRate) * bytesPerFrame;
}

void Song::setLoop(uint64_t start, uint64_t end)
{
    const uint64_t length = getLength();
    if (start > length)
        start = 0;
    if (end > length)
        end = length;
    {
        AudioLock lock(device ? device->getId() : 0);
        loopStart = start & ~uint64_t(bytesPerFrame - 1);
        loopEnd = end & ~uint64_t(bytesPerFrame - 1);
        // One sync at a time: a new loop replaces the old one.
        loopSync = true;
    }
    // setPosition takes its own lock, so it runs after the block above has released its lock.
    // loopFlag also makes mix wrap at the end of the PCM.
    setPosition(loopStart);
    lastPosition = 0;
    loopFlag = true;
}

void Song::setLoopBeats(float start, float end)
{
    const double length = bytesToSeconds(getLength());
    // At 0.002 beats a millisecond, a beat is 0.5 s, so beats 8 to 16 become 4 s to 8 s, or bytes
    // 705600 to 1411200.
    const double secondsPerBeat = 1.0 / (static_cast<double>(beatsPerMillisecond) * 1000.0);
    const double startSeconds = std::max(0.0, secondsPerBeat * start);
    const double endSeconds = std::min(length, secondsPerBeat * end);
    setLoop(secondsToBytes(startSeconds), secondsToBytes(endSeconds));
}

void Song::mix(int16_t* out, size_t frames, uint64_t counter, uint64_t counterFrequency)
{
    // The clock is told where this buffer starts. The loop works on a local copy, which is stored
    // back only while playing.
    uint64_t at = position;
    clock.onBuffer(at, frames * bytesPerFrame, counter, counterFrequency);
    const uint64_t length = getLength();
    for (size_t f = 0; f < frames; ++f) {
        // A loop whose end is not past its start is never taken. The loop jump is tested before
        // the end-of-song wrap.
        if (loopSync && loopEnd > loopStart && at >= loopEnd)
            at = loopStart; // the mix-time jump: exact to the sample
        if (at >= length && loopFlag && length > 0)
            at = 0;         // the stream's own loop at its end
        if (!playing || at >= length) {
            out[2 * f] = out[2 * f + 1] = 0;
            continue;
        }
        // at is a frame-aligned byte offset, so at / 2 is an even index into the interleaved
        // samples, and i + 1 is the right channel.
        const size_t i = static_cast<size_t>(at / 2);
        out[2 * f] = pcm[i];
        out[2 * f + 1] = pcm[i + 1];
        at += bytesPerFrame;
    }
    if (playing)
        position = at;
}
