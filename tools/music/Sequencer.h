// Turns the arrangement's text into notes: chord progressions ("Am:8 F C G"), step patterns of
// sixteenth notes for drums, bass lines and arpeggios, and melodies written as note names.
// Every pattern loops over its lane and is counted from the lane's own first beat.
#pragma once

#include "Instruments.h"

#include <string>
#include <vector>

namespace tools::music {

struct Chord {
    double beat = 0.0;
    double length = 4.0;
    int root = 0;           // pitch class, 0 = C
    std::vector<int> tones; // semitones above the root, ascending, root included
};

// "Am:8 F C G" - chord names with an optional length in beats (4 when left out), back to back
// from the given beat. Throws std::invalid_argument on a name it does not know.
std::vector<Chord> parseProgression(double from, const std::string& text);

// "A4", "C#5", "Bb3" to a MIDI note number (A4 = 69). Throws std::invalid_argument.
int parseNoteName(const std::string& name);

enum class LaneKind {
    Hits,   // x hit, X accent, o ghost, 0-9 hit that many semitones above the lane pitch
    Bass,   // over each chord's root in the octave from the lane pitch up: x root, o octave,
            // 5 fifth, 3 the chord's third, X accented root
    Chords, // x plays the whole chord; an empty pattern holds each chord for its length
    Arp,    // 0-9 index into the chord's tones stacked upwards from the lane pitch
    Melody, // space-separated note names, one a step
    Once,   // one note over the whole lane (crashes, risers, rain)
};

// In every pattern '.' is a rest and '-' holds the previous note one step longer.
struct Lane {
    int track = 0;
    LaneKind kind = LaneKind::Hits;
    double from = 0.0, to = 0.0;
    const char* pattern = "";
    float velocity = 1.0f;
    int pitch = 60;
    float velocityTo = -1.0f; // a ramp across the lane (snare rolls); negative: none
    float gate = 0.9f;        // fraction of its steps a note sounds
    float pan = 0.0f;
};

// The notes of one lane; the chords give the harmony at each note's start.
std::vector<Note> expandLane(const Lane& lane, const std::vector<Chord>& chords, uint32_t seed);

} // namespace tools::music
