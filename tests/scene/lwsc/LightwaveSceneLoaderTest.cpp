// The scene loader without a context: the keyword table and its precedence, envelope and image
// blocks, a realistic LWSC 5 file read back (plain and gzip) and built into nodes, and the
// damaged files it must refuse or survive: absurd key counts, truncation, dangling and circular
// parents, long lines, missing channels, short object ranges.
#include "scene/lwsc/LightwaveSceneFixtures.h"
#include "scene/lwsc/LightwaveSceneLoader.h"
#include "core/Log.h"
#include "rend/Registries.h"
#include "core/Stream.h"
#include "rend/Texture2D.h"
#include "scene/Camera.h"
#include "scene/Controller.h"
#include "scene/Light.h"
#include "scene/Model.h"
#include "scene/Scene.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using lwsc::envelope;
using lwsc::key;
using lwsc::scene;

namespace {

constexpr float pi = 3.1415927f;
// Radians per degree, pi / 180 as a float. Expected angles are written as degrees times this.
constexpr float degree = 0.017453292f;

// Parses the text through openFromText under the name "test.lws" and returns whether the loader
// accepted it.
bool read(LightwaveSceneLoader& loader, const std::string& text)
{
    return loader.openFromText(text.data(), text.size(), "test.lws");
}

// Records a failure unless exactly one item was read, then returns the first item.
const SceneItem& only(const LightwaveSceneLoader& loader)
{
    EXPECT_EQ(loader.getItems().size(), 1u);
    return loader.getItems().front();
}

// Key times in list order, following each key's next link.
std::vector<float> keyTimes(const Envelope& e)
{
    std::vector<float> times;
    for (const EnvelopeKey* k = e.getFirstKey(); k; k = k->next)
        times.push_back(k->time);
    return times;
}

// Counts the nodes of a tree, visiting each at most once: a cycle fails instead of hanging.
int countTree(Node* root, std::set<Node*>& seen)
{
    int count = 0;
    for (Node* n = root->firstChild.get(); n; n = n->nextSibling.get()) {
        if (!seen.insert(n).second) {
            ADD_FAILURE() << "node reached twice: the tree has a cycle";
            return count;
        }
        EXPECT_EQ(n->parent.get(), root);
        count += 1 + countTree(n, seen);
    }
    return count;
}

// Stops at 64 entries, so a sibling chain that loops back cannot hang the test.
std::vector<Node*> children(Node* parent)
{
    std::vector<Node*> list;
    for (Node* n = parent->firstChild.get(); n && list.size() < 64; n = n->nextSibling.get())
        list.push_back(n);
    return list;
}

// The siblings after first, not first itself, capped at 64 like children. The creators append what
// they build after an anchor, so this lists what they added.
std::vector<Node*> chainAfter(Node* first)
{
    std::vector<Node*> list;
    for (Node* n = first->nextSibling.get(); n && list.size() < 64; n = n->nextSibling.get())
        list.push_back(n);
    return list;
}

// Counts the node's controllers whose dynamic type is T or derives from it.
template <class T>
int countControllers(const Node* node)
{
    int count = 0;
    for (const Ref<Controller>& c : node->controllers)
        count += dynamic_cast<T*>(c.get()) != nullptr;
    return count;
}

void expectVec3(const float* actual, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(actual[0], x, 1e-5f) << what;
    EXPECT_NEAR(actual[1], y, 1e-5f) << what;
    EXPECT_NEAR(actual[2], z, 1e-5f) << what;
}

// A private working directory with the log open, for the tests that read what was logged.
class LightwaveSceneLogTest : public ::testing::Test {
protected:
    void SetUp() override { Log::instance()->open(); }
    void TearDown() override { Log::destroy(); }
    std::string logText() const { return readFile("log.txt"); }
    // Line count of log.txt, used to measure how many lines a single parse added.
    int logLineCount() const { return static_cast<int>(readLines("log.txt").size()); }

