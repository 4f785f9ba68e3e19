// The wooden and facade sets: half-timbering on plaster, window bays and the crate. Timber
// members carry their own grain direction, so posts, rails and braces each read as one piece.
#include "Font.h"
#include "Materials.h"
#include "Textures.h"

#include <algorithm>
#include <cmath>

namespace tools::tex {

namespace {

struct Member {
    float distance; // from the member's centre line, tile units (signed)
    float along;    // along the member, tile units
    float halfWidth;
    uint32_t id;
    int alongPeriod; // 1 for members spanning the tile, 0 for braces
};

// Signed distance to the centre line of a wrapped straight member at position p (tile units).
float wrappedOffset(float x, float centre)
{
    float d = x - centre;
    return d - std::floor(d + 0.5f);
}

Colour oak(const Member& member, float grain, float weather)
{
    Colour wood = mix(rgb(0.25f, 0.16f, 0.10f), rgb(0.34f, 0.23f, 0.14f), hashUnit(member.id, 1));
    wood = wood * (1.2f - 0.75f * grain);
    return mix(wood, rgb(0.36f, 0.33f, 0.30f), 0.3f * weather); // silvered by the weather
}

} // namespace

// Half-timbering: posts at u = 0 and 0.5, a sill and a middle rail, braces in the lower panels;
// lime plaster infill set slightly back, stained beneath the rails.
void medieval16(Output& out)
{
    const uint32_t seed = 1616;
    const MaterialRasters m = fillMaterial(512, [&](float u, float v) {
        const float wu = u + 0.0025f * fbm(u, v, 8, 2, seed + 1);
        const float wv = v + 0.0025f * fbm(u, v, 8, 2, seed + 2);
        std::vector<Member> members;
        members.push_back({wrappedOffset(wu, 0.0f), v, 0.04f, 1, 1});
        members.push_back({wrappedOffset(wu, 0.5f), v, 0.034f, 2, 1});
        members.push_back({wrappedOffset(wv, 0.0f), u, 0.045f, 3, 1});
        members.push_back({wrappedOffset(wv, 0.5f), u, 0.032f, 4, 1});
        // Braces in the lower panels (v from 0.5 to 1): corner to corner, mirrored per panel.
        if (wv > 0.5f) {
            const int panel = wu < 0.5f ? 0 : 1;
            const float px = wu - 0.5f * float(panel), py = wv - 0.5f;
            const float dir = panel == 0 ? 1.0f : -1.0f;
            // Line through (0, 0.5) to (0.5, 0) for panel 0, mirrored for panel 1.
            const float d = (px * dir + py - (panel == 0 ? 0.5f : 0.0f)) * 0.70710678f;
            const float along = (px - py * dir) * 0.70710678f;
            members.push_back({d, along, 0.028f, 5 + uint32_t(panel), 0});
        }
        // Posts over rails over braces: the first member that covers the texel wins, and only
        // the members above it in that order cut a joint line into it.
        const Member* hit = nullptr;
        float edge = 0; // distance to the nearest timber edge or joint, tile units
        for (const Member& member : members) {
            const float e = member.halfWidth - std::fabs(member.distance);
            if (e > 0) {
                hit = &member;
                edge = e;
                break;
            }
        }
        if (hit)
            for (const Member* member = members.data(); member != hit; ++member)
                edge = std::min(edge, std::fabs(member->distance) - member->halfWidth);
        Texel texel;
        if (hit) {
            const float px = edge * 512.0f;
            const float grain = woodGrain(hit->along, hit->distance, hit->alongPeriod,
                                          seed + 10 * hit->id);
            const float check = smoothstep(0.72f, 0.8f, 0.5f + 0.5f * gradientNoise(
                hit->along * 24.0f, hit->distance * 300.0f + 3.0f, 24, 4096, seed + hit->id)) *
                smoothstep(0.3f, 0.0f, std::fabs(hit->distance) / hit->halfWidth - 0.2f);
            const float weather = stain(u, v, 4, seed + 4);
            const float bevel = smoothstep(0.0f, 5.0f, px);
            Colour wood = oak(*hit, grain, weather) * (1.0f - 0.6f * check);
            wood = wood * (0.6f + 0.4f * smoothstep(0.0f, 3.0f, px)); // dark joint line
            texel.colour = wood;
            texel.height = 0.62f + 0.18f * bevel - 0.06f * grain - 0.25f * check;
            texel.specular = 0.08f + 0.1f * (1.0f - grain) * (1.0f - weather * 0.5f);
        } else {
            // Distance from the timber, for the plaster's shadowed, dirtier margin.
            float near = 1e9f;
            for (const Member& member : members)
                near = std::min(near, std::fabs(member.distance) - member.halfWidth);
            const float px = near * 512.0f;
            const float margin = smoothstep(0.0f, 14.0f, px);
            const Texel lime = limeRender(u, v, seed + 5);
            Colour plaster = lime.colour * (0.72f + 0.28f * margin);
            // Rain stains run down from the rails (down the image, +v).
            const float below = std::min(v - 0.045f - std::floor(v - 0.045f),
                                         v - 0.532f - std::floor(v - 0.532f));
            const float streak = smoothstep(0.55f, 0.8f, 0.5f + 0.5f * fbm(u, 0.0f, 48, 1, 3, seed + 6));
            plaster = plaster * (1.0f - 0.25f * streak * (1.0f - smoothstep(0.0f, 0.25f, below)));
            texel.colour = plaster;
            texel.height = lime.height - 0.12f - 0.08f * (1.0f - smoothstep(0.0f, 2.0f, px));
            texel.specular = lime.specular;
        }
        return texel;
    });
    out.materialSet("medieval16", m.diffuse, m.specular, m.height, 10.0f);
}

// Four window bays per tile (two by two, each half the tile): a sandstone surround and sill in
// lime plaster, a dark frame with mullion and transom, leaded panes. Bays differ: warm lit room,
// dark glass mirroring the dusk sky, lit behind curtains, closed shutters.
void windows(Output& out)
{
    const uint32_t seed = 7007;
    const MaterialRasters m = fillMaterial(512, [&](float u, float v) {
        const int bayX = u < 0.5f ? 0 : 1, bayY = v < 0.5f ? 0 : 1;
        const int kind = (bayX + 2 * bayY) % 4; // 0 lit, 1 dark, 2 curtained, 3 shuttered
        // Bay coordinates in pixels from the bay centre (256 × 256 per bay).
        const float bx = (u - 0.5f * float(bayX)) * 512.0f - 128.0f;
        const float by = (v - 0.5f * float(bayY)) * 512.0f - 128.0f;
        const float halfW = 66.0f, halfH = 92.0f, surround = 12.0f, frame = 7.0f;
        const float ox = std::fabs(bx) - halfW, oy = std::fabs(by + 4.0f) - halfH;
        const float outside = std::max(ox, oy); // > 0 outside the opening
        const bool sill = by > halfH - 4.0f && by < halfH + 12.0f && std::fabs(bx) < halfW + 22.0f;
        const float grit = fbm(u, v, 96, 2, seed + 1);
        const float stone = fbm(u, v, 24, 3, seed + 2);
        Texel texel;
        if (sill) {
            const float t = (by - (halfH - 4.0f)) / 16.0f;
            texel.colour = rgb(0.66f, 0.60f, 0.50f) * (0.9f + 0.1f * stone) * (1.0f - 0.45f * t);
            texel.height = 0.92f - 0.3f * t * t;
            texel.specular = 0.12f;
            return texel;
        }
        if (outside > surround) {
            const Texel lime = limeRender(u, v, seed + 3);
            // Shadow and dirt along the surround.
            texel.colour = lime.colour * (0.8f + 0.2f * smoothstep(surround, surround + 10.0f, outside));
            texel.height = lime.height - 0.05f;
            texel.specular = lime.specular;
            return texel;
        }
        if (outside > 0.0f) { // the dressed stone surround
            const float bevel = smoothstep(surround, surround - 4.0f, outside) *
                                smoothstep(0.0f, 3.0f, outside);
            // Dressed blocks: a lintel across the top, jamb stones in courses down the sides.
            const bool lintel = by + 4.0f < -halfH;
            const float course = std::fmod(by + 4.0f + halfH + 460.0f, 46.0f);
            const float joint = lintel ? std::fabs(std::fabs(bx) - halfW) : std::min(course, 46.0f - course);
            const float cut = 1.0f - smoothstep(0.6f, 1.6f, joint);
            texel.colour = rgb(0.64f, 0.58f, 0.48f) * (0.88f + 0.12f * stone + 0.04f * grit) * (1.0f - 0.45f * cut);
            texel.height = 0.6f + 0.15f * bevel - 0.12f * cut;
            texel.specular = 0.1f;
            return texel;
        }
        // Inside the opening: local coordinates 0..1 over the opening, y down.
        const float lx = (bx + halfW) / (2 * halfW), ly = (by + 4.0f + halfH) / (2 * halfH);
        const float inFrame = std::min(-outside, 1e9f);
        if (kind == 3) { // closed shutters: two leaves of vertical boards
            const float boardX = lx * 8.0f;
            const float seam = std::min(boardX - std::floor(boardX), std::ceil(boardX) - boardX);
            const float grain = woodGrain(ly, lx * 0.25f, 0, seed + 9 + uint32_t(boardX));
            const bool ledge = (std::fabs(ly - 0.2f) < 0.018f || std::fabs(ly - 0.8f) < 0.018f) &&
                               std::fabs(lx - 0.5f) > 0.08f;
            Colour paint = rgb(0.20f, 0.27f, 0.22f) * (0.9f + 0.15f * stone);
            // Paint flakes off along the board edges first.
            const float worn = smoothstep(0.75f, 0.85f, stain(u, v, 32, seed + 10) +
                                                        0.3f * (1.0f - smoothstep(0.0f, 0.08f, seam)));
            paint = mix(paint, rgb(0.36f, 0.27f, 0.18f) * (1.1f - 0.5f * grain), worn);
            texel.colour = paint * (0.55f + 0.45f * smoothstep(0.0f, 0.06f, seam)) *
                           (0.7f + 0.3f * smoothstep(0.0f, 6.0f, inFrame));
            texel.height = 0.45f - 0.12f * (1.0f - smoothstep(0.0f, 0.06f, seam));
            texel.specular = 0.08f + 0.1f * (1.0f - worn);
            if (ledge) { // forged strap hinges across the boards
                texel.colour = rgb(0.09f, 0.085f, 0.08f) * (0.9f + 0.3f * stone);
                texel.height = 0.56f;
                texel.specular = 0.35f;
            }
            return texel;
        }
        // Frame, mullion and transom.
        const float mullion = std::fabs(bx) - 4.0f;
        const float transom = std::fabs(ly - 0.38f) * 2 * halfH - 4.0f;
        const float bar = std::min({inFrame - frame, mullion, transom}); // < 0 on wood
        if (bar < 0.0f) {
            const float bevel = smoothstep(0.0f, 3.0f, -bar);
            texel.colour = rgb(0.17f, 0.11f, 0.07f) * (0.85f + 0.3f * bevel) * (0.9f + 0.1f * grit);
            texel.height = 0.55f + 0.1f * bevel;
            texel.specular = 0.15f;
            return texel;
        }
        // Leaded lights: diamond quarries inside each light.
        const float qx = bx / 14.0f, qy = by / 20.0f;
        const float d1 = qx + qy, d2 = qx - qy;
        const float f1 = std::fabs(d1 - std::round(d1)), f2 = std::fabs(d2 - std::round(d2));
        const float came = 1.0f - smoothstep(0.04f, 0.09f, std::min(f1, f2));
        const float paneId = std::floor(d1) * 31.0f + std::floor(d2);
        const float pane = hashUnit(seed + 11, int(paneId), kind);
        Colour glass;
        float spec = 0.9f;
        if (kind == 0 || kind == 2) {
            // Warm room: lamp glow low in the middle, a ceiling beam, a dark chair back.
            const float r = std::sqrt((lx - 0.5f) * (lx - 0.5f) + (ly - 0.75f) * (ly - 0.75f));
            glass = mix(rgb(1.0f, 0.78f, 0.42f), rgb(0.55f, 0.26f, 0.10f), smoothstep(0.0f, 0.8f, r));
            if (ly < 0.14f)
                glass = glass * 0.45f; // beam
            if (kind == 2) {
                // Curtains drawn to the sides, folds catching the light.
                const float side = std::min(lx, 1.0f - lx);
                const float cover = smoothstep(0.34f, 0.3f, side + 0.05f * std::sin(ly * 12.0f));
                const float fold = 0.6f + 0.4f * std::sin(lx * 70.0f + 2.0f * std::sin(ly * 5.0f));
                glass = mix(glass, rgb(0.62f, 0.20f, 0.10f) * fold, cover);
            } else if (std::fabs(lx - 0.28f) < 0.06f && ly > 0.62f) {
                glass = glass * 0.35f; // chair back
            }
            glass = glass * (0.9f + 0.2f * pane);
            spec = 0.6f;
        } else {
            // Dark glass: the dusk sky mirrored, a highlight streak across the quarries.
            glass = mix(rgb(0.20f, 0.17f, 0.33f), rgb(0.05f, 0.06f, 0.12f), ly);
            glass = glass * (0.8f + 0.45f * pane);
            const float streak = smoothstep(0.08f, 0.0f, std::fabs(lx - ly * 0.6f - 0.1f));
            glass = glass + rgb(0.25f, 0.22f, 0.35f) * streak;
        }
        const float shade = 0.7f + 0.3f * smoothstep(0.0f, 5.0f, bar); // frame shadow on glass
        texel.colour = mix(glass * shade, rgb(0.12f, 0.12f, 0.12f), came);
        texel.height = 0.28f + 0.12f * came + 0.02f * pane;
        texel.specular = mix(spec, 0.3f, came);
        return texel;
    });
    out.materialSet("windows", m.diffuse, m.specular, m.height, 10.0f);
}

// A pine crate face: a frame of four boards, planks behind it, a diagonal brace, nails and a
// stencilled shipping mark.
void crate(Output& out)
{
    const uint32_t seed = 4242;
    const float border = 0.12f;
    const MaterialRasters m = fillMaterial(512, [&](float u, float v) {
        const float eu = std::min(u, 1.0f - u), ev = std::min(v, 1.0f - v);
        const bool frameV = eu < border, frameH = ev < border;
        const float braceD = (u - v) * 0.70710678f;
        const bool brace = std::fabs(braceD) < 0.06f && !frameV && !frameH;
        Member member{0, 0, 0, 0, 0};
        float edgePx;
        if (frameV) { // the side boards run the full height
            member = {u < 0.5f ? u - border / 2 : u - (1 - border / 2), v, border / 2, u > 0.5f ? 4u : 3u, 0};
            edgePx = std::min(eu, border - eu) * 512.0f;
        } else if (frameH) { // top and bottom boards butt against them
            member = {v < 0.5f ? v - border / 2 : v - (1 - border / 2), u, border / 2, v > 0.5f ? 2u : 1u, 0};
            edgePx = std::min({ev, border - ev, eu - border}) * 512.0f;
        } else if (brace) {
            member = {braceD, (u + v) * 0.70710678f, 0.06f, 5, 0};
            edgePx = (0.06f - std::fabs(braceD)) * 512.0f;
        } else {
            const float plank = (v - border) / ((1 - 2 * border) / 4.0f);
            const int index = int(std::floor(plank));
            const float local = plank - float(index);
            member = {(local - 0.5f) * (1 - 2 * border) / 4.0f, u, (1 - 2 * border) / 8.0f, uint32_t(6 + index), 0};
            edgePx = std::min(local, 1.0f - local) * (1 - 2 * border) / 4.0f * 512.0f;
        }
        const bool raised = frameV || frameH;
        const float grain = woodGrain(member.along, member.distance, 0, seed + 7 * member.id);
        Colour wood = mix(rgb(0.66f, 0.48f, 0.29f), rgb(0.56f, 0.39f, 0.22f), hashUnit(member.id, seed));
        wood = wood * (1.05f - 0.45f * grain);
        const float dirt = stain(u, v, 4, seed + 1);
        wood = wood * (1.0f - 0.25f * smoothstep(0.5f, 0.9f, dirt));
        const float gap = smoothstep(0.5f, 3.0f, edgePx);
        wood = wood * (0.35f + 0.65f * gap) * (0.75f + 0.25f * smoothstep(0.0f, 10.0f, edgePx));
        // Nails near the frame corners.
        float nail = 0;
        for (float cx : {0.06f, 0.94f})
            for (float cy : {0.03f, 0.09f, 0.91f, 0.97f}) {
                const float dx = (u - cx) * 512.0f, dy = (v - cy) * 512.0f;
                nail = std::max(nail, 1.0f - smoothstep(3.0f, 4.5f, std::sqrt(dx * dx + dy * dy)));
            }
        Texel texel;
        texel.colour = mix(wood, rgb(0.22f, 0.22f, 0.24f), nail);
        texel.height = (raised ? 0.7f : brace ? 0.55f : 0.4f) * (0.3f + 0.7f * gap) - 0.05f * grain +
                       0.08f * nail;
        texel.specular = 0.08f + 0.06f * (1 - grain) + 0.5f * nail;
        return texel;
    });
    // The stencil goes on after the fill: a painted mark, no relief.
    MaterialRasters marked = m;
    stencilText(marked.diffuse, "KVX 06", 0.5f, 0.34f, 8.0f, rgb(0.12f, 0.10f, 0.09f), 0.85f);
    stencilText(marked.diffuse, "HALCYON", 0.5f, 0.66f, 6.0f, rgb(0.12f, 0.10f, 0.09f), 0.8f);
    out.materialSet("crate", marked.diffuse, marked.specular, marked.height, 9.0f);
}

} // namespace tools::tex
