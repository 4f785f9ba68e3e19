// Scene texts shared by the scene loader's tests and the fuzz targets' seed corpus: one realistic
// LWSC 5 file that uses every keyword the loader knows, and the small damaged files each mend
// of the loader is tested with. Text only; the seed generator writes each one to a file.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lwsc {

inline std::string scene(const std::string& body)
{
    return "LWSC\n5\n\n" + body;
}

// One "Key" line: value, time in seconds, shape, then tension, continuity, bias and the four
// parameters, all zero.
inline std::string key(const std::string& value, const std::string& seconds, int shape = 0)
{
    return "  Key " + value + " " + seconds + " " + std::to_string(shape) + " 0 0 0 0 0 0 0\n";
}

inline std::string envelope(const std::string& keys, int count, const char* behaviors = "1 1")
{
    return "{ Envelope\n  " + std::to_string(count) + "\n" + keys + "  Behaviors " + behaviors +
           "\n}\n";
}

// A channel holding one value: one key, so its group stays static.
inline std::string still(int channel, const std::string& value)
{
    return "Channel " + std::to_string(channel) + "\n" + envelope(key(value, "0"), 1);
}

// Nine still channels: position, heading/pitch/bank, scale 1.
inline std::string stillMotion(const char* x, const char* y, const char* z, const char* h = "0",
                               const char* p = "0", const char* b = "0")
{
    const char* values[9] = {x, y, z, h, p, b, "1", "1", "1"};
    std::string text = "NumChannels 9\n";
    for (int i = 0; i < 9; ++i)
        text += still(i, values[i]);
    return text;
}

// A clock tower with a turning null for its hands, a second layer growing on it, a pendulum bone,
// three lights without a parent (point with an intensity envelope, spot, spot turned projective
// by its image) and one carried by the null, and a crane camera dollying in.
inline std::string realisticScene()
{
    std::string s =
        "LWSC\n"
        "5\n"
        "\n"
        "FirstFrame 1\n"
        "LastFrame 360\n"
        "FrameStep 1\n"
        "PreviewFirstFrame 1\n"
        "PreviewLastFrame 360\n"
        "PreviewFrameStep 1\n"
        "CurrentFrame 1\n"
        "FramesPerSecond 30\n"
        "\n"
        "LoadObjectLayer 1 10000000 Objects/Town/clocktower.lwo\n"
        "ChangeObject 0\n"
        "ShowObject 6 7\n"
        "ObjectMotion\n";
    s += stillMotion("2", "0", "3", "1.5707964");
    s += "PathAlignLookAhead 0.033\n"
         "PathAlignMaxLookSteps 10\n"
         "IKInitCustomFrame 0\n"
         "CtrlPosItemBlend 1\n"
         "PivotPosition 0 0 0\n"
         "ObjectDissolve (envelope)\n";
    s += envelope(key("0", "0") + key("1", "6", 4), 2);
    s += "ShadowOptions 7\n"
         "\n"
         "AddNullObject 10000001 ClockHands\n"
         "ShowObject 6 2\n"
         "ObjectMotion\n"
         "NumChannels 9\n";
    s += still(0, "0") + still(1, "12") + still(2, "0");
    s += "Channel 3\n" + envelope(key("0", "0", 3) + key("6.2831855", "12", 3), 2, "1 2");
    s += still(4, "0") + still(5, "0") + still(6, "1") + still(7, "1") + still(8, "1");
    s += "ParentItem 10000000\n"
         "PivotPosition 0 0.5 0\n"
         "\n"
         "LoadObjectLayer 2 10000002 Objects/Town/clocktower.lwo\n"
         "ShowObject 6 7\n"
         "ObjectMotion\n"
         "NumChannels 9\n";
    for (int i = 0; i < 6; ++i)
        s += still(i, i == 1 ? "5" : "0");
    s += "Channel 6\n" + envelope(key("1", "0", 3) + key("1.5", "1.5", 3), 2);
    s += still(7, "1") + still(8, "1");
    s += "ParentItem 10000001\n"
         "\n"
         "AddBone 40000000\n"
         "BoneName Pendulum\n"
         "ShowBone 1 -1\n"
         "BoneActive 1\n"
         "BoneRestPosition 0 -1 0\n"
         "BoneRestDirection 0 -90 0\n"
         "BoneRestLength 2.5\n"
         "ScaleBoneStrength 1\n"
         "BoneStrength 0.8\n"
         "BoneWeightMapName PendulumWeight\n"
         "BoneWeightMapOnly 1\n"
         "BoneMotion\n";
    s += stillMotion("0", "-1", "0");
    s += "ParentItem 10000001\n"
         "\n"
         "AmbientColor 0.2 0.25 0.4\n"
         "AmbientIntensity 0.1\n"
         "\n"
         "AddLight 20000000\n"
         "LightName Lantern\n"
         "ShowLight 1 5\n"
         "LightMotion\n";
    s += stillMotion("0", "4", "-2");
    s += "LightColor 1 0.6 0.2\n"
         "LightIntensity (envelope)\n";
    s += envelope(key("0.5", "0", 3) + key("1.2", "3", 3), 2);
    s += "AffectCaustics 1\n"
         "LightType 1\n"
         "LightFalloffType 2\n"
         "LightRange 12\n"
         "ShadowType 1\n"
         "ShadowColor 0 0 0\n"
         "\n"
         "AddLight 20000001\n"
         "LightName Beacon\n"
         "ShowLight 1 5\n"
         "LightMotion\n";
    s += stillMotion("-3", "10", "0", "0.7853982", "0.5");
    s += "LightColor 0.3 0.4 1\n"
         "LightIntensity 0.8\n"
         "LightType 2\n"
         "LightRange 20\n"
         "LightConeAngle 30\n"
         "LightEdgeAngle 5\n"
         "ShadowType 0\n"
         "\n"
         "AddLight 20000002\n"
         "LightName WindowGlow\n"
         "LightMotion\n";
    s += stillMotion("1", "3", "1");
    s += "LightColor 1 0.8 0.5\n"
         "LightIntensity 1.5\n"
         "LightType 2\n"
         "LightRange 8\n"
         "LightConeAngle 40\n"
         "LightEdgeAngle 10\n"
         "LightProjImage\n"
         "{ Image\n"
         "  { Clip\n"
         "    { Still\n"
         "      \"Images/window_pane.png\"\n"
         "    }\n"
         "  }\n"
         "}\n"
         "\n"
         "AddLight 20000003\n"
         "LightName CarriedLamp\n"
         "LightMotion\n";
    s += stillMotion("0", "-2", "0");
    s += "ParentItem 10000001\n"
         "LightColor 1 1 1\n"
         "LightIntensity 0.4\n"
         "LightType 1\n"
         "LightRange 3\n"
         "\n"
         "AddCamera 30000000\n"
         "CameraName Crane\n"
         "ShowCamera 1 2\n"
         "CameraMotion\n"
         "NumChannels 6\n";
    s += still(0, "0") + still(1, "2");
    s += "Channel 2\n" + envelope(key("10", "0") + key("4", "6"), 2);
    s += still(3, "0.2") + still(4, "0.1") + still(5, "0");
    s += "TargetItem 10000001\n"
         "ZoomFactor 3.2\n";
    return s;
}