    // Members are built before SetUp runs, so the log opens inside this private directory, and
    // TearDown closes it before the directory goes away.
    ScopedWorkDir work;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The keyword table

TEST(LightwaveSceneLoaderTest, KeywordTableFillsTheRightFields)
{
    // Each case wraps its body in the LWSC 5 header, parses it with a fresh loader and runs its
    // own checks on the items.
    const struct {
        const char* name;
        std::string body;
        std::function<void(const LightwaveSceneLoader&)> check;
    } cases[] = {
        {"\"LightIntensity (envelope)\" reads an envelope block, not a number",
         "AddLight 20000000\nLightIntensity 0.75\nLightIntensity (envelope)\n" +
             envelope(key("2", "0"), 1) + "LightColor 1 0.5 0.25\n",
         [](const LightwaveSceneLoader& l) {
             const SceneItem& item = only(l);
             // The plain number stays at 0.75, because the "(envelope)" form fills
             // intensityEnvelope instead.
             EXPECT_FLOAT_EQ(item.lightIntensity, 0.75f);
             ASSERT_TRUE(item.intensityEnvelope);
             EXPECT_EQ(item.intensityEnvelope->getKeyCount(), 1);
             EXPECT_FLOAT_EQ(item.intensityEnvelope->evaluate(0), 2.0f);
             // LightColor after the block is read, so the envelope block ended exactly at its
             // closing brace.
             expectVec3(item.lightColor, 1, 0.5f, 0.25f, "the line after the block");
         }},
        {"plain \"LightIntensity\" is a number",
         "AddLight 20000000\nLightIntensity 0.75\n",
         [](const LightwaveSceneLoader& l) {
             EXPECT_FLOAT_EQ(only(l).lightIntensity, 0.75f);
             EXPECT_FALSE(only(l).intensityEnvelope);
         }},
        {"\"ScaleBoneStrength\" is not \"BoneStrength\"",
         "AddBone 40000000\nScaleBoneStrength 2.5\n",
         [](const LightwaveSceneLoader& l) {
             EXPECT_FLOAT_EQ(only(l).scaleBoneStrength, 2.5f);
             // The field not named on the line keeps its default of 1.
             EXPECT_FLOAT_EQ(only(l).boneStrength, 1.0f);
         }},
        {"\"BoneStrength\" alone",
         "AddBone 40000000\nBoneStrength 0.25\n",
         [](const LightwaveSceneLoader& l) {
             EXPECT_FLOAT_EQ(only(l).boneStrength, 0.25f);
             EXPECT_FLOAT_EQ(only(l).scaleBoneStrength, 1.0f);
         }},
        {"\"LightName\" names the light; source is the line from the keyword on",
         "AddLight 20000000\n  LightName Lamp\n",
         [](const LightwaveSceneLoader& l) {
             EXPECT_EQ(only(l).name, "Lamp");
             // Leading blanks are dropped, and source keeps the line from the keyword to its end.
             EXPECT_EQ(only(l).source, "LightName Lamp");
         }},
        {"a null whose name holds \"LightName\" is a null",
         "AddNullObject 10000001 LightNameTag\n",
         [](const LightwaveSceneLoader& l) {
             EXPECT_EQ(only(l).itemKind, ItemNullObject);
             EXPECT_EQ(only(l).name, "LightNameTag");
             EXPECT_EQ(only(l).source, "AddNullObject 10000001 LightNameTag");
         }},
        {"\"BoneName\" comes before \"LightName\"",
         "AddBone 40000000\nBoneName LightNameBone\n",
         [](const LightwaveSceneLoader& l) { EXPECT_EQ(only(l).name, "LightNameBone"); }},
        {"a weight map named after \"LightName\" names no item",
         "AddBone 40000000\nBoneName B\nBoneWeightMapName LightNameMap\n",
         [](const LightwaveSceneLoader& l) {
             EXPECT_EQ(only(l).boneWeightMap, "LightNameMap");
             EXPECT_EQ(only(l).name, "B");
         }},
        {"\"LightName\" wins over later keywords in its line",
         "AddLight 20000000\nLightName LightType\n",
         [](const LightwaveSceneLoader& l) {
             EXPECT_EQ(only(l).name, "LightType");
             // The whole line went to the name, so the LightType on it set nothing and the type
             // stays 0.
             EXPECT_EQ(only(l).lightType, 0);
         }},
        {"\"LightFalloffType\" is not \"LightType\"",
         "AddLight 20000000\nLightFalloffType 2\nLightType 1\n",
         [](const LightwaveSceneLoader& l) {
             EXPECT_EQ(only(l).falloffType, 2);
             EXPECT_EQ(only(l).lightType, 1);
         }},
        {"light colour, range and shadow type",
         "AddLight 20000000\nLightColor 0.1 0.2 0.3\nLightRange 7.5\nShadowType 2\n",
         [](const LightwaveSceneLoader& l) {
             expectVec3(only(l).lightColor, 0.1f, 0.2f, 0.3f, "colour");
             EXPECT_FLOAT_EQ(only(l).lightRange, 7.5f);
             EXPECT_EQ(only(l).shadowType, 2);
         }},
        {"angles in degrees are kept in radians",
         "AddLight 20000000\nLightConeAngle 30\nLightEdgeAngle 5\n"
         "AddBone 40000000\nBoneRestDirection 0 -90 45\n",
         [](const LightwaveSceneLoader& l) {
             ASSERT_EQ(l.getItems().size(), 2u);
             EXPECT_FLOAT_EQ(l.getItems()[0].coneAngle, 30 * degree);
             EXPECT_FLOAT_EQ(l.getItems()[0].edgeAngle, 5 * degree);
             // 30 degrees is about 0.5236 radians, and -90 degrees is -pi/2.
             expectVec3(l.getItems()[1].boneRestDirection, 0, -90 * degree, 45 * degree, "rest");
         }},
        {"bone rest position and length",
         "AddBone 40000000\nBoneRestPosition 1 2 3\nBoneRestLength 0.5\n",
         [](const LightwaveSceneLoader& l) {
             expectVec3(only(l).boneRestPosition, 1, 2, 3, "rest position");
             EXPECT_FLOAT_EQ(only(l).boneRestLength, 0.5f);
             EXPECT_EQ(only(l).itemKind, ItemBone);
         }},
        {"lines that fill an item are ignored before the first item",
         "LightColor 1 1 1\nParentItem 10000000\nNumChannels 9\nAddLight 20000000\n",
         [](const LightwaveSceneLoader& l) {
             // Before any Add line these keywords have no item to fill. The light read afterwards
             // keeps colour 0, parent -1, no channels and its default name.
             expectVec3(only(l).lightColor, 0, 0, 0, "colour");
             EXPECT_EQ(only(l).parentId, -1);
             EXPECT_EQ(only(l).channelCount, 0);
             EXPECT_EQ(only(l).name, "Light");
         }},
        {"an object layer is named after the last slash",
         "LoadObjectLayer 3 10000004 Objects/Town/roof.lwo\n",
         [](const LightwaveSceneLoader& l) {
             EXPECT_EQ(only(l).itemKind, ItemObjectLayer);
             EXPECT_EQ(only(l).layer, 3);
             EXPECT_EQ(only(l).name, "roof.lwo");
             // Both name and source are the text after the last slash.
             EXPECT_EQ(only(l).source, "roof.lwo");
         }},
        {"an object layer without a folder is named after the last blank",
         "LoadObjectLayer 1 10000000 barn.lwo\n",
         [](const LightwaveSceneLoader& l) { EXPECT_EQ(only(l).name, "barn.lwo"); }},
        {"parent, target, pivot and channel count",
         "AddNullObject 10000000 N\nNumChannels 9\nParentItem 1000000A\nTargetItem 30000000\n"
         "PivotPosition 1 2 3\n",
         [](const LightwaveSceneLoader& l) {
             // Ids are read as hexadecimal, so "1000000A" gives 0x1000000A.
             EXPECT_EQ(only(l).parentId, 0x1000000A);
             EXPECT_EQ(only(l).targetId, 0x30000000);
             EXPECT_EQ(only(l).channelCount, 9);
             expectVec3(only(l).pivot, 1, 2, 3, "pivot");
         }},
        {"lights and cameras get their default names",
         "AddLight 20000000\nAddCamera 30000000\n",
         [](const LightwaveSceneLoader& l) {
             ASSERT_EQ(l.getItems().size(), 2u);
             EXPECT_EQ(l.getItems()[0].name, "Light");
             EXPECT_EQ(l.getItems()[0].itemKind, ItemLight);
             EXPECT_EQ(l.getItems()[1].name, "Camera");
             EXPECT_EQ(l.getItems()[1].itemKind, ItemCamera);
         }},
        {"a one-key channel leaves its group static",
         "AddNullObject 10000000 N\nChannel 3\n" + envelope(key("0.5", "0"), 1),
         [](const LightwaveSceneLoader& l) {
             ASSERT_TRUE(only(l).channels[3]);
             EXPECT_EQ(only(l).channels[3]->getKeyCount(), 1);
             // Channels 0-2, 3-5 and 6-8 form the position, rotation and scale groups, so channel
             // 3 belongs to group 1. With only one key it leaves animated[1] at 0.
             EXPECT_EQ(only(l).animated[1], 0);
         }},
        {"a two-key channel animates its group",
         "AddNullObject 10000000 N\nChannel 7\n" + envelope(key("1", "0") + key("2", "1"), 2),
         [](const LightwaveSceneLoader& l) {
             EXPECT_EQ(only(l).animated[0], 0);
             EXPECT_EQ(only(l).animated[1], 0);
             // Channel 7 falls in group 2 (7 / 3), and its two keys mark that group animated.
             EXPECT_EQ(only(l).animated[2], 1);
         }},
        {"a channel number beyond 8 is read past and dropped",
         "AddNullObject 10000000 N\nChannel 9\n" + envelope(key("1", "0") + key("2", "1"), 2) +
             "PivotPosition 4 5 6\n",
         [](const LightwaveSceneLoader& l) {
             for (const Ref<Envelope>& channel : only(l).channels)
                 EXPECT_FALSE(channel);
             EXPECT_EQ(only(l).animated[0] + only(l).animated[1] + only(l).animated[2], 0);
             // The channel 9 block is still read to its closing brace, so the PivotPosition after
             // it lands on the item.
             expectVec3(only(l).pivot, 4, 5, 6, "the line after the block");
         }},
        {"a channel without \"{ Envelope\" stays empty and its next line is consumed",
         "AddNullObject 10000000 N\nChannel 0\nPivotPosition 9 9 9\nPivotPosition 1 1 1\n",
         [](const LightwaveSceneLoader& l) {
             ASSERT_TRUE(only(l).channels[0]);
             EXPECT_EQ(only(l).channels[0]->getKeyCount(), 0);
             EXPECT_FLOAT_EQ(only(l).channels[0]->evaluate(3), 0.0f);
             // The line after "Channel 0" is consumed whatever it holds. The first PivotPosition
             // is therefore lost and only 1 1 1 is kept.
             expectVec3(only(l).pivot, 1, 1, 1, "pivot");
         }},
        {"a key at 1.5 s with time scale 100 lands at 2.5; every key field is read",
         "AddNullObject 10000000 N\nChannel 0\n{ Envelope\n  1\n"
         "  Key 7 1.5 3 0.1 0.2 0.3 1 2 3 4\n}\n",
         [](const LightwaveSceneLoader& l) {
             const EnvelopeKey* k = only(l).channels[0]->getFirstKey();
             ASSERT_NE(k, nullptr);
             EXPECT_FLOAT_EQ(k->value, 7);
             // Time is seconds × time scale / 60: 1.5 × 100 / 60 = 2.5.
             EXPECT_FLOAT_EQ(k->time, 1.5f * 100.0f * 0.016666668f);
             EXPECT_NEAR(k->time, 2.5f, 1e-5f);
             EXPECT_EQ(k->shape, 3);
             EXPECT_FLOAT_EQ(k->tension, 0.1f);
             EXPECT_FLOAT_EQ(k->continuity, 0.2f);
             EXPECT_FLOAT_EQ(k->bias, 0.3f);
             EXPECT_FLOAT_EQ(k->param[0], 1);
             EXPECT_FLOAT_EQ(k->param[3], 4);
         }},
        {"behaviours are read; keys are kept in one block",
         "AddNullObject 10000000 N\nChannel 0\n" +
             envelope(key("1", "0") + key("2", "1"), 2, "2 4"),
         [](const LightwaveSceneLoader& l) {
             const Envelope& e = *only(l).channels[0];
             EXPECT_EQ(e.preBehavior, 2);
             EXPECT_EQ(e.postBehavior, 4);
             // Pre and post behaviour come from the two numbers on the Behaviors line, "2 4" here.
             EXPECT_TRUE(e.hasKeysInOneBlock());
         }},
        {"a key count of 0 counts as 1",
         "AddNullObject 10000000 N\nChannel 0\n" + envelope(key("3", "0"), 0),
         [](const LightwaveSceneLoader& l) {
             // The single key line that follows is still read, so the channel evaluates to its 3
             // at time 0.
             EXPECT_EQ(only(l).channels[0]->getKeyCount(), 1);
             EXPECT_FLOAT_EQ(only(l).channels[0]->evaluate(0), 3.0f);
         }},
        {"key lines beyond the declared count are dropped",
         "AddNullObject 10000000 N\nChannel 0\n" +
             envelope(key("1", "0") + key("2", "0.6") + key("3", "1.2"), 2),
         [](const LightwaveSceneLoader& l) {
             EXPECT_EQ(only(l).channels[0]->getKeyCount(), 2);
             // Only 1 at 0 s and 2 at 0.6 s are kept. Past the second key's time of 1 (0.6 × 100 /
             // 60), the envelope reads 2, not the dropped 3.
             EXPECT_FLOAT_EQ(only(l).channels[0]->evaluate(5), 2.0f);
         }},
        {"keys out of time order are sorted",
         "AddNullObject 10000000 N\nChannel 0\n" + envelope(key("2", "0.6") + key("1", "0"), 2),
         [](const LightwaveSceneLoader& l) {
             const std::vector<float> times = keyTimes(*only(l).channels[0]);
             ASSERT_EQ(times.size(), 2u);
             EXPECT_FLOAT_EQ(times[0], 0.0f);
             // After sorting, the 0 s key comes first, and 0.6 s scales to 1.0.
             EXPECT_NEAR(times[1], 1.0f, 1e-5f);
         }},
        {"a projection image gives its base name and makes the light projective",
         "AddLight 20000000\nLightType 2\nLightProjImage\n{ Image\n  { Clip\n"
         "      \"Images/flare.png\"\n  }\n}\nLightRange 3\n",
         [](const LightwaveSceneLoader& l) {
             EXPECT_EQ(only(l).projectionImage, "flare");
             // The folder and extension are stripped from the quoted path, and a type 2 light with
             // an image becomes type 5.
             EXPECT_EQ(only(l).lightType, 5);
             EXPECT_FLOAT_EQ(only(l).lightRange, 3.0f);
         }},
        {"a projection image without a folder starts after the first quote",
         "AddLight 20000000\nLightProjImage\n{\n\"flare.tga\"\n}\n",
         [](const LightwaveSceneLoader& l) { EXPECT_EQ(only(l).projectionImage, "flare"); }},
        {"braces on a quoted line do not count",
         "AddLight 20000000\nLightProjImage\n{\n\"a/b}.png\"\n}\nLightRange 3\n",
         [](const LightwaveSceneLoader& l) {
             EXPECT_EQ(only(l).projectionImage, "b}");
             // The "}" inside the quotes does not close the block, so the name keeps it and the
             // LightRange after the block is still read.
             EXPECT_FLOAT_EQ(only(l).lightRange, 3.0f);
         }},
        {"an image block naming nothing leaves the light type alone",
         "AddLight 20000000\nLightType 1\nLightProjImage\n{ Image\n}\n",
         [](const LightwaveSceneLoader& l) {
             EXPECT_EQ(only(l).projectionImage, "");
             EXPECT_EQ(only(l).lightType, 1);
         }},
        {"an item without its id still reads, and is found by name only",
         "AddNullObject\nAddNullObject \nAddNullObject 10000000 Named\n",
         [](const LightwaveSceneLoader& l) {
             // Two items result and the first has an empty name, so only the named one can be
             // found, at index 1.
             ASSERT_EQ(l.getItems().size(), 2u);
             EXPECT_EQ(l.getItems()[0].name, "");
             EXPECT_EQ(l.findItem("Named"), 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Time scale 100 for every case: a key at s seconds lands at s × 100 / 60, as the
        // key-field case shows.
        LightwaveSceneLoader loader(100.0f);
        ASSERT_TRUE(read(loader, scene(c.body)));
        c.check(loader);
    }
}

TEST(LightwaveSceneLoaderTest, HeaderMustBeLwscVersion5)
{
    const struct {
        const char* name;
        const char* text;
        bool accepted;
    } cases[] = {
        {"version 5", "LWSC\n5\n", true},
        {"carriage returns", "LWSC\r\n5\r\nAddNullObject 10000000 N\r\n", true},
        {"version 3", "LWSC\n3\n", false},
        {"no version line", "LWSC\n", false},
        {"other magic", "LWOB\n5\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LightwaveSceneLoader loader(100.0f);
        EXPECT_EQ(read(loader, c.text), c.accepted);
    }
    LightwaveSceneLoader loader(100.0f);
    ASSERT_TRUE(read(loader, "LWSC\r\n5\r\nAddNullObject 10000000 N\r\n"));
    EXPECT_EQ(loader.getItems()[0].name, "N") << "the carriage return is not part of the line";
}

// Matching is exact and case-sensitive and returns the earliest index among equal names. It
// answers -1 before anything is read and whenever nothing matches.
TEST(LightwaveSceneLoaderTest, FindItemAnswersTheFirstExactMatch)
{
    LightwaveSceneLoader loader(100.0f);
    EXPECT_EQ(loader.findItem("Light"), -1) << "no items";
    ASSERT_TRUE(read(loader, scene("AddLight 20000000\nAddNullObject 10000000 Lamp\n"
                                   "AddLight 20000001\n")));
    // Both lights carry the default name "Light", and the first one, index 0, is returned.
    EXPECT_EQ(loader.findItem("Light"), 0);
    EXPECT_EQ(loader.findItem("Lamp"), 1);
    EXPECT_EQ(loader.findItem("lamp"), -1);
    EXPECT_EQ(loader.findItem("Lam"), -1);
}

TEST(LightwaveSceneLoaderTest, AFailedOpenLeavesNoItems)
{
    LightwaveSceneLoader loader(100.0f);
    ASSERT_TRUE(read(loader, scene("AddNullObject 10000000 N\n")));
    // A version 6 header is refused, and the items from the earlier successful read are cleared
    // along with it.
    EXPECT_FALSE(read(loader, "LWSC\n6\nAddNullObject 10000000 N\n"));
    EXPECT_TRUE(loader.getItems().empty());
    EXPECT_EQ(loader.findItem("N"), -1);
    // A file that cannot be opened also answers false and leaves no items.
    EXPECT_FALSE(loader.open("/nonexistent/scene.lwz"));
    EXPECT_TRUE(loader.getItems().empty());
}

// ---------------------------------------------------------------------------------------------
// A realistic file

class LightwaveRealisticSceneTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(read(loader, lwsc::realisticScene())); }
    // Looks an item up by name. A missing name records a failure and falls back to item 0, so the
    // index is never negative.
    const SceneItem& item(const char* name)
    {
        const int32_t index = loader.findItem(name);
        EXPECT_GE(index, 0) << name;
        return loader.getItems()[index < 0 ? 0 : index];
    }

    // The same time scale of 100, so 6 s of the file is 10 units of time.
    LightwaveSceneLoader loader{100.0f};
};

TEST_F(LightwaveRealisticSceneTest, ReadsEveryItemInFileOrder)
{
    const struct {
        const char* name;
        int32_t kind;
        int32_t layer;
    } expected[] = {
        {"clocktower.lwo", ItemObjectLayer, 1}, {"ClockHands", ItemNullObject, -1},
        {"clocktower.lwo", ItemObjectLayer, 2}, {"Pendulum", ItemBone, -1},
        {"Lantern", ItemLight, -1},             {"Beacon", ItemLight, -1},
        {"WindowGlow", ItemLight, -1},          {"CarriedLamp", ItemLight, -1},
        {"Camera", ItemCamera, -1},
    };
    // Nine items in file order: two layers of the same object, the null, the bone, four lights and
    // the camera. Layer is -1 for everything that is not an object layer.
    const std::vector<SceneItem>& items = loader.getItems();
    ASSERT_EQ(items.size(), std::size(expected));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].name, expected[i].name);
        EXPECT_EQ(items[i].itemKind, expected[i].kind);
        EXPECT_EQ(items[i].layer, expected[i].layer);
    }
    EXPECT_EQ(loader.findItem("clocktower.lwo"), 0) << "the first of the two layers";
    EXPECT_EQ(items[1].source, "AddNullObject 10000001 ClockHands");
    // The AddLight line carries no name, so the lantern's source comes from its LightName line.
    EXPECT_EQ(items[4].source, "LightName Lantern");

