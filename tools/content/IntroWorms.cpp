// The intro's worms. Paths are measured over the built town (TownHeights), so they follow the
// roofs and chimneys as they are; the props' paths are laid out from their shapes
// (IntroMeshes.h). A worm's body trails eight beats of its own path behind the head, and its
// trail of particles is seeded along the whole path, so a path must not pass through anything.
#include "IntroWorms.h"

#include "IntroMeshes.h"
#include "IntroScene.h"
#include "TownHeights.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

constexpr float pi = 3.14159265f;

// A step in the surface steeper than this is climbed upright.
const float stepHeight = 0.2f;
// A step up this high under an overhang (the paving or a lower roof under a house's eaves or
// verge) is climbed on the wall behind it, not up the overhang's edge.
const float wallHeight = 0.6f;
// The roof boards' thickness below the tiles, and how far eaves and verges reach past a
// house's footprint (the town's gable roofs: a 0.45 m overhang from walls set 0.05 m in).
const float roofBoard = 0.12f;
const float eaveReach = 0.4f;
// Window sills and surrounds stand 0.12 m out of a front: a worm on the wall keeps clear.
const float wallClearance = 0.2f;
// The speed surges on the beat: v·(1 + surge·cos(2π·beat)).
const float surge = 0.5f;

Vec3 plan(float x, float z) { return {x, 0, z}; }

} // namespace

float Crawl::surface(float x, float z) const { return town.top(x, z); }

Crawl& Crawl::from(float x, float z)
{
    points.push_back({x, surface(x, z) + lift, z});
    return *this;
}

Crawl& Crawl::point(Vec3 p)
{
    points.push_back(p);
    return *this;
}

// Up the wall clear of its sills to just under the eaves, out along their underside,
// up round the fascia and onto the roof. The town's eaves and verges reach 0.4 m past a
// house's footprint.
// Whether the higher surface beyond the edge overhangs open air (eaves, a verge) rather than
// standing on a face (a chimney): a probe from 0.3 m above the lower surface just before the
// edge to under the overhang, rising as steeply as a roof pitch would, meets nothing.
bool Crawl::overhangs(Vec3 edge, Vec3 dir, float high) const
{
    const Vec3 a = edge - dir * 0.1f, b = edge + dir * (eaveReach - wallClearance);
    const float y = town.topBelow(a.x, a.z, high - 0.5f) + 0.3f;
    return !town.crosses({a.x, y, a.z}, {b.x, y + 0.5f, b.z});
}

void Crawl::climbFront(Vec3 edge, Vec3 dir, float high)
{
    const Vec3 climb = edge + dir * (eaveReach - wallClearance);
    const Vec3 out = edge - dir * 0.07f, on = edge + dir * 0.02f;
    const float foot = town.topBelow(climb.x, climb.z, high - 0.5f) + lift;
    const float underClimb = surface(climb.x, climb.z) - roofBoard - 0.1f;
    const float underEdge = surface(on.x, on.z) - roofBoard - 0.1f;
    points.push_back({climb.x, foot, climb.z});
    points.push_back({climb.x, underClimb, climb.z});
    points.push_back({out.x, underEdge, out.z});
    points.push_back({out.x, surface(on.x, on.z) + lift, out.z});
}

Crawl& Crawl::to(float x, float z)
{
    const Vec3 start = plan(points.back().x, points.back().z), target = plan(x, z);
    const float length = std::sqrt(dot(target - start, target - start));
    if (length < 1e-4f)
        return *this;
    const Vec3 dir = (target - start) * (1.0f / length);
    const float step = 0.05f;
    auto heightAt = [&](float s) {
        const Vec3 p = start + dir * s;
        return surface(p.x, p.z);
    };
    float before = heightAt(0), s = step;
    while (s < length) {
        const float h = heightAt(s);
        if (std::fabs(h - before) <= stepHeight) {
            const Vec3 p = start + dir * s;
            points.push_back({p.x, h + lift, p.z});
            before = h;
            s += step;
            continue;
        }
        // The step's edge, to a centimetre.
        float low = s - step, high = s;
        for (int i = 0; i < 8; ++i) {
            const float mid = 0.5f * (low + high);
            (std::fabs(heightAt(mid) - before) < std::fabs(heightAt(mid) - h) ? low : high) = mid;
        }
        const Vec3 edge = start + dir * high;
        // The upright part stands on the low side of the edge, never behind the last point.
        const float done = s - step;
        float resume;
        if (h > before && h - before > wallHeight && overhangs(edge, dir, h)) {
            climbFront(edge, dir, h);
            resume = high + 0.1f;
        } else if (h > before) {
            const float at = std::max(high - 0.06f, done);
            const Vec3 p = start + dir * at;
            const float low = std::max(before, heightAt(at));
            points.push_back({p.x, low + lift, p.z});
            points.push_back({p.x, h + lift, p.z});
            resume = high + 0.06f;
        } else { // down: step over the edge first
            const Vec3 p = start + dir * (high + 0.06f);
            points.push_back({p.x, before + lift, p.z});
            points.push_back({p.x, heightAt(high + 0.06f) + lift, p.z});
            resume = high + 0.06f + step;
        }
        before = heightAt(resume);
        s = resume;
        const Vec3 p = start + dir * std::min(s, length);
        points.push_back({p.x, before + lift, p.z});
        s += step;
    }
    points.push_back({x, surface(x, z) + lift, z});
    return *this;
}

