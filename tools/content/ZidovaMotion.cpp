// The creature performed in a scene file (ZidovaMotion.h): rotations, the feet's swings, the
// two-bone legs and the item tree keyed from a performance.
#include "ZidovaMotion.h"

#include "RobotMeshes.h"
#include "TownHeights.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace tools::zidovamotion {

using namespace zidovarig;

namespace {

// A stride of 0.9 m or more lifts the foot this full height, and shorter strides lift in
// proportion (footAt).
constexpr float stepLift = 0.36f; // how high a full stride lifts the foot

// The 1 m limit skips roofs overhead, so the answer is the highest surface below 1 m at that
// point.
float groundUnder(const TownHeights& town, Vec3 p) { return town.topBelow(p.x, p.z, 1.0f); }

// Heading, pitch and bank of a rotation, as close to the previous key's as they can be, so that
// keys interpolate the short way round: each angle within half a turn of its last value, and of
// the two triples that make every rotation ((h, p, b) and (h + π, π - p, b + π)) the nearer.
struct Angles {
    // The angles start at zero, so an item's first key takes the triple nearest no rotation.
    float h = 0, p = 0, b = 0;

    void follow(const Mat3& r)
    {
        // Shifts a by whole turns until it is within half a turn of previous: a = 3.0 after
        // previous = -3.0 becomes 3.0 - 2π ≈ -3.28.
        auto near = [](float a, float previous) {
            while (a - previous > pi)
                a -= 2 * pi;
            while (a - previous < -pi)
                a += 2 * pi;
            return a;
        };
        // Heading comes from the plan direction of the z axis, pitch from its height, and bank
        // from the heights of the x and y axes. The clamp keeps asin defined when rounding pushes
        // -z.y past ±1.
        const float h0 = std::atan2(r.z.x, r.z.z), b0 = std::atan2(r.x.y, r.y.y);
        const float p0 = std::asin(std::clamp(-r.z.y, -1.0f, 1.0f));
        const float first[3] = {near(h0, h), near(p0, p), near(b0, b)};
        const float second[3] = {near(h0 + pi, h), near(pi - p0, p), near(b0 + pi, b)};
        auto distance = [this](const float* a) {
            return std::fabs(a[0] - h) + std::fabs(a[1] - p) + std::fabs(a[2] - b);
        };
        // The summed change from the last key picks the triple, and a tie keeps the first.
        const float* best = distance(first) <= distance(second) ? first : second;
        h = best[0], p = best[1], b = best[2];
    }
};

struct FootPose {
    Vec3 ankle;
    float heading, pitch;
};

// plan must hold at least one stand. The stand in force is the last whose land beat has passed, or
// the first one before any has landed.
FootPose footAt(const std::vector<Stand>& plan, float beat, const TownHeights& town)
{
    size_t k = 0;
    while (k + 1 < plan.size() && plan[k + 1].land <= beat)
        ++k;
    const Stand& s = plan[k];
    const Vec3 standing = s.ankle + Vec3{0, groundUnder(town, s.ankle), 0};
    // Before lift-off, or on the last stand with nowhere to step, the foot stays planted flat.
    if (beat <= s.lift || k + 1 == plan.size())
        return {standing, s.heading, 0};
    // The swing: heel first, toes dipping, then toes up to land flat on the beat.
    const Stand& next = plan[k + 1];
    const Vec3 landing = next.ankle + Vec3{0, groundUnder(town, next.ankle), 0};
    // u runs from 0 at lift-off to 1 at the next landing, and e eases it with a smoothstep: u =
    // 0.25 gives e = 0.15625, and u = 0.5 gives 0.5.
    const float u = (beat - s.lift) / (next.land - s.lift), e = u * u * (3 - 2 * u);
    const float stride = length(landing - standing);
    // A 0.45 m stride lifts 0.36 × 0.5 = 0.18 m, unless the next stand asks for a higher rise.
    const float lift = std::max(next.rise, stepLift * std::min(1.0f, stride / 0.9f));
    // The sine puts the top of the arc mid-swing and adds no height at either end.
    const float height = lift * std::sin(pi * u);
    // Toes dip no deeper than the ankle has risen (the claws reach 0.85 m ahead of it).
    const float pitch = u < 0.5f ? std::min(0.3f * std::sin(2 * pi * u), height / 0.85f)
                                 : 0.15f * std::sin(2 * pi * u);
    // Heading is blended straight between the two stands, with no wrapping round.
    return {standing + (landing - standing) * e + Vec3{0, height, 0},
            s.heading + (next.heading - s.heading) * e, pitch};
}

struct LegTurns {
    Mat3 thigh, shin, foot; // each in its parent's frame
    float reach;            // hip to ankle over the legs' full length
};

// The hip-ankle distance and the two bone lengths fix a triangle, and the body's back picks which
// side the knee goes.
LegTurns solveLeg(const BodyPose& body, float side, const FootPose& foot)
{
    const Mat3 turn = body.turn();
    const Vec3 hipAt = body.at + turn(Vec3{side * hip.x, hip.y, hip.z});
    Vec3 d = foot.ankle - hipAt;
    // reach is the unclamped ratio, used only for the stretch warning in leg.
    const float reach = length(d) / (thighLength + shinLength);
    // span is clamped so that the triangle can close: just under full length when the ankle is out
    // of reach, and a little over the lengths' difference when the ankle is too close.
    const float span = std::clamp(length(d), std::fabs(thighLength - shinLength) + 0.05f,
                                  thighLength + shinLength - 1e-4f);
    d = normalised(d);
    // By the law of cosines, along is the hip-to-knee distance measured along the hip-ankle line,
    // and out is the knee's offset from that line. For example, thigh = shin = 0.5 with span 0.6
    // gives along 0.3 and out 0.4.
    const float along = (thighLength * thighLength - shinLength * shinLength + span * span)
        / (2 * span);
    const float out = std::sqrt(std::max(0.0f, thighLength * thighLength - along * along));
    // The knee goes back: away from the body's front, square to the hip-ankle line.
    const Vec3 back = turn(Vec3{0, 0, -1});
    const Vec3 bend = normalised(back - d * dot(back, d));
    const Vec3 knee = hipAt + d * along + bend * out;
    const Vec3 hinge = normalised(cross(d, bend));
    Mat3 thigh, shin;
    // Thigh and shin share the hinge as their x axis, so in the thigh's frame the shin turns about
    // x alone.
    thigh.x = shin.x = hinge;
    // Bones hang along their -y axis, matching the child offsets of -thighLength and -shinLength
    // in leg.
    thigh.y = normalised(hipAt - knee);
    thigh.z = cross(thigh.x, thigh.y);
    // The shin aims at the clamped ankle point (hip plus span along d), not at foot.ankle.
    shin.y = normalised(knee - (hipAt + d * span));
    shin.z = cross(shin.x, shin.y);
    // The foot's turn is taken from the swing alone, with heading and pitch and no bank.
    const Mat3 planted = rotation(foot.heading, foot.pitch, 0);
    // Multiplying by each parent's transpose, which is its inverse for a rotation, puts every
    // joint in its parent's frame.
    return {transposed(turn) * thigh, transposed(thigh) * shin, transposed(shin) * planted,
            reach};
}

// Keys the items of one creature over the performance's span.
class Rigger {
public:
    // Holds references only, so scene, town and act must outlive the Rigger.
    Rigger(Choreography& scene, const TownHeights& town, const Performance& act)
        : scene(scene), town(town), act(act)
    {
    }