    const SceneItem& bone = item("Pendulum");
    expectVec3(bone.boneRestDirection, 0, -90 * degree, 0, "bone rest direction");
    EXPECT_FLOAT_EQ(bone.boneRestLength, 2.5f);
    EXPECT_FLOAT_EQ(bone.boneStrength, 0.8f);
    EXPECT_EQ(bone.boneWeightMap, "PendulumWeight");
    EXPECT_EQ(item("WindowGlow").projectionImage, "window_pane");
    EXPECT_EQ(item("WindowGlow").lightType, 5);
    // The file's CameraName line does not rename the camera: it is found under the default
    // "Camera". Its target and six channels come from TargetItem and NumChannels.
    EXPECT_EQ(item("Camera").targetId, 0x10000001);
    EXPECT_EQ(item("Camera").channelCount, 6);
    // Only the tower's first layer has an ObjectDissolve envelope in the file.
    EXPECT_TRUE(item("clocktower.lwo").dissolve);
}

TEST_F(LightwaveRealisticSceneTest, LinksParentsAndChildrenInFileOrder)
{
    const std::vector<SceneItem>& items = loader.getItems();
    const SceneItem* tower = &items[0];
    const SceneItem* hands = &items[1];
    // Parent links come from ParentItem ids. The tower has none, and its only child is the hands.
    EXPECT_EQ(tower->parentItem, nullptr);
    EXPECT_EQ(tower->firstChildItem, hands);
    EXPECT_EQ(hands->nextSiblingItem, nullptr);
    EXPECT_EQ(hands->parentItem, tower);
    // The hands carry the second layer, the pendulum and the lamp, in that order.
    std::vector<std::string> carried;
    for (const SceneItem* c = hands->firstChildItem; c; c = c->nextSiblingItem) {
        EXPECT_EQ(c->parentItem, hands);
        carried.push_back(c->name);
    }
    EXPECT_EQ(carried, (std::vector<std::string>{"clocktower.lwo", "Pendulum", "CarriedLamp"}));
    // Items 4 to 6, Lantern, Beacon and WindowGlow, have no ParentItem line.
    for (size_t i = 4; i < 7; ++i)
        EXPECT_EQ(items[i].parentItem, nullptr) << items[i].name;
}

TEST_F(LightwaveRealisticSceneTest, NodesTakeTheirTransformAtTimeZeroAndControllersOnlyWhereAnimated)
{
    const std::vector<SceneItem>& items = loader.getItems();
    Ref<Group> tower = new Group();
    Ref<Group> hands = new Group();
    Ref<Group> layer2 = new Group();
    loader.applyItem(tower.get(), items[0], true);
    loader.applyItem(hands.get(), items[1], true);
    loader.applyItem(layer2.get(), items[2], true);

    // Static: position and rotation used, rotation is the negated heading, no controllers.
    EXPECT_EQ(tower->transform.flags, uint32_t(UsePosition | UseRotation));
    expectVec3(tower->transform.position, 2, 0, 3, "tower position");
    // The file's heading of 1.5707964 is stored negated in rotation[0].
    expectVec3(tower->transform.rotation, -pi / 2, 0, 0, "tower rotation");
    // Scale is still written as 1 without UseScale, since the file's scale channels hold 1.
    expectVec3(tower->transform.scale, 1, 1, 1, "tower scale");
    EXPECT_TRUE(tower->controllers.empty()) << "a dissolve envelope alone attaches nothing here";

    // Turning hands: pivot, static position, rotation animated.
    EXPECT_EQ(hands->transform.flags, uint32_t(UsePivot | UsePosition | UseRotation | Animated));
    expectVec3(hands->transform.pivot, 0, 0.5f, 0, "hands pivot");
    // One controller, for the rotation group, the only group with two keys.
    ASSERT_EQ(hands->controllers.size(), 1u);
    EXPECT_EQ(countControllers<RotationController>(hands.get()), 1);
    // The turn's keys sit at 0 s and 12 s, which is 20 units at time scale 100. At 10 the heading
    // is pi, stored as -pi.
    hands->update(10.0f); // 6 s of the file at time scale 100: half of the 12 s turn
    expectVec3(hands->transform.rotation, -pi, 0, 0, "hands half way round");
    // The post behaviour is 2 ("Behaviors 1 2"), and 30 is one 20-unit period past 10, so the same
    // -pi is expected.
    hands->update(30.0f); // repeats after the last key
    expectVec3(hands->transform.rotation, -pi, 0, 0, "hands one turn later");

    // Growing layer: position static, scale animated.
    EXPECT_EQ(layer2->transform.flags, uint32_t(UsePosition | UseScale | Animated));
    ASSERT_EQ(layer2->controllers.size(), 1u);
    EXPECT_EQ(countControllers<ScaleController>(layer2.get()), 1);
    // Channel 6 goes from 1 at 0 s to 1.5 at 1.5 s, which is 2.5 units, so at 2.5 the x scale
    // reaches 1.5.
    layer2->update(2.5f);
    expectVec3(layer2->transform.scale, 1.5f, 1, 1, "grown layer");

    // Without animation the same item gets its static transform only.
    Ref<Group> still = new Group();
    loader.applyItem(still.get(), items[1], false);
    // With animation off, the hands get only the pivot and position flags: no rotation flag, no
    // Animated and no controllers.
    EXPECT_EQ(still->transform.flags, uint32_t(UsePivot | UsePosition));
    EXPECT_TRUE(still->controllers.empty());
}

TEST_F(LightwaveRealisticSceneTest, LightsWithoutAParentAreCreatedAsTheirKinds)
{
    Ref<Group> anchor = new Group();
    Ref<Texture2D> fallback = new Texture2D();
    fallback->width = 4;
    fallback->height = 2;
    // The fallback is 4 × 2, so a projective light that falls back to it gets aspect 2.
    loader.defaultProjectionTexture = fallback.get();
    ASSERT_TRUE(loader.createLights(anchor.get()));

    // createLights appends after the anchor the lights without a parent: Lantern, Beacon and
    // WindowGlow, in file order.
    const std::vector<Node*> lights = chainAfter(anchor.get());
    ASSERT_EQ(lights.size(), 3u) << "the carried lamp is the parts' to place";
    // LightType 1, 2, and 2 turned into 5 by an image map to the point, spot and projective kinds,
    // each combined with KindLight.
    const int32_t kinds[] = {KindLight | PointLightKind, KindLight | SpotLightKind,
                             KindLight | ProjectiveLightKind};
    for (size_t i = 0; i < lights.size(); ++i) {
        EXPECT_EQ(lights[i]->kind, kinds[i]) << i;
        EXPECT_FALSE(lights[i]->transform.flags & UseScale) << i;
    }

    auto* lantern = static_cast<PointLight*>(lights[0]);
    expectVec3(lantern->color, 1, 0.6f, 0.2f, "lantern colour");
    EXPECT_FLOAT_EQ(lantern->range, 12);
    expectVec3(lantern->transform.position, 0, 4, -2, "lantern position");
    // The lantern's angles are all zero, and only the position flag is set.
    EXPECT_EQ(lantern->transform.flags, uint32_t(UsePosition));
    ASSERT_EQ(countControllers<LightIntensityController>(lantern), 1);
    // Its intensity envelope runs from 0.5 at 0 s to 1.2 at 3 s, which is 5 units.
    lantern->update(0);
    EXPECT_FLOAT_EQ(lantern->intensity, 0.5f);
    lantern->update(5); // 3 s of the file
    EXPECT_NEAR(lantern->intensity, 1.2f, 1e-5f);

    auto* beacon = static_cast<SpotLight*>(lights[1]);
    EXPECT_FLOAT_EQ(beacon->intensity, 0.8f);
    EXPECT_FLOAT_EQ(beacon->range, 20);
    // cosOuter is the cosine of the 30 degree cone. cosInner is the cosine of the cone minus the
    // edge: 30 - 5 = 25 degrees.
    EXPECT_NEAR(beacon->cosOuter, std::cos(30 * degree), 1e-6f);
    EXPECT_NEAR(beacon->cosInner, std::cos(25 * degree), 1e-6f);
    // Heading 0.7853982 and pitch 0.5 are both negated, and bank stays 0.
    expectVec3(beacon->transform.rotation, -0.7853982f, -0.5f, 0, "beacon rotation");
    EXPECT_TRUE(beacon->controllers.empty());

    auto* glow = static_cast<ProjectiveLight*>(lights[2]);
    // WindowGlow's LightRange is 8, so 8 × 1.5 = 12.
    EXPECT_FLOAT_EQ(glow->range, 12) << "range times 1.5";
    // The 40 degree cone angle comes back as a field of view of 40.
    EXPECT_NEAR(glow->fieldOfView, 40, 1e-4f);
    EXPECT_EQ(glow->projectedTexture.get(), fallback.get()) << "no registry texture of that name";
    EXPECT_FLOAT_EQ(glow->aspect, 2.0f);
}

TEST_F(LightwaveRealisticSceneTest, ProjectiveLightsTakeTheRegistryTextureByName)
{
    // Each case registers a 30 × 10 texture under the base name "window_pane" or not, and sets the
    // 2 × 4 fallback or not. Aspect is the chosen texture's width over height: 3 or 0.5, or 1 when
    // no texture is chosen.
    const struct {
        const char* name;
        bool registered;
        bool fallback;
        int32_t lightType;
        float aspect;
        const char* texture; // "image", "fallback", "alternate" or ""
    } cases[] = {
        {"registered image", true, true, 5, 3.0f, "image"},
        {"default when not registered", false, true, 5, 0.5f, "fallback"},
        {"square without any texture", false, false, 5, 1.0f, ""},
        {"type 6 takes the alternate texture, square", true, true, 6, 1.0f, "alternate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Texture2D> image = new Texture2D();
        image->width = 30;
        image->height = 10;
        Ref<Texture2D> fallback = new Texture2D();
        fallback->width = 2;
        fallback->height = 4;
        Ref<Texture2D> alternate = new Texture2D();
        if (c.registered)
            textureRegistry().add("window_pane", image.get());
        LightwaveSceneLoader l(100.0f);
        std::string text = lwsc::realisticScene();
        // The extra type 6 light is added after everything else, so it is the last node in the
        // chain.
        if (c.lightType == 6)
            text += "AddLight 20000009\nLightType 6\nLightRange 8\nLightConeAngle 40\n";
        ASSERT_TRUE(read(l, text));
        l.defaultProjectionTexture = c.fallback ? fallback.get() : nullptr;
        l.alternateProjectionTexture = alternate.get();
        Ref<Group> anchor = new Group();
        ASSERT_TRUE(l.createLights(anchor.get()));
        // The registry is global, so the name is removed right after creation to keep later cases
        // from finding it.
        textureRegistry().remove("window_pane");

        const std::vector<Node*> lights = chainAfter(anchor.get());
        ASSERT_EQ(lights.size(), c.lightType == 6 ? 4u : 3u);
        auto* light = static_cast<ProjectiveLight*>(lights.back());
        ASSERT_EQ(light->kind, KindLight | ProjectiveLightKind);
        EXPECT_FLOAT_EQ(light->aspect, c.aspect);
        const std::string which = c.texture;
        // Maps the case's label to the texture it names; "" expects no texture.
        Texture* expected = which == "image"      ? static_cast<Texture*>(image.get())
                            : which == "fallback"  ? fallback.get()
                            : which == "alternate" ? alternate.get()
                                                   : nullptr;
        EXPECT_EQ(light->projectedTexture.get(), expected);
    }
}

TEST_F(LightwaveRealisticSceneTest, CamerasFollowTheirChannels)
{
    Ref<Group> anchor = new Group();
    Ref<Group> earlier = new Group();
    // A node already follows the anchor, to show that the camera goes after it rather than
    // straight after the anchor.
    addSibling(anchor.get(), earlier.get(), false);
    std::vector<Ref<Camera>> cameras;
    // Field of view, near plane and far plane come from these arguments; the file's ZoomFactor
    // leaves them at 34, 0.1 and 512.
    ASSERT_TRUE(loader.createCameras(anchor.get(), cameras, 34.0f, 0.1f, 512.0f));
    ASSERT_EQ(cameras.size(), 1u);
    Camera* camera = cameras[0].get();
    EXPECT_EQ(chainAfter(anchor.get()), (std::vector<Node*>{earlier.get(), camera}))
        << "appended at the end of the anchor's chain";
    EXPECT_FLOAT_EQ(camera->fieldOfView, 34.0f);
    EXPECT_FLOAT_EQ(camera->nearPlane, 0.1f);
    EXPECT_FLOAT_EQ(camera->farPlane, 512.0f);
    EXPECT_EQ(camera->transform.flags, uint32_t(UsePosition | UseRotation | Animated));
    ASSERT_EQ(countControllers<CameraController>(camera), 1);
    // The channels give position (0, 2, 10) at time 0, heading 0.2 and pitch 0.1. The heading is
    // turned round to pi - 0.2, and the pitch is kept positive.
    camera->update(0);
    expectVec3(camera->transform.position, 0, 2, 10, "camera at 0");
    expectVec3(camera->transform.rotation, pi - 0.2f, 0.1f, 0, "camera heading turned round");
    camera->update(10); // 6 s of the file: the dolly's end
    expectVec3(camera->transform.position, 0, 2, 4, "camera at the end of the dolly");
}

TEST_F(LightwaveRealisticSceneTest, GzipAndPlainFilesReadTheSame)
{
    // A scoped directory of its own for the two saved files.
    ScopedWorkDir work;
    OutputStream out;
    const std::string text = lwsc::realisticScene();
    out.write(text.data(), text.size());
    // true compresses the .lwz file, and false writes the text as it is.
    ASSERT_TRUE(out.save("scene.lwz", true));
    ASSERT_TRUE(out.save("scene.lws", false));
    ASSERT_NE(readFile("scene.lwz"), text) << "the .lwz file is compressed";
    for (const char* path : {"scene.lwz", "scene.lws"}) {
        SCOPED_TRACE(path);
        LightwaveSceneLoader fromFile(100.0f);
        ASSERT_TRUE(fromFile.open(path));
        ASSERT_EQ(fromFile.getItems().size(), loader.getItems().size());
        for (size_t i = 0; i < loader.getItems().size(); ++i)
            EXPECT_EQ(fromFile.getItems()[i].name, loader.getItems()[i].name);
        // The hands' rotation channel keeps both its keys through either path.
        EXPECT_EQ(fromFile.getItems()[1].channels[3]->getKeyCount(), 2);
    }
}

TEST(LightwaveSceneLoaderTest, CreationAnswersFalseWithoutItems)
{
    LightwaveSceneLoader loader(100.0f);
    Ref<Group> anchor = new Group();
    std::vector<Ref<Camera>> cameras;
    // Without a successful read, all three creators answer false and link nothing to the anchor.
    EXPECT_FALSE(loader.createCameras(anchor.get(), cameras, 34, 0.1f, 512));
    EXPECT_FALSE(loader.createLights(anchor.get()));
    EXPECT_FALSE(loader.createObjectRange(anchor.get(), {}));
    EXPECT_EQ(anchor->nextSibling.get(), nullptr);
    EXPECT_EQ(anchor->firstChild.get(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The object range

namespace {

// 36 items: 0..18 nulls, then the range. Item n has id 10000000 + n; lines add to item n.
std::string rangeScene(const std::vector<std::pair<int, std::string>>& extra)
{
    std::string body;
    for (int n = 0; n < 36; ++n) {
        char id[16];
        // Ids are written in hexadecimal: item 19 gets 10000013 and item 31 gets 1000001F.
        std::snprintf(id, sizeof(id), "%X", 0x10000000 + n);
        // The layer number is n % 3 + 1, so item 19 is layer 2, 21 is layer 1 and 23 is layer 3.
        const bool layer = n >= 19 && n % 2 == 1; // 19, 21, ... are object layers
        if (layer)
            body += "LoadObjectLayer " + std::to_string(n % 3 + 1) + " " + id + " Objects/part" +
                    std::to_string(n) + ".lwo\n";
        else
            body += std::string("AddNullObject ") + id + " Null" + std::to_string(n) + "\n";
        // Extra lines go straight after item n's Add line, so they fill that item.
        for (const auto& [item, line] : extra)
            if (item == n)
                body += line;
    }
    return scene(body);
}

// Part i starts at index 100 × i and holds 30 + i indices, so a node's range shows which part it
// draws.
std::vector<DrawRange> threeParts()
{
    std::vector<DrawRange> parts(3);
    for (int i = 0; i < 3; ++i) {
        parts[i].firstIndex = 100 * i;
        parts[i].indexCount = 30 + i;
        parts[i].primitive = PrimitiveTriangles;
    }
    return parts;
}

} // namespace

TEST(LightwaveSceneLoaderTest, ObjectRangeBuildsItems19To35UnderTheirParents)
{
    LightwaveSceneLoader loader(100.0f);
    ASSERT_TRUE(read(loader, rangeScene({
                                 {20, "ParentItem 10000013\n"}, // under item 19
                                 {22, "ParentItem 10000013\n"}, // under item 19, after 20
                                 {23, "ParentItem 10000005\n"}, // item 5 is outside: root
                                 {24, "ObjectDissolve (envelope)\n" +
                                          envelope(key("0", "0") + key("1", "1"), 2)},
                                 {25, "NumChannels 9\nChannel 0\n" +
                                          envelope(key("0", "0") + key("4", "1"), 2)},
                             })));
    Ref<Group> root = new Group();
    const std::vector<DrawRange> parts = threeParts();
    // Builds items 19 to 35, which is 17 nodes, under root.
    ASSERT_TRUE(loader.createObjectRange(root.get(), parts));

    std::set<Node*> seen;
    EXPECT_EQ(countTree(root.get(), seen), 17);

    // Root's children: item 19 first; every later one is added to a parent with children and
    // so lands in second place, which turns the rest round.
    const int order[] = {19, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 21};
    const std::vector<Node*> top = children(root.get());
    ASSERT_EQ(top.size(), std::size(order));
    for (size_t i = 0; i < top.size(); ++i) {
        const int n = order[i];
        SCOPED_TRACE(n);
        if (n % 2 == 0) {
            // Even items are nulls and become groups; odd items are layers and become drawable
            // SubModels.
            EXPECT_EQ(top[i]->kind, KindGroup);
            continue;
        }
        ASSERT_EQ(top[i]->kind, KindDrawable);
        const DrawRange& range = static_cast<SubModel*>(top[i])->range;
        // Layer k draws part k - 1, and k - 1 equals n % 3. For example, item 23 is layer 3, so
        // its range starts at 200 and holds 32 indices.
        EXPECT_EQ(range.firstIndex, 100 * (n % 3)) << "layer k draws part k - 1";
        EXPECT_EQ(range.indexCount, 30 + n % 3);
    }

    // Items 20 and 22 named item 19 (id 10000013) as their parent.
    const std::vector<Node*> under19 = children(top[0]);
    ASSERT_EQ(under19.size(), 2u);
    for (Node* n : under19) {
        EXPECT_EQ(n->kind, KindGroup);
        EXPECT_EQ(n->layerMask, 0u);
    }

    int dissolving = 0, moving = 0;
    for (Node* n : seen) {
        dissolving += countControllers<ObjectDissolveController>(n);
        moving += countControllers<PositionController>(n);
    }
    // Item 24's dissolve envelope and item 25's animated x channel yield exactly one controller
    // each across the whole tree.
    EXPECT_EQ(dissolving, 1);
    EXPECT_EQ(moving, 1);
    unlinkTree(root.get()); // no scene here to break the parent/child cycles
}

// ---------------------------------------------------------------------------------------------
// Mends: what the stored format never holds, the loader still survives

TEST_F(LightwaveSceneLogTest, AbsurdEnvelopeKeyCountsAreRefused)
{
    // keyCountScene writes one key line, whatever count it declares.
    const struct {
        const char* count;
        bool accepted;
    } cases[] = {
        {"1", true},
        {"0", true},
        {"2", false}, // one key line follows
        {"-3", false},
        {"2147483647", false},
        {"99999999999999999999", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const int linesBefore = logLineCount();
        LightwaveSceneLoader loader(100.0f);
        EXPECT_EQ(read(loader, lwsc::keyCountScene(c.count)), c.accepted);
        if (c.accepted) {
            // Accepted: both items, N and After, are read and nothing is logged.
            EXPECT_EQ(loader.getItems().size(), 2u);
            EXPECT_EQ(logLineCount(), linesBefore);
        } else {
            // Refused: the file yields no items at all, and exactly one new log line names the key
            // count.
            EXPECT_TRUE(loader.getItems().empty());
            EXPECT_EQ(logLineCount(), linesBefore + 1);
            EXPECT_NE(readLines("log.txt").back().find("envelope key count"), std::string::npos);
        }
    }
}

TEST_F(LightwaveSceneLogTest, AFileEndingInsideAnEnvelopeIsRefused)
{
    // Each text stops before an envelope's closing brace, even straight after the Channel line,
    // and each is refused with a single log line.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"among the keys", lwsc::truncatedEnvelopeScene()},
        {"after the channel line", scene("AddNullObject 10000000 N\nChannel 0\n")},
        {"after the opening line", scene("AddLight 20000000\nLightIntensity (envelope)\n{ Envelope\n")},
        {"after the key count", scene("AddNullObject 10000000 N\nObjectDissolve (envelope)\n"
                                      "{ Envelope\n  1\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int linesBefore = logLineCount();
        LightwaveSceneLoader loader(100.0f);
        EXPECT_FALSE(read(loader, c.text));
        EXPECT_TRUE(loader.getItems().empty());
        EXPECT_EQ(logLineCount(), linesBefore + 1);
        EXPECT_NE(readLines("log.txt").back().find("ends inside the envelope"), std::string::npos);
    }
}

TEST_F(LightwaveSceneLogTest, ADamagedGzipStreamIsReportedWhereTheReaderSawIt)
{
    OutputStream out;
    const std::string text = lwsc::realisticScene();
    out.write(text.data(), text.size());
    ASSERT_TRUE(out.save("whole.lwz", true));
    const std::string packed = readFile("whole.lwz");
    OutputStream cut;
    // Half of the compressed bytes, saved without compressing them again, make a gzip stream cut
    // off midway.
    cut.write(packed.data(), packed.size() / 2);
    ASSERT_TRUE(cut.save("cut.lwz", false));

    LightwaveSceneLoader loader(100.0f);
    EXPECT_FALSE(loader.open("cut.lwz"));
    EXPECT_TRUE(loader.getItems().empty());
    const std::vector<std::string> lines = readLines("log.txt");
    // Two lines: where the loader reported the failure, then the file name with the reader's
    // message.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "src/LightwaveSceneLoader : LightwaveSceneLoader::open +370");
    EXPECT_EQ(lines[1], "\tcut.lwz: unexpected end of file") << "zlib's own error text";

    EXPECT_FALSE(loader.open("missing.lwz"));
    EXPECT_EQ(readLines("log.txt").size(), 2u) << "a missing file fails without a message";
}

TEST_F(LightwaveSceneLogTest, AParentIdThatNamesNoItemLeavesTheItemUnlinked)
{
    LightwaveSceneLoader loader(100.0f);
    ASSERT_TRUE(read(loader, lwsc::missingParentScene()));
    const std::vector<SceneItem>& items = loader.getItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].parentItem, nullptr);
    // The bad id stays in parentId and parentItem stays null, while the child still links to
    // Orphan. The log names the item and the id it gave.
    EXPECT_EQ(items[0].parentId, 0x1000000F) << "the id read stays as read";
    EXPECT_EQ(items[1].parentItem, &items[0]);
    EXPECT_EQ(items[0].firstChildItem, &items[1]);
    EXPECT_NE(logText().find("Orphan\" names parent 1000000F"), std::string::npos);
}

TEST_F(LightwaveSceneLogTest, AParentCycleIsBrokenAtItsLastItemInFileOrder)
{
    const struct {
        const char* name;
        std::string text;
        std::vector<int> expectedParent; // index, -1 for none
    } cases[] = {
        // A -> B -> A, C -> B: B closes the cycle.
        {"two items", lwsc::parentCycleScene(), {1, -1, 1}},
        {"self", lwsc::selfParentScene(), {-1}},
        {"three items, entered in the middle",
         scene("AddNullObject 10000000 A\nParentItem 10000002\n"
               "AddNullObject 10000001 B\nParentItem 10000000\n"
               "AddNullObject 10000002 C\nParentItem 10000001\n"
               "AddNullObject 10000003 D\nParentItem 10000003\n"),
         {2, 0, -1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LightwaveSceneLoader loader(100.0f);
        ASSERT_TRUE(read(loader, c.text));
        const std::vector<SceneItem>& items = loader.getItems();
        ASSERT_EQ(items.size(), c.expectedParent.size());
        for (size_t i = 0; i < items.size(); ++i) {
            const int p = c.expectedParent[i];
            // A link is dropped where following the links in file order would close a cycle, and
            // self-links are dropped too. In the three-item case A to C and B to A are kept, and C
            // to B is dropped.
            EXPECT_EQ(items[i].parentItem, p < 0 ? nullptr : &items[p]) << i;
            // Every chain ends within the item count.
            size_t steps = 0;
            // Stops after items.size() + 1 steps, so a cycle left in the links shows up as a
            // failure instead of a hang.
            for (const SceneItem* a = &items[i]; a && steps <= items.size(); a = a->parentItem)
                ++steps;
            EXPECT_LE(steps, items.size()) << i;
        }
        // Child lists hold exactly the linked items.
        size_t linked = 0, listed = 0;
        for (const SceneItem& item : items) {
            linked += item.parentItem != nullptr;
            // The same bound applied to each child list.
            for (const SceneItem* ch = item.firstChildItem; ch && listed <= items.size();
                 ch = ch->nextSiblingItem)
                ++listed;
        }
        // The number of listed children equals the number of kept parent links.
        EXPECT_EQ(listed, linked);
        // Building nodes follows no link, so it ends too.
        Ref<Group> anchor = new Group();
        EXPECT_TRUE(loader.createLights(anchor.get()));
        for (const SceneItem& item : items) {
            Ref<Group> node = new Group();
            loader.applyItem(node.get(), item, true);
        }
    }
    // At least one dropped link logged this message.
    EXPECT_NE(logText().find("would close a parent cycle"), std::string::npos);
}

TEST_F(LightwaveSceneLogTest, AnObjectRangeWithAParentCycleBuildsATree)
{
    LightwaveSceneLoader loader(100.0f);
    ASSERT_TRUE(read(loader, rangeScene({
                                 {30, "ParentItem 1000001F\n"}, // 30 -> 31
                                 {31, "ParentItem 1000001E\n"}, // 31 -> 30: closes the cycle
                                 {32, "ParentItem 10000020\n"}, // itself
                                 {33, "ParentItem 10000063\n"}, // no such item
                             })));
    Ref<Group> root = new Group();
    ASSERT_TRUE(loader.createObjectRange(root.get(), threeParts()));
    std::set<Node*> seen;
    // All 17 items of the range are still built, each reached once.
    EXPECT_EQ(countTree(root.get(), seen), 17);
    EXPECT_EQ(children(root.get()).size(), 16u) << "all but item 30, which stays under 31";
    Scene graph(root.get());
    graph.update(1.0f); // walks the whole tree: must end
}

TEST_F(LightwaveSceneLogTest, AShortObjectRangeOrAMissingPartBuildsNothing)
{
    // Ids are written in decimal here, since these texts only need the item count.
    const auto nulls = [](int count) {
        std::string body;
        for (int n = 0; n < count; ++n)
            body += "AddNullObject " + std::to_string(10000000 + n) + " N\n";
        return body;
    };
    // The first case has 35 items, one short of the 36 the range needs. In the second, item 23
    // draws layer 3 but only two parts are given.
    const struct {
        const char* name;
        std::string text;
        size_t partCount;
        const char* logged;
    } cases[] = {
        {"35 items", scene(nulls(35)), 3, "the scene has 35 items"},
        {"layer 3 with two parts", rangeScene({}), 2, "draws layer 3, the model has 2 parts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LightwaveSceneLoader loader(100.0f);
        ASSERT_TRUE(read(loader, c.text));
        std::vector<DrawRange> parts = threeParts();
        parts.resize(c.partCount);
        Ref<Group> root = new Group();
        // In both cases nothing is built under root, and the reason is logged.
        EXPECT_FALSE(loader.createObjectRange(root.get(), parts));
        EXPECT_EQ(root->firstChild.get(), nullptr);
        EXPECT_NE(logText().find(c.logged), std::string::npos);
    }
}

TEST(LightwaveSceneLoaderTest, LongLinesAreCutNotSplit)
{
    LightwaveSceneLoader loader(100.0f);
    ASSERT_TRUE(read(loader, lwsc::longLineScene()));
    const std::vector<SceneItem>& items = loader.getItems();
    // Two items are read despite the long lines. "AddNullObject 10000001 " takes 23 of the 255
    // characters, leaving 232 'L's for the second item's name.
    ASSERT_EQ(items.size(), 2u);
    // The tail of the long line held a "}" and a key: as a line of its own it would have ended
    // the envelope early.
    const Envelope& e = *items[0].channels[0];
    ASSERT_EQ(e.getKeyCount(), 2);
    EXPECT_FLOAT_EQ(e.getFirstKey()->value, 1);
    EXPECT_FLOAT_EQ(e.getLastKey()->value, 2);
    // A name on a long line keeps what fits in the line's 255 characters.
    EXPECT_EQ(items[1].name, std::string(255 - std::string("AddNullObject 10000001 ").size(), 'L'));
}

TEST(LightwaveSceneLoaderTest, MissingChannelsStandInAtTheirRestValues)
{
    LightwaveSceneLoader loader(100.0f);
    // Each item animates one channel with two keys: Moves its x position, Grows its y scale, and
    // Turns its bank.
    ASSERT_TRUE(read(loader, scene("AddNullObject 10000000 Moves\nChannel 0\n" +
                                   envelope(key("0", "0", 3) + key("6", "0.6", 3), 2) +
                                   "AddNullObject 10000001 Grows\nChannel 7\n" +
                                   envelope(key("1", "0", 3) + key("3", "0.6", 3), 2) +
                                   "AddNullObject 10000002 Turns\nChannel 5\n" +
                                   envelope(key("0", "0", 3) + key("1", "0.6", 3), 2) +
                                   "AddLight 20000000\nLightType 1\nAddCamera 30000000\n")));
    const std::vector<SceneItem>& items = loader.getItems();
    Ref<Group> moves = new Group(), grows = new Group(), turns = new Group();
    loader.applyItem(moves.get(), items[0], true);
    loader.applyItem(grows.get(), items[1], true);
    loader.applyItem(turns.get(), items[2], true);
    // Channel 0 goes from 0 to 6 over 0.6 s, which is 1 unit, so at 0.5 x reads 3. y and z have no
    // channel and stay 0.
    moves->update(0.5f);
    expectVec3(moves->transform.position, 3, 0, 0, "position");
    // The y scale runs from 1 to 3 and reads 2 at 0.5. The missing x and z scale channels stand at
    // 1.
    grows->update(0.5f);
    expectVec3(grows->transform.scale, 1, 2, 1, "scale");
    // The bank reaches 1 at 1.0 and is stored negated, while heading and pitch stay 0.
    turns->update(1.0f);
    expectVec3(turns->transform.rotation, 0, 0, -1, "rotation");

    Ref<Group> anchor = new Group();
    std::vector<Ref<Camera>> cameras;
    ASSERT_TRUE(loader.createLights(anchor.get()));
    ASSERT_TRUE(loader.createCameras(anchor.get(), cameras, 34, 0.1f, 512));
    ASSERT_EQ(cameras.size(), 1u);
    // A camera without channels sits at the origin, with its zero heading turned round to pi.
    cameras[0]->update(3);
    expectVec3(cameras[0]->transform.position, 0, 0, 0, "camera without channels");
    expectVec3(cameras[0]->transform.rotation, pi, 0, 0, "camera without channels");
    const std::vector<Node*> chain = chainAfter(anchor.get());
    ASSERT_EQ(chain.size(), 2u);
    // The LightType 1 light without motion becomes a point light with no transform flags.
    EXPECT_EQ(chain[0]->kind, KindLight | PointLightKind);
    EXPECT_EQ(chain[0]->transform.flags, 0u);
}