std::vector<Vec3> Crawl::corners() const
{
    std::vector<Vec3> kept;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec3 p = points[i];
        if (!kept.empty() && dot(p - kept.back(), p - kept.back()) < 1e-8f)
            continue;
        if (kept.size() >= 2) {
            // Drop the previous corner when it lies on the line from the one before to this.
            const Vec3 a = kept[kept.size() - 2], b = kept.back();
            const Vec3 ab = b - a, ap = p - a;
            const float along = dot(ab, ap) / std::max(dot(ap, ap), 1e-12f);
            const Vec3 off = ab - ap * along;
            if (along > 0 && along < 1 && dot(off, off) < 1e-6f)
                kept.pop_back();
        }
        kept.push_back(p);
    }
    return kept;
}

float Crawl::length() const
{
    float total = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        const Vec3 d = points[i] - points[i - 1];
        total += std::sqrt(dot(d, d));
    }
    return total;
}

Vec3 WormTrack::at(float beat) const
{
    if (beat <= beats.front())
        return path.front();
    for (size_t i = 1; i < beats.size(); ++i)
        if (beat <= beats[i]) {
            const float u = (beat - beats[i - 1]) / std::max(beats[i] - beats[i - 1], 1e-6f);
            return path[i - 1] + (path[i] - path[i - 1]) * u;
        }
    return path.back();
}

namespace {

// Distance walked from the start by the given beat, for a unit base speed.
float walked(float start, float beat)
{
    const float w = 2 * pi;
    return (beat - start) + surge / w * (std::sin(w * beat) - std::sin(w * start));
}

WormTrack track(const std::string& name, float start, float end, const std::vector<Vec3>& path)
{
    WormTrack t{name, start, end, path, {}};
    std::vector<float> along{0};
    for (size_t i = 1; i < path.size(); ++i) {
        const Vec3 d = path[i] - path[i - 1];
        along.push_back(along.back() + std::sqrt(dot(d, d)));
    }
    const float speed = along.back() / walked(start, end);
    for (float s : along) {
        // walked() only rises (surge < 1), so the beat of a distance is found by halving.
        float low = start, high = end;
        for (int i = 0; i < 40; ++i) {
            const float mid = 0.5f * (low + high);
            (walked(start, mid) * speed < s ? low : high) = mid;
        }
        t.beats.push_back(0.5f * (low + high));
    }
    t.beats.front() = start;
    t.beats.back() = end;
    return t;
}

// Round a needle of "pinne" from its foot to its tip, one turn per metre of height, at the
// lift off its four faces (the square section's boundary at each angle).
void spiralNeedle(Crawl& crawl, const Needle& n, Vec3 at, float turnsPerMetre, float phase)
{
    const Vec3 a = normalised(cross(n.axis, Vec3{0, 0, 1}));
    const Vec3 c = cross(a, n.axis);
    const int perTurn = 48; // fine enough that no chord cuts a corner of the section
    const float neck = n.length * 0.82f;
    const int samples = int(n.length * turnsPerMetre * float(perTurn));
    // From clear of the plinth the needle stands in to just below the tip, where the section
    // has grown too thin to crawl round.
    const float first = 0.08f, last = n.length - 0.3f;
    for (int i = 0; i <= samples; ++i) {
        const float along = first + (last - first) * float(i) / float(samples);
        const float angle = phase + 2 * pi * turnsPerMetre * along;
        // Half-width of the section here: the shaft's taper, then the tip's pyramid.
        const float half = along < neck
            ? n.radius * (1.0f - 0.55f * along / neck)
            : n.radius * 0.45f * (n.length - along) / (n.length - neck);
        const float ca = std::cos(angle), sa = std::sin(angle);
        const float toFace = half / std::max(std::fabs(ca), std::fabs(sa));
        const float out = toFace + 0.06f;
        crawl.point(at + n.base + n.axis * along + a * (ca * out) + c * (sa * out));
    }
}

} // namespace

