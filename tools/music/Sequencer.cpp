// Parsing of chord names, note names and step patterns, and their expansion into notes. The
// patterns are the arrangement's data; mistakes in them throw with the offending text, so a typo
// breaks the build instead of playing a wrong note.
#include "Sequencer.h"

#include <map>
#include <sstream>
#include <stdexcept>

namespace tools::music {
namespace {

// A lane of 4 beats is 16 steps, and step i starts at lane.from + i * kStep.
constexpr double kStep = 0.25; // a sixteenth note, in beats

// Only uppercase natural letters map to a pitch class; any other character gives -1, which
// readRoot turns into an error.
int pitchClass(char letter)
{
    switch (letter) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
    default: return -1;
    }
}

// Letter and accidentals at the front of text; returns the pitch class and how much it read.
int readRoot(const std::string& text, size_t& used)
{
    // An empty string, or a first character that is not an uppercase note letter, leaves pc at -1
    // and throws.
    int pc = text.empty() ? -1 : pitchClass(text[0]);
    if (pc < 0)
        throw std::invalid_argument("not a note name: '" + text + "'");
    used = 1;
    // Each '#' raises and each 'b' lowers by a semitone, so "Cb" reaches -1 and "B#" 12 before
    // wrapping; used stops at the first other character, leaving the quality or the octave.
    for (; used < text.size() && (text[used] == '#' || text[used] == 'b'); ++used)
        pc += text[used] == '#' ? 1 : -1;
    return (pc + 12) % 12;
}

// The root comes from readRoot, and the whole remainder must equal a key of kQualities: "Am7" is
// root 9 with {0, 3, 7, 10}, while "Amin" throws. Beat and length keep their defaults for
// parseProgression to set.
Chord parseChord(const std::string& name)
{
    // Ninths are written as 14, above the octave, so expandLane's held-chord voicing lifts them an
    // octave.
    static const std::map<std::string, std::vector<int>> kQualities{
        {"", {0, 4, 7}},          {"m", {0, 3, 7}},          {"5", {0, 7}},
        {"7", {0, 4, 7, 10}},     {"m7", {0, 3, 7, 10}},     {"maj7", {0, 4, 7, 11}},
        {"m9", {0, 3, 7, 10, 14}}, {"sus4", {0, 5, 7}},       {"sus2", {0, 2, 7}},
        {"add9", {0, 4, 7, 14}},  {"madd9", {0, 3, 7, 14}},
    };
    size_t used = 0;
    Chord chord;
    chord.root = readRoot(name, used);
    const auto quality = kQualities.find(name.substr(used));
    if (quality == kQualities.end())
        throw std::invalid_argument("unknown chord: '" + name + "'");
    chord.tones = quality->second;
    return chord;
}

// Returns the last chord starting at or before beat, so chords must be in ascending beat order, as
// parseProgression makes them; a beat before the first chord gets the first chord. The 1e-9
// tolerance lets a step computed exactly on a chord change take the new chord.
const Chord& chordAt(const std::vector<Chord>& chords, double beat)
{
    if (chords.empty())
        throw std::invalid_argument("a lane that follows the harmony needs chords");
    const Chord* found = &chords.front();
    for (const Chord& c : chords)
        if (c.beat <= beat + 1e-9)
            found = &c;
    return *found;
}

// The first note at or above floor with the chord's root as its pitch class.
int rootFrom(const Chord& chord, int floor)
{
    // Example: floor 40, root 9: (9 - 40) % 12 is -7 in C++, +12 gives 5, so the result is 45; the
    // double modulo keeps the offset in 0..11 whatever the sign.
    return floor + ((chord.root - floor) % 12 + 12) % 12;
}

// One step of a pattern that starts a note, with the steps it is held for.
struct Step {
    // Sixteenth index from lane.from at which the note starts.
    int index = 0;
    int steps = 1;
    std::string symbol;
};

// Bar lines '|' are dropped in both forms, so they only aid reading and never take a step.
std::vector<std::string> symbolsOf(const Lane& lane)
{
    std::vector<std::string> symbols;
    if (lane.kind == LaneKind::Melody) {
        std::istringstream in(lane.pattern);
        for (std::string token; in >> token;)
            if (token != "|")
                symbols.push_back(token);
    } else {
        for (const char* c = lane.pattern; *c; ++c)
            if (*c != ' ' && *c != '|')
                symbols.emplace_back(1, *c);
    }
    if (symbols.empty())
        throw std::invalid_argument("empty pattern");
    // Rests and holds pass for every kind; Melody tokens are not checked here, so a bad note name
    // throws later from parseNoteName.
    const char* allowed = lane.kind == LaneKind::Hits   ? "xXo0123456789"
                          : lane.kind == LaneKind::Bass ? "xXo53"
                          : lane.kind == LaneKind::Arp  ? "0123456789"
                                                        : "x";
    for (const std::string& s : symbols)
        if (s != "." && s != "-" && lane.kind != LaneKind::Melody &&
            std::string(allowed).find(s[0]) == std::string::npos)
            throw std::invalid_argument("'" + s + "' in pattern '" + lane.pattern + "'");
    return symbols;
}

std::vector<Step> stepsOf(const Lane& lane)
{
    const std::vector<std::string> symbols = symbolsOf(lane);
    // Example: a lane from beat 16 to 32 has 64 steps, so an 8-symbol pattern plays eight times.
    const int count = static_cast<int>((lane.to - lane.from) / kStep + 0.5);
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i) {
        const std::string& s = symbols[i % symbols.size()];
        // A '-' with no earlier note falls through both branches and sounds as a rest.
        if (s == "-" && !steps.empty())
            ++steps.back().steps;
        else if (s != "." && s != "-")
            steps.push_back({i, 1, s});
    }
    return steps;
}