// Damaged and odd files, one per mend of the loader.
inline std::string missingParentScene()
{
    return scene("AddNullObject 10000000 Orphan\nParentItem 1000000F\n"
                 "AddNullObject 10000001 Child\nParentItem 10000000\n");
}

inline std::string parentCycleScene()
{
    return scene("AddNullObject 10000000 A\nParentItem 10000001\n"
                 "AddNullObject 10000001 B\nParentItem 10000000\n"
                 "AddNullObject 10000002 C\nParentItem 10000001\n");
}

inline std::string selfParentScene()
{
    return scene("AddNullObject 10000000 Narcissus\nParentItem 10000000\n");
}

inline std::string keyCountScene(const char* count)
{
    return scene(std::string("AddNullObject 10000000 N\nChannel 0\n{ Envelope\n  ") + count +
                 "\n" + key("1", "0") + "}\nAddNullObject 10000001 After\n");
}

inline std::string truncatedEnvelopeScene()
{
    return scene("AddNullObject 10000000 N\nChannel 0\n{ Envelope\n  2\n" + key("1", "0") +
                 key("2", "1"));
}

// A 300-character line whose tail, read as a line of its own, would be a closing "}" and a key.
inline std::string longLineScene()
{
    std::string padding(260, 'x');
    return scene("AddNullObject 10000000 N\nChannel 0\n{ Envelope\n  2\n" + key("1", "0") +
                 "  Comment " + padding + " } Key 9 9 0 0 0 0 0 0 0 0\n" + key("2", "1") +
                 "}\nAddNullObject 10000001 " + std::string(300, 'L') + "\n");
}

// Every text above, named, for the fuzz targets' seed corpus.
inline std::vector<std::pair<std::string, std::string>> seedScenes()
{
    return {
        {"realistic.lws", realisticScene()},
        {"missing-parent.lws", missingParentScene()},
        {"parent-cycle.lws", parentCycleScene()},
        {"self-parent.lws", selfParentScene()},
        {"key-count.lws", keyCountScene("1")},
        {"key-count-huge.lws", keyCountScene("2147483647")},
        {"truncated-envelope.lws", truncatedEnvelopeScene()},
        {"long-line.lws", longLineScene()},
    };
}

} // namespace lwsc
