// The texture generator's entry points: one per asset, named like the asset, each writing its
// files below the data directory through an Output. The step table in main.cpp runs them in order;
// the contact sheets (ContactSheet.cpp, a tool of its own) read the files back as the engine does.
#pragma once

#include "Raster.h"

#include <string>
#include <vector>

namespace tools::tex {

// Where the files go, and the writers the steps share. Paths are relative to the data directory
// ("textures/gy008-diff.jpg"). Every write failure is remembered; the tool exits non-zero.
class Output {
public:
    explicit Output(std::string dataDir) : dataDir(std::move(dataDir)) {}
    bool png(const std::string& path, const Raster& raster);
    bool jpeg(const std::string& path, const Raster& raster, int quality = 92);
    bool bytes(const std::string& path, const std::vector<uint8_t>& bytes);
    // A material set "<name>-diff.jpg", "<name>-spec.png" (grey), "<name>-dot3.png" (RGB).
    void materialSet(const std::string& name, const Raster& diffuse, const Raster& specular,
                     const Raster& height, float depth);
    bool ok() const { return failures == 0; }
    int filesWritten() const { return written; }

private:
    std::string prepare(const std::string& path);
    std::string dataDir;
    int failures = 0;
    int written = 0;
};

// Material sets (Materials.cpp, Facades.cpp).
void gy008(Output& out);      // paving setts, wet joints
void medieval16(Output& out); // timber framing on plaster
void medieval19(Output& out); // coursed stone wall
void medieval21(Output& out); // clay roof tiles
void medieval22(Output& out); // lime-rendered plaster wall
void con006(Output& out);     // board-marked concrete with riveted steel bands
void windows(Output& out);    // facade window bays, lit and dark
void crate(Output& out);      // wooden crate face
void detail01(Output& out);   // fine organic cells, mid-grey
void detail02(Output& out);   // fine grain, mid-grey

// Flat fills, sprites and lookup tables (Lookups.cpp).
void flats(Output& out);      // default-dot3, black, white, gray
void pointlight(Output& out);
void noise(Output& out);
void colorMap(Output& out);
void starsColorLut(Output& out);
void decayLut(Output& out);
void viruslight(Output& out);
void hosGradient(Output& out);

// Pictures (Pictures.cpp).
void skyline(Output& out);
void credits(Output& out);
void endtext(Output& out);
void loading(Output& out);
void setupPicture(Output& out);

} // namespace tools::tex