std::vector<WormTrack> introWormTracks(const TownHeights& town)
{
    using namespace intro;
    std::vector<WormTrack> tracks;
    const float cx = 30, cz = 141; // the square's centre

    // Worm1: from the paving north-east of the screens up the gable front of a house on the
    // square's north side, up its roof and back along the ridge.
    Crawl w1(town);
    w1.from(cx - 6, cz + 11).to(cx - 6, cz + 20.5f).to(cx - 4.8f, cz + 22).to(cx - 4.8f, cz + 29);
    tracks.push_back(track("Worm1", 8, 64, w1.corners()));

    // Worm2: across the paving to the needles, up the plinth's steps and round the tallest
    // needle to its tip, arriving with the crash.
    Crawl w2(town);
    const Vec3 pinne{pinneX, 0, pinneZ};
    w2.from(pinneX - 4.5f, pinneZ + 3.0f)
        .point(pinne + Vec3{-pinnePlinthRadius - 0.1f, 0.05f, 0.9f})
        .point(pinne + Vec3{-pinnePlinthRadius - 0.1f, 0.3f, 0.9f})
        .point(pinne + Vec3{-pinnePlinthRadius + 0.3f, 0.3f, 0.6f})
        .point(pinne + Vec3{-pinnePlinthRadius + 0.3f, pinnePlinthHeight + 0.05f, 0.6f});
    spiralNeedle(w2, pinneNeedles().front(), pinne, 0.9f, pi * 0.9f);
    tracks.push_back(track("Worm2", 12, 64, w2.corners()));

    // Worm3: up the column of the screens, round the collar and the head's underside, up the
    // east face beside the code screen, over the cornice and up the mast.
    Crawl w3(town);
    const Vec3 k{screensX, 0, screensZ};
    const float h = kiosk::headHalf, side = -(kiosk::screenHalfWidth + 0.18f);
    w3.from(screensX + 4.0f, screensZ - 3.5f);
    for (Vec3 p : std::initializer_list<Vec3>{
             {1.57f, 0.05f, -0.3f}, {1.57f, 0.56f, -0.3f}, {0.6f, 0.56f, -0.3f},
             {0.6f, 3.95f, -0.3f}, {0.95f, 3.95f, -0.3f}, {0.95f, 4.35f, -0.3f},
             {h - 0.1f, 4.35f, -0.3f}, {h - 0.1f, 4.35f, side}, {h + 0.07f, 4.35f, side},
             {h + 0.07f, 7.15f, side}, {h + 0.25f, 7.15f, side}, {h + 0.25f, 7.5f, side},
             {h, 7.5f, side}, {0.12f, 7.5f, -0.12f}, {0.12f, 9.1f, -0.12f}})
        w3.point(k + p);
    tracks.push_back(track("Worm3", 16, 64, w3.corners()));

    // Worm4: up a house front on the square's east side and away over the roofs.
    Crawl w4(town);
    w4.from(cx + 13, cz + 6).to(cx + 20.5f, cz + 6.5f).to(cx + 26, cz + 6.5f)
        .to(cx + 26, cz + 12);
    tracks.push_back(track("Worm4", 20, 64, w4.corners()));

    // Worm5: the square's south side, up and south over the roofs, then along them.
    Crawl w5(town);
    w5.from(cx - 4, cz - 14).to(cx - 6, cz - 20.5f).to(cx - 6, cz - 26).to(cx - 13, cz - 26);
    tracks.push_back(track("Worm5", 24, 64, w5.corners()));

    // Worm6: the west side, north of the street the screens look down.
    Crawl w6(town);
    w6.from(cx - 15, cz + 12).to(cx - 20.5f, cz + 13).to(cx - 26, cz + 13).to(cx - 26, cz + 9);
    tracks.push_back(track("Worm6", 28, 64, w6.corners()));
    return tracks;
}

void addIntroWorms(Choreography& scene, const std::vector<WormTrack>& tracks)
{
    LightSetup glow;
    glow.type = 1;
    glow.color[0] = 0.35f, glow.color[1] = 1.0f, glow.color[2] = 0.45f;
    glow.range = 6;
    for (const WormTrack& t : tracks) {
        Choreography::Item worm = scene.null(t.name);
        worm.ease(Ease::Linear);
        // Not "Worm..": the intro makes a worm of every item whose name holds that word.
        Choreography::Item light = scene.light("Glow" + t.name.substr(4), glow);
        light.ease(Ease::Linear);
        // Every corner, and a key every quarter beat between them so the surges show.
        std::vector<float> beats = t.beats;
        for (float b = std::ceil(t.start * 4) / 4; b < t.end; b += 0.25f)
            beats.push_back(b);
        std::sort(beats.begin(), beats.end());
        beats.erase(std::unique(beats.begin(), beats.end(),
                                [](float a, float b) { return std::fabs(a - b) < 0.02f; }),
                    beats.end());
        beats.back() = t.end;
        for (float b : beats) {
            const Vec3 p = t.at(b);
            worm.at(b).position(p.x, p.y, p.z);
            light.at(b).position(p.x, p.y + 0.15f, p.z);
        }
        // The glow comes up with the worm and goes with it at the crash.
        light.ease(Ease::Linear).at(t.start).intensity(0).at(t.start + 1).intensity(1.6f);
        light.ease(Ease::Step).at(64).intensity(0);
    }
}

} // namespace tools