    // An object layer or null keyed on its rotation every keyStep from a function of the beat.
    void keyTurns(Choreography::Item& item, const std::function<Mat3(float)>& turn) const
    {
        Angles a;
        item.ease(Ease::Linear);
        // The 1e-3 tolerance keeps a key on lastBeat when repeated float additions of keyStep
        // overshoot it slightly.
        for (float beat = act.firstBeat; beat <= act.lastBeat + 1e-3f; beat += keyStep) {
            a.follow(turn(beat));
            item.at(beat).rotation(a.h, a.p, a.b);
        }
    }

    Choreography::Item part(Layer layer, const Choreography::Item& parent, Vec3 joint) const
    {
        Choreography::Item item = scene.object("zidova.lwo", layer);
        item.parent(parent).at(act.firstBeat).position(joint.x, joint.y, joint.z);
        return item;
    }

    void null(const std::string& name, const Choreography::Item& parent, Vec3 at) const
    {
        scene.null(name).parent(parent).at(act.firstBeat).position(at.x, at.y, at.z);
    }

    Choreography::Item body() const
    {
        Choreography::Item body = scene.object("zidova.lwo", Body);
        Angles a;
        body.ease(Ease::Linear);
        for (float beat = act.firstBeat; beat <= act.lastBeat + 1e-3f; beat += keyStep) {
            const BodyPose p = act.body(beat);
            // The performed height is measured over the ground, so the surface under the body is
            // added to each key.
            const Vec3 ground{0, groundUnder(town, p.at), 0};
            a.follow(p.turn());
            body.at(beat).position(p.at.x, p.at.y + ground.y, p.at.z).rotation(a.h, a.p, a.b);
        }
        return body;
    }