// Example: velocity 0.3 ramping to 0.9 over an 8-beat lane gives 0.6 four beats in.
float velocityAt(const Lane& lane, double beat)
{
    if (lane.velocityTo < 0.0f)
        return lane.velocity;
    const double t = (beat - lane.from) / (lane.to - lane.from);
    return lane.velocity + (lane.velocityTo - lane.velocity) * static_cast<float>(t);
}

} // namespace

// Chords are laid end to end: "Am:8 F C" from beat 0 gives Am at 0 for 8 beats, F at 8 and C at
// 12.
std::vector<Chord> parseProgression(double from, const std::string& text)
{
    std::vector<Chord> chords;
    std::istringstream in(text);
    double beat = from;
    for (std::string token; in >> token;) {
        if (token == "|")
            continue;
        const size_t colon = token.find(':');
        Chord chord = parseChord(token.substr(0, colon));
        chord.beat = beat;
        // std::stod throws on a length that is not a number.
        chord.length = colon == std::string::npos ? 4.0 : std::stod(token.substr(colon + 1));
        beat += chord.length;
        chords.push_back(chord);
    }
    return chords;
}

int parseNoteName(const std::string& name)
{
    size_t used = 0;
    const int pc = readRoot(name, used);
    if (used >= name.size())
        throw std::invalid_argument("note name without octave: '" + name + "'");
    // Octave -1 starts at 0, so A4 is 12 * 5 + 9 = 69 and C4 is 60.
    return 12 * (std::stoi(name.substr(used)) + 1) + pc;
}

std::vector<Note> expandLane(const Lane& lane, const std::vector<Chord>& chords, uint32_t seed)
{
    std::vector<Note> notes;
    auto add = [&](double beat, double length, int pitch, float velocity) {
        Note n;
        n.beat = beat;
        // Clipping at lane.to keeps a note, or a held chord, from ringing into the next lane.
        n.length = std::min(length, lane.to - beat);
        n.pitch = static_cast<float>(pitch);
        // Accents (×1.3) and humanising can push velocity over 1; the clamp keeps it in 0..1.
        n.velocity = std::clamp(velocity, 0.0f, 1.0f);
        n.pan = lane.pan;
        notes.push_back(n);
    };
    if (lane.kind == LaneKind::Once) {
        add(lane.from, lane.to - lane.from, lane.pitch, lane.velocity);
        return notes;
    }
    if (lane.kind == LaneKind::Chords && !*lane.pattern) {
        for (const Chord& c : chords)
            if (c.beat >= lane.from - 1e-9 && c.beat < lane.to - 1e-9)
                for (int tone : c.tones) {
                    // Each tone in the octave around the lane pitch: close voicings that move
                    // little from chord to chord. Major sevenths and ninths go an octave up,
                    // where they colour the chord instead of rubbing a semitone against it.
                    const int pc = (c.root + tone) % 12;
                    // Example with lane pitch 60: pitch classes fold into 54..65, so A (9) becomes
                    // 57 and F (5) becomes 65.
                    const int lift = tone == 11 || tone >= 12 ? 12 : 0;
                    add(c.beat, c.length,
                        lane.pitch - 6 + ((pc - lane.pitch + 6) % 12 + 12) % 12 + lift,
                        lane.velocity);
                }
        return notes;
    }

    Rng humanise(seed);
    for (const Step& step : stepsOf(lane)) {
        const double beat = lane.from + step.index * kStep;
        // Example: a note held two steps at gate 0.9 sounds for 0.45 beats.
        const double length = step.steps * kStep * lane.gate;
        const float velocity = velocityAt(lane, beat);
        const char c = step.symbol[0];
        switch (lane.kind) {
        case LaneKind::Hits: {
            // Example: velocity 0.8 gives 1.04 for 'X' and 0.36 for 'o' before humanising and the
            // clamp.
            const float v = c == 'X' ? velocity * 1.3f : c == 'o' ? velocity * 0.45f : velocity;
            const int pitch = lane.pitch + (c >= '0' && c <= '9' ? c - '0' : 0);
            add(beat, length, pitch, v * (1.0f + 0.06f * humanise.bipolar()));
            break;
        }
        case LaneKind::Bass: {
            const Chord& chord = chordAt(chords, beat);
            const int root = rootFrom(chord, lane.pitch);
            // For a two-tone quality such as "5" the '3' symbol falls back to the fifth; otherwise
            // it is the second tone, the third for major and minor but the fourth for sus4.
            const int third = chord.tones.size() > 2 ? chord.tones[1] : 7;
            const int offset = c == 'o' ? 12 : c == '5' ? 7 : c == '3' ? third : 0;
            add(beat, length, root + offset, c == 'X' ? velocity * 1.3f : velocity);
            break;
        }
        case LaneKind::Chords: {
            const Chord& chord = chordAt(chords, beat);
            for (int tone : chord.tones)
                add(beat, length, rootFrom(chord, lane.pitch) + tone, velocity);
            break;
        }
        case LaneKind::Arp: {
            const Chord& chord = chordAt(chords, beat);
            // Indices past the chord's size climb octaves: for a triad, 3 is the root an octave up
            // and 5 the fifth an octave up.
            const int index = c - '0';
            const int size = static_cast<int>(chord.tones.size());
            add(beat, length,
                rootFrom(chord, lane.pitch) + chord.tones[index % size] + 12 * (index / size),
                velocity);
            break;
        }
        case LaneKind::Melody:
            // lane.pitch plays no part; the symbol is the whole note name.
            add(beat, length, parseNoteName(step.symbol), velocity);
            break;
        case LaneKind::Once:
            break;
        }
    }
    return notes;
}

} // namespace tools::music
