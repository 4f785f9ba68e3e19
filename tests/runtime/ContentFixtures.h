// A tiny content set for the description-file tests, written into the test's working directory:
// shaders, small PNG and JPEG images, a six-face cube map, a three-vertex mesh and a short Ogg
// song. Each is the smallest file that loads, so a broken description shows its own fault.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes everything below "data/" of the working directory.
void writeContentFixtures();

// The cube faces' colours, file k (sky_c0k.png) filled with cubeFaceColours[k] (RGB).
extern const uint8_t cubeFaceColours[6][3];

// A mesh file: one bin of one triangle, positions only, 16-bit indices; version word as given.
std::vector<uint8_t> meshFile(uint16_t version = 0x0101);

// A mono Ogg Vorbis file of a short sine.
void writeSineOgg(const std::string& path, double seconds);