    // Every beat is solved first, so the worst stretch is known before any item is keyed.
    void leg(int foot, const Choreography::Item& body) const
    {
        const float side = foot == 0 ? 1.0f : -1.0f;
        std::vector<LegTurns> legs;
        float farthest = 0;
        for (float beat = act.firstBeat; beat <= act.lastBeat + 1e-3f; beat += keyStep) {
            BodyPose pose = act.body(beat);
            // The ground is added here in the same way as in body(), so the hips match the keyed
            // body.
            pose.at.y += groundUnder(town, pose.at);
            legs.push_back(solveLeg(pose, side, footAt(act.stands[foot], beat, town)));
            farthest = std::max(farthest, legs.back().reach);
        }
        // A stretch past 0.97 of full length is only reported, and the keys are still written.
        if (farthest > 0.97f)
            std::fprintf(stderr, "zidova: leg %d stretched to %.2f of its length\n", foot,
                         double(farthest));
        auto keyed = [&](Choreography::Item& item, Mat3 LegTurns::*joint) {
            size_t k = 0;
            // The callback ignores the beat and reads legs in order, so keyTurns must step through
            // exactly the same beats as the solve loop above, or keys pair with the wrong
            // solutions.
            keyTurns(item, [&](float) { return legs[k++].*joint; });
        };
        Choreography::Item thigh = part(foot == 0 ? ThighL : ThighR, body,
                                        {side * hip.x, hip.y, hip.z});
        keyed(thigh, &LegTurns::thigh);
        // The knee is a hinge about x: keyed as its angle alone, which may pass a right angle.
        Choreography::Item shin = part(foot == 0 ? ShinL : ShinR, thigh, {0, -thighLength, 0});
        shin.ease(Ease::Linear);
        for (size_t k = 0; k < legs.size(); ++k) {
            const Vec3 y = legs[k].shin.y;
            // shin.y lies in the thigh's y-z plane, so this angle is the knee's whole turn. atan2
            // keeps it past a right angle: y = (0, -0.2, 0.98) gives about 1.77.
            shin.at(act.firstBeat + float(k) * keyStep).rotation(0, std::atan2(y.z, y.y), 0);
        }
        Choreography::Item planted = part(foot == 0 ? FootL : FootR, shin, {0, -shinLength, 0});
        keyed(planted, &LegTurns::foot);
        null(feet[foot], planted, sole);
    }

private:
    Choreography& scene;
    const TownHeights& town;
    const Performance& act;
};

} // namespace

