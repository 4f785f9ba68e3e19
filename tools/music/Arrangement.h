// The piece itself: the instruments and their mix, the five sections with their chords, the
// patterns each track plays, and the automation that builds and releases energy across the song.
#pragma once

#include "Mixer.h"

#include <string>
#include <vector>

namespace tools::music {

struct Section {
    std::string name;
    double from, to; // beats
};

const std::vector<Section>& sections();

// Beats that carry a crash or impact for the scenes to cut on.
const std::vector<double>& accents();

Song arrangeSong();

} // namespace tools::music
