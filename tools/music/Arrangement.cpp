// Halcyon's soundtrack as data. A minor throughout, one theme that the intro introduces and the tech
// part brings back at full strength; each section has its own harmony, rhythm and colour to match
// its scene, and every scene's cue (section change or accent) has a hit landing on its beat.
#include "Arrangement.h"

#include "Sequencer.h"

#include <stdexcept>

namespace tools::music {
namespace {

enum TrackId {
    Kick, Snare, Clap, Hat, OpenHat, Shaker, Crash, Tom, Tick, Clank, Impact, Riser, Rain, Bell,
    Bass, Wobble, RobotBass, Pad, Stab, Lead, Arp, Bloop, kTrackCount
};

struct SectionData {
    const char* name;
    double from, to;
    const char* chords;
};

const SectionData kSections[] = {
    {"intro", 0, 100, "Am:8 F:8 C:8 G:8 Am:8 F:8 C:8 G:8 | Am F C G Am F C G Esus4:2 E:2"},
    {"metaballs", 100, 148, "Dm9:8 Am9:8 Fmaj7:8 Em7:8 Dm9:8 E7:8"},
    {"clock", 148, 216, "Am G F E Am G F E | Am G F E | Am G F E E"},
    {"robot", 216, 256, "A5:8 F5 G5 A5:8 F5 G5 Bb5 E5"},
    {"tech", 256, kSongBeats, "Am F C G Am F C G F G Em Am F G E E | Am F Am:8"},
};

// The theme, over Am F C G: a call (A) and its answer (B).
#define THEME_A                                                                                    \
    "E5 - - C5 - - A4 - - - B4 - C5 - - - | A4 - - C5 - - F5 - - - E5 - C5 - - - | "              \
    "G4 - - C5 - - E5 - - - G5 - E5 - D5 - | D5 - - - - - B4 - - - A4 - B4 - - - | "
#define THEME_B                                                                                    \
    "E5 - - A5 - - G5 - - - E5 - C5 - D5 - | C5 - - F5 - - E5 - - - C5 - A4 - - - | "              \
    "G4 - - C5 - - E5 - - - D5 - C5 - D5 - | B4 - - - - - - - D5 - - - G4 - - - | "

// The climb of the tech part, over F G Em Am F G E E, ending on the leading tone into beat 320.
const char* kThemeC =
    "A5 - - G5 - - F5 - - - E5 - F5 - - - | G5 - - F5 - - D5 - - - B4 - D5 - - - | "
    "E5 - - D5 - - B4 - - - G4 - B4 - - - | C5 - - - - - A4 - - - - - . . . . | "
    "A5 - - G5 - - F5 - - - E5 - F5 - A5 - | B5 - - A5 - - G5 - - - D5 - G5 - - - | "
    "G#5 - - - - - E5 - - - B4 - - - - - | D5 - - - C5 - - - B4 - - - G#4 - - - ";

// The clock's last wave: the theme's rhythm over the descending Am G F E.
const char* kClockLead =
    "A5 - - E5 - - C5 - - - E5 - A5 - - - | B5 - - G5 - - D5 - - - G5 - B5 - - - | "
    "C6 - - A5 - - F5 - - - A5 - C6 - - - | B5 - - G#5 - - E5 - - - G#5 - B5 - D6 - ";

const char* kOutroLead =
    "E5 - - - - - - - D5 - - - C5 - - - | C5 - - - - - - - A4 - - - - - - - | "
    "A4 - - - - - - - - - - - - - - - - - - - - - - - ";

const char* kFourFloor = "x...x...x...x...";
const char* kBackbeat = "....x.......x...";
const char* kOffbeat = "..x...x...x...x.";
const char* kSixteenths = "xoXoxoXoxoXoxoXo";
// Ends a sixteenth early: the breath before the downbeat.
const char* kBuildRoll = "x.x.x.x.x.x.x.x.xxxxxxxxxxxxxx..";
const char* kShortRoll = "xxxxxxxxxxxxxx..";
const char* kRollingArp = "0234023402340234";
const char* kGentleArp = "0.2.3.2.4.2.3.2.";

using K = LaneKind;

// track, kind, from, to, pattern, velocity, pitch, velocity at the end, gate, pan
const Lane kLanes[] = {
    // Intro: the pad and a distant town bell at dusk, an arpeggio joins, then kick and bass; a
    // snare roll and a riser build to beat 64, where the rain, the full beat and the theme
    // arrive together.
    {Pad, K::Chords, 0, 100, "", 0.8f, 60},
    {Bell, K::Hits, 4, 32, "x...............", 0.45f, 69},
    {Arp, K::Arp, 16, 64, kGentleArp, 0.6f, 57},
    {Arp, K::Arp, 64, 100, kRollingArp, 0.55f, 57},
    {Kick, K::Hits, 32, 96, kFourFloor, 0.9f, 60},
    {Kick, K::Hits, 96, 100, "x...............", 1.0f, 60},
    {Bass, K::Bass, 32, 64, "x.x.x.x.x.x.x.x.", 0.7f, 33, -1, 0.5f},
    {Bass, K::Bass, 64, 96, "x..x..x...x..o..", 0.9f, 33, -1, 0.8f},
    {Bass, K::Bass, 96, 100, "x-------x-------", 0.9f, 33},
    {Hat, K::Hits, 32, 63.5, kOffbeat, 0.5f, 60, -1, 0.9f, 0.2f},
    {Hat, K::Hits, 64, 96, kSixteenths, 0.45f, 60, -1, 0.9f, 0.2f},
    {OpenHat, K::Hits, 80, 96, kOffbeat, 0.5f, 60, -1, 0.9f, -0.15f},
    {Snare, K::Hits, 56, 64, kBuildRoll, 0.1f, 60, 0.6f},
    {Riser, K::Once, 56, 63.5, "", 0.8f, 48},
    {Crash, K::Once, 64, 70, "", 1.0f, 60},
    {Impact, K::Once, 64, 68, "", 1.0f, 36},
    {Rain, K::Once, 64, 106, "", 1.0f, 60},
    {Clap, K::Hits, 64, 96, kBackbeat, 0.85f, 60},
    {Lead, K::Melody, 64, 96, THEME_A THEME_B, 0.8f, 60},
    {Tom, K::Hits, 96, 100, "....9.9.7.7.5.30", 0.85f, 43},
    {Riser, K::Once, 92, 99.5, "", 0.6f, 48},

    // Metaballs: liquid and low. A wobbling bass carries it, droplets fall through the echoes,
    // the clap on three gives a half-time sway.
    {Crash, K::Once, 100, 104, "", 0.6f, 60},
    {Kick, K::Hits, 100, 144, kFourFloor, 0.95f, 60},
    {Kick, K::Hits, 144, 148, "x...x...x...x.x.", 0.95f, 60},
    {Wobble, K::Bass, 100, 148, "x--x--x-x--x--o-", 0.9f, 33, -1, 0.95f},
    {Pad, K::Chords, 100, 148, "", 0.8f, 62},
    {Bloop, K::Arp, 104, 148, "..4...2...5..3....6...4..2...5..", 0.6f, 69},
    {Shaker, K::Hits, 100, 148, "xoxoxoxoxoxoxoxo", 0.5f, 60, -1, 0.9f, -0.2f},
    {Clap, K::Hits, 100, 148, "........x.......", 0.8f, 60},
    {Arp, K::Arp, 124, 144, "3...2...4...1...", 0.5f, 57},
    {Riser, K::Once, 144, 147.5, "", 0.6f, 48},

    // Clock: tick and tock over a descending Am G F E; three waves, each denser and higher, each
    // closing on a crash and a chime (180, 196), with a short burst at 187.5 into 188. Kick and
    // bass drop out for the last bar so the robot lands on an empty floor.
    {Tick, K::Hits, 148, 196, "7.0.7.0.7.0.7.0.", 0.7f, 84},
    {Tick, K::Hits, 196, 215.5, "7o0o7o0o7o0o7o0o", 0.7f, 84},
    {Kick, K::Hits, 148, 164, "x.......x.......", 1.0f, 60},
    {Kick, K::Hits, 164, 212, kFourFloor, 1.0f, 60},
    {Bass, K::Bass, 148, 180, "x.x.x.x.x.x.x.x.", 0.85f, 33, -1, 0.35f},
    {Bass, K::Bass, 180, 212, "x.o.x.o.x.o.x.o.", 0.9f, 33, -1, 0.4f},
    {Arp, K::Arp, 148, 180, "0.1.2.1.0.1.2.1.", 0.55f, 57},
    {Arp, K::Arp, 180, 196, "0123012301230123", 0.5f, 57},
    {Arp, K::Arp, 196, 216, "0123432101234321", 0.5f, 64},
    {Pad, K::Chords, 148, 216, "", 0.7f, 60},
    {Clap, K::Hits, 180, 212, kBackbeat, 0.85f, 60},
    {Hat, K::Hits, 164, 180, kOffbeat, 0.5f, 60, -1, 0.9f, 0.2f},
    {Hat, K::Hits, 180, 215.5, "xxXxxxXxxxXxxxXx", 0.4f, 60, -1, 0.9f, 0.2f},
    {OpenHat, K::Hits, 196, 212, kOffbeat, 0.5f, 60, -1, 0.9f, -0.15f},
    {Tom, K::Hits, 187, 188, "..97", 1.0f, 43},
    {Tom, K::Hits, 195, 196, "..97", 1.0f, 43},
    {Riser, K::Once, 172, 179.5, "", 0.8f, 48},
    {Riser, K::Once, 185, 187.5, "", 0.55f, 48},
    {Riser, K::Once, 190, 195.5, "", 0.75f, 48},
    {Riser, K::Once, 208, 215.5, "", 0.8f, 48},
    {Crash, K::Once, 180, 186, "", 1.0f, 60},
    {Impact, K::Once, 180, 184, "", 0.9f, 36},
    {Bell, K::Once, 180, 184, "", 0.9f, 81},
    {Bell, K::Once, 180, 184, "", 0.6f, 88},
    {Crash, K::Once, 188, 192, "", 0.85f, 60},
    {Bell, K::Once, 188, 192, "", 0.8f, 81},
    {Crash, K::Once, 196, 202, "", 1.0f, 60},
    {Impact, K::Once, 196, 200, "", 0.9f, 36},
    {Bell, K::Once, 196, 200, "", 0.9f, 81},
    {Bell, K::Once, 196, 200, "", 0.6f, 88},
    {Snare, K::Hits, 212, 216, kShortRoll, 0.15f, 60, 0.7f},
    {Lead, K::Melody, 196, 212, kClockLead, 0.75f, 60},

    // Robot: power chords, a driven sixteenth bass, metal clanks and a hard snare; the last bar
    // empties out again under the roll.
    {Crash, K::Once, 216, 220, "", 0.8f, 60},
    {Impact, K::Once, 216, 220, "", 0.8f, 36},
    {Kick, K::Hits, 216, 252, "x...x..xx...x...", 1.0f, 60},
    {Kick, K::Hits, 252, 256, "x...x...........", 1.0f, 60},
    {Snare, K::Hits, 216, 252, "....x.......x..o", 0.9f, 60},
    {Snare, K::Hits, 252, 256, kShortRoll, 0.2f, 60, 0.75f},
    {Clank, K::Hits, 216, 255.5, "..x..x....x..x.x", 0.7f, 55},
    {Hat, K::Hits, 216, 255.5, "x.X.x.X.x.X.x.X.", 0.45f, 60, -1, 0.9f, 0.2f},
    {RobotBass, K::Bass, 216, 252, "xxo.xxo.x5o.xxox", 0.9f, 33, -1, 0.6f},
    {Stab, K::Chords, 216, 252, "x..x..x.....x...", 0.75f, 57},
    {Riser, K::Once, 248, 255.5, "", 0.8f, 48},

    // Tech: everything at once, the theme in full, a climb to beat 320.
    {Crash, K::Once, 256, 262, "", 1.0f, 60},
    {Impact, K::Once, 256, 260, "", 1.0f, 36},
    {Kick, K::Hits, 256, 316, kFourFloor, 1.0f, 60},
    {Kick, K::Hits, 316, 320, "x...x...x.x.x...", 1.0f, 60},
    {Clap, K::Hits, 256, 316, kBackbeat, 0.9f, 60},
    {Snare, K::Hits, 312, 320, kBuildRoll, 0.15f, 60, 0.8f},
    {Hat, K::Hits, 256, 319.5, kSixteenths, 0.5f, 60, -1, 0.9f, 0.2f},
    {OpenHat, K::Hits, 256, 316, kOffbeat, 0.55f, 60, -1, 0.9f, -0.15f},
    {Bass, K::Bass, 256, 316, "..xo..xo..xo..xo", 0.9f, 33, -1, 0.8f},
    {Bass, K::Bass, 316, 319.5, "x.x.x.x.x.x.x.x.", 0.9f, 33, -1, 0.6f},
    {Pad, K::Chords, 256, 320, "", 0.85f, 62},
    {Arp, K::Arp, 256, 320, kRollingArp, 0.45f, 69},
    {Lead, K::Melody, 256, 288, THEME_A THEME_B, 0.85f, 60},
    {Lead, K::Melody, 288, 320, kThemeC, 0.85f, 60},
    {Riser, K::Once, 312, 319.5, "", 0.9f, 48},

    // Outro under the end text: the drums stop on 320's crash; pad, bass and the theme's last
    // notes fade out by 333 so that only the reverb is left at the end.
    {Crash, K::Once, 320, 328, "", 1.0f, 60},
    {Impact, K::Once, 320, 324, "", 1.0f, 36},
    {Bell, K::Once, 320, 326, "", 0.9f, 81},
    {Bell, K::Once, 320, 326, "", 0.6f, 88},
    {Pad, K::Chords, 320, 333, "", 0.85f, 62},
    {Lead, K::Melody, 320, 333, kOutroLead, 0.7f, 60},
    {Bass, K::Bass, 320, 333, "x-------------------------------", 0.75f, 33, -1, 0.95f},
    {Arp, K::Arp, 320, 332, kGentleArp, 0.45f, 69},
};

enum class Param { Gain, Brightness };

struct Automation {
    TrackId track;
    Param param;
    std::vector<std::pair<double, float>> points;
};

const std::vector<Automation>& automations()
{
    static const std::vector<Automation> list{
        {Pad, Param::Gain,
         {{0, -14}, {12, -3}, {64, 0}, {148, -8}, {196, -3}, {256, 0}, {320, 0}, {334, -8}}},
        {Pad, Param::Brightness,
         {{0, -2.4f}, {56, -0.6f}, {64, 0}, {100, 0}, {100, -1.3f}, {148, -1.3f}, {148, -0.8f},
          {216, 0.4f}, {320, 0.4f}, {334, -1.2f}}},
        {Arp, Param::Gain, {{16, -8}, {64, 0}}},
        {Arp, Param::Brightness,
         {{16, -1.6f}, {64, 0}, {100, 0}, {148, -0.8f}, {180, 0}, {196, 0.4f}, {216, 1.0f},
          {256, 0.3f}, {320, 0.3f}, {334, -1}}},
        {Bass, Param::Brightness, {{32, -1.2f}, {64, 0}, {96, 0.3f}}},
        {Wobble, Param::Brightness, {{100, -0.5f}, {124, 0}, {148, 0.5f}}},
        {RobotBass, Param::Brightness, {{216, -0.3f}, {256, 0.6f}}},
    };
    return list;
}

// Synth patches, field by field:
//   oscillators: unison, detune cents, spread, saw, square, pulse width, sub, sine, noise
//   filter:      cutoff Hz, resonance, key tracking, envelope octaves, LFO octaves, LFO beats
//   envelopes:   amplitude, then filter (attack, decay, sustain, release)
//   pitch:       glide semitones, glide time, vibrato semitones, vibrato Hz, vibrato delay
//   then drive and level.
const SynthPatch kBassPatch{{1, 0, 0, 0.8f, 0.4f, 0.5f, 0.7f},
                           {280, 0.25f, 0, 2.5f},
                           {0.003f, 0.3f, 0.85f, 0.06f},
                           {0.001f, 0.18f, 0, 0.1f},
                           {},
                           0.3f,
                           0.8f};
// Liquid: the cutoff swings twice a beat, so every held note bubbles in time.
const SynthPatch kWobblePatch{{2, 9, 0, 1, 0, 0.5f, 1.0f},
                             {160, 0.5f, 0, 1.0f, 3.2f, 0.5f},
                             {0.005f, 0.3f, 1.0f, 0.08f},
                             {0.001f, 0.2f, 0, 0.1f},
                             {},
                             0.6f,
                             0.8f};
const SynthPatch kRobotBassPatch{{1, 0, 0, 0.7f, 0.8f, 0.35f, 0.5f},
                                {420, 0.55f, 0, 3.0f},
                                {0.001f, 0.15f, 0.7f, 0.04f},
                                {0.001f, 0.09f, 0, 0.05f},
                                {},
                                2.5f,
                                0.7f};
const SynthPatch kPadPatch{{5, 16, 0.9f},
                          {1400, 0.12f, 0.3f},
                          {0.8f, 1.5f, 0.85f, 1.4f},
                          {0.001f, 0.3f, 0, 0.2f},
                          {},
                          0,
                          0.22f};
const SynthPatch kStabPatch{{3, 12, 0.7f, 1, 0.3f},
                           {900, 0.3f, 0, 3.0f},
                           {0.002f, 0.25f, 0, 0.12f},
                           {0.001f, 0.12f, 0, 0.1f},
                           {},
                           1.2f,
                           0.35f};
const SynthPatch kLeadPatch{{2, 8, 0.3f, 1, 0.35f},
                           {1800, 0.2f, 0.5f, 1.5f},
                           {0.008f, 0.3f, 0.8f, 0.25f},
                           {0.005f, 0.35f, 0.3f, 0.3f},
                           {0, 0.05f, 0.18f, 5.2f, 0.25f},
                           0,
                           0.45f};
const SynthPatch kPluckPatch{{1, 0, 0, 0.6f, 0.6f, 0.3f},
                            {700, 0.3f, 0.5f, 3.2f},
                            {0.001f, 0.3f, 0, 0.15f},
                            {0.001f, 0.12f, 0, 0.1f},
                            {},
                            0,
                            0.45f};
// A droplet: a sine that glides up a fifth onto its note.
const SynthPatch kBloopPatch{{1, 0, 0, 0, 0, 0.5f, 0, 1.0f},
                            {8000},
                            {0.002f, 0.22f, 0, 0.08f},
                            {0.001f, 0.3f, 0, 0.2f},
                            {-7, 0.03f},
                            0,
                            0.5f};

struct Mix {
    const char* name;
    float gainDb, delaySend, reverbSend, pump;
};

std::unique_ptr<Instrument> instrumentFor(TrackId id)
{
    switch (id) {
    case Kick: return makeInstrument(KickPatch{});
    case Snare: return makeInstrument(SnarePatch{185.0f, 0.06f, 0.6f, 0.15f, 1800.0f, 0.8f, 0.3f});
    case Clap: return makeInstrument(ClapPatch{});
    case Hat: return makeInstrument(MetalPatch{0.04f, 0.0005f, 8000.0f, 0.45f});
    case OpenHat: return makeInstrument(MetalPatch{0.22f, 0.0005f, 7000.0f, 0.5f});
    case Shaker: return makeInstrument(MetalPatch{0.05f, 0.008f, 5000.0f, 0.0f});
    case Crash: return makeInstrument(MetalPatch{0.9f, 0.001f, 3000.0f, 0.55f, 1.4f, 0.8f});
    case Tom: return makeInstrument(PercPatch{0.35f, 1.7f, 0.05f, 0.0f, 0.0f, 0.15f, 0.03f, 1500.0f});
    case Tick:
        return makeInstrument(PercPatch{0.03f, 1.05f, 0.005f, 2.76f, 0.5f, 0.5f, 0.004f, 5000.0f});
    case Clank: return makeInstrument(FmPatch{1.414f, 5.0f, 0.06f, 0.18f, 0.001f, 0.3f, 0.02f});
    case Impact:
        return makeInstrument(
            KickPatch{110.0f, 32.0f, 0.12f, 0.9f, 0.5f, 0.8f, 0.5f, 900.0f, 0.8f});
    case Riser: return makeInstrument(RiserPatch{});
    case Rain: return makeInstrument(RainPatch{});
    case Bell: return makeInstrument(FmPatch{3.5f, 2.5f, 0.8f, 2.2f, 0.002f});
    case Bass: return makeInstrument(kBassPatch);
    case Wobble: return makeInstrument(kWobblePatch);
    case RobotBass: return makeInstrument(kRobotBassPatch);
    case Pad: return makeInstrument(kPadPatch);
    case Stab: return makeInstrument(kStabPatch);
    case Lead: return makeInstrument(kLeadPatch);
    case Arp: return makeInstrument(kPluckPatch);
    case Bloop: return makeInstrument(kBloopPatch);
    case kTrackCount: break;
    }
    throw std::logic_error("no instrument for track");
}

// name, gain dB, delay send, reverb send, pump depth; in TrackId order.
const Mix kMix[kTrackCount] = {
    {"kick", -8, 0, 0.05f, 0},        {"snare", -7.5f, 0, 0.25f, 0},
    {"clap", -1, 0, 0.2f, 0},         {"hat", -4, 0, 0.08f, 0.2f},
    {"openhat", -6, 0, 0.1f, 0.3f},   {"shaker", -13, 0.1f, 0.1f, 0.2f},
    {"crash", 0, 0, 0.3f, 0},        {"tom", -6, 0.1f, 0.25f, 0},
    {"tick", -8, 0.15f, 0.15f, 0},    {"clank", -12.5f, 0.1f, 0.2f, 0},
    {"impact", -5, 0, 0.35f, 0},      {"riser", -11, 0, 0.15f, 0},
    {"rain", -9, 0, 0.2f, 0.1f},      {"bell", -12, 0.2f, 0.45f, 0},
    {"bass", -6, 0, 0, 0.45f},        {"wobble", -10, 0, 0.05f, 0.5f},
    {"robotbass", -4.5f, 0, 0, 0.4f}, {"pad", -1, 0.05f, 0.35f, 0.55f},
    {"stab", 0, 0.15f, 0.2f, 0.45f},  {"lead", -3, 0.3f, 0.25f, 0.25f},
    {"arp", -2, 0.35f, 0.2f, 0.4f},   {"bloop", 0, 0.4f, 0.3f, 0.3f},
};

std::vector<Chord> harmony()
{
    std::vector<Chord> chords;
    for (const SectionData& s : kSections) {
        std::vector<Chord> part = parseProgression(s.from, s.chords);
        const double end = part.back().beat + part.back().length;
        if (end < s.to - 1e-9 || end > s.to + 1.0)
            throw std::logic_error(std::string("chords of ") + s.name + " do not fill it");
        chords.insert(chords.end(), part.begin(), part.end());
    }
    return chords;
}

} // namespace

const std::vector<Section>& sections()
{
    static const std::vector<Section> list = [] {
        std::vector<Section> l;
        for (const SectionData& s : kSections)
            l.push_back({s.name, s.from, s.to});
        return l;
    }();
    return list;
}

const std::vector<double>& accents()
{
    static const std::vector<double> list{64, 180, 188, 196, 320};
    return list;
}

Song arrangeSong()
{
    Song song;
    song.tracks.resize(kTrackCount);
    for (int id = 0; id < kTrackCount; ++id) {
        Track& t = song.tracks[id];
        const Mix& m = kMix[id];
        t.name = m.name;
        t.instrument = instrumentFor(static_cast<TrackId>(id));
        t.gainDb = m.gainDb;
        t.delaySend = m.delaySend;
        t.reverbSend = m.reverbSend;
        t.pump = m.pump;
    }

    const std::vector<Chord> chords = harmony();
    uint32_t laneIndex = 0;
    for (const Lane& lane : kLanes) {
        std::vector<Note> notes = expandLane(lane, chords, mixSeed(++laneIndex, 0x5EED));
        auto& target = song.tracks[static_cast<size_t>(lane.track)].notes;
        target.insert(target.end(), notes.begin(), notes.end());
    }
    for (Track& t : song.tracks)
        std::stable_sort(t.notes.begin(), t.notes.end(),
                         [](const Note& a, const Note& b) { return a.beat < b.beat; });

    for (const Automation& a : automations()) {
        Track& t = song.tracks[a.track];
        (a.param == Param::Gain ? t.gain : t.brightness).points = a.points;
    }

    song.pumpTrack = Kick;
    for (const SectionData& s : kSections)
        song.sectionStarts.push_back(s.from);
    return song;
}

} // namespace tools::music