float smooth(float from, float to, float x)
{
    // Clamped smoothstep: halfway from from to to gives 0.5, a quarter of the way gives 0.15625,
    // and outside the range the result holds at 0 or 1.
    const float t = std::clamp((x - from) / (to - from), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Applies a to each axis of b, so the product turns by b first and then by a.
Mat3 operator*(const Mat3& a, const Mat3& b) { return {a(b.x), a(b.y), a(b.z)}; }

Mat3 transposed(const Mat3& a)
{
    return {{a.x.x, a.y.x, a.z.x}, {a.x.y, a.y.y, a.z.y}, {a.x.z, a.y.z, a.z.z}};
}

// Bank about z is applied first, then pitch about x, then heading about y; Angles::follow reads
// back a triple of the same kind.
Mat3 rotation(float heading, float pitch, float bank)
{
    const float ch = std::cos(heading), sh = std::sin(heading), cp = std::cos(pitch),
                sp = std::sin(pitch), cb = std::cos(bank), sb = std::sin(bank);
    const Mat3 ry{{ch, 0, -sh}, {0, 1, 0}, {sh, 0, ch}};
    const Mat3 rx{{1, 0, 0}, {0, cp, sp}, {0, -sp, cp}};
    const Mat3 rz{{cb, sb, 0}, {-sb, cb, 0}, {0, 0, 1}};
    return ry * rx * rz;
}

// Heading 0 faces +z, and leftOf at the same heading points to +x.
Vec3 forwardOf(float heading) { return {std::sin(heading), 0, std::cos(heading)}; }
Vec3 leftOf(float heading) { return {std::cos(heading), 0, -std::sin(heading)}; }

// Foot 0 takes +hip.x along leftOf. The ankle sits hip.z ahead of at and sole.y below it.
Vec3 ankleUnder(Vec3 at, float heading, int foot)
{
    const float side = foot == 0 ? 1.0f : -1.0f;
    return at + leftOf(heading) * (side * hip.x) + forwardOf(heading) * hip.z
        + Vec3{0, -sole.y, 0};
}

std::vector<Window> plantedWindows(const std::vector<Stand>& stands, float from, float to)
{
    std::vector<Window> windows;
    for (const Stand& s : stands) {
        // Each stand is planted from land to lift, clipped to [from, to], and empty results are
        // dropped: land 2 and lift 5 clipped to [3, 4] give [3, 4].
        const float a = std::max(s.land, from), b = std::min(s.lift, to);
        if (a < b)
            windows.push_back({a, b});
    }
    return windows;
}

Choreography::Item addZidova(Choreography& scene, const TownHeights& town, const Performance& act)
{
    const Rigger rig(scene, town, act);
    Choreography::Item body = rig.body();
    // Emitters are numbered in creation order: 1 and 2 on the shoulders, 3 and 4 at the vents, 5
    // at the tail's tip, and 6 and 7 at the left and right claws.
    int emitter = 0;
    auto nextEmitter = [&emitter] { return "Emitter" + std::to_string(++emitter); };
    for (float side : {1.0f, -1.0f})
        rig.null(nextEmitter(), body, {side * shoulderTop.x, shoulderTop.y, shoulderTop.z});
    for (float side : {1.0f, -1.0f})
        rig.null(nextEmitter(), body, {side * ventMouth.x, ventMouth.y, ventMouth.z});

    Choreography::Item head = rig.part(Head, body, neck);
    rig.keyTurns(head, act.head);
    Choreography::Item jaw = rig.part(Jaw, head, jawHinge);
    rig.keyTurns(jaw, act.jaw);

    rig.leg(0, body);
    rig.leg(1, body);

    Choreography::Item tail = body;
    Vec3 joint = tailRoot;
    // Each tail segment hangs from the one before, and the next joint sits the previous segment's
    // length back along -z.
    for (int s = 0; s < 3; ++s) {
        tail = rig.part(Layer(Tail1 + s), tail, joint);
        rig.keyTurns(tail, [&act, s](float beat) { return act.tail(beat, s); });
        joint = {0, 0, -tailLengths[s]};
    }
    // After the loop, joint holds the last segment's far end, so this emitter sits on the tail's
    // tip.
    rig.null(nextEmitter(), tail, joint);

    for (float side : {1.0f, -1.0f}) {
        Choreography::Item upper = rig.part(side > 0 ? UpperArmL : UpperArmR, body,
                                            {side * shoulder.x, shoulder.y, shoulder.z});
        rig.keyTurns(upper, [&act, side](float beat) { return act.upperArm(beat, side); });
        Choreography::Item fore = rig.part(side > 0 ? ForearmL : ForearmR, upper,
                                           {0, -upperArmLength, 0});
        rig.keyTurns(fore, [&act, side](float beat) { return act.forearm(beat, side); });
        // The claw emitter sits clawReach below the forearm's joint and 0.1 forward of it.
        rig.null(nextEmitter(), fore, {0, -clawReach, 0.1f});
    }
    return body;
}

} // namespace tools::zidovamotion
