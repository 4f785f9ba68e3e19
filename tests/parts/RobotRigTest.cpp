// A robot's item tree built into nodes without a context: nodes linked like the items, children
// in file order, object layers drawing their mesh range and listed as parts, "Emitter" nulls
// listed in walk order wherever they hang, a layer the mesh lacks kept as a plain node that
// still carries its children, joints turning what hangs below them, and a chain deeper than any
// robot cut with a line.
#include "parts/RobotRig.h"
#include "scene/lwsc/LightwaveSceneFixtures.h"
#include "scene/lwsc/LightwaveSceneLoader.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using lwsc::envelope;
using lwsc::key;
using lwsc::scene;
using lwsc::stillMotion;

namespace {

std::string hex(unsigned id)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%08X", id);
    return text;
}

std::string layer(int layer, unsigned id, unsigned parent, const std::string& motion)
{
    return "LoadObjectLayer " + std::to_string(layer) + " " + hex(id) + " Objects/zidova.lwo\n"
           + "ObjectMotion\n" + motion + (parent ? "ParentItem " + hex(parent) + "\n" : "")
           + "\n";
}

std::string null(const std::string& name, unsigned id, unsigned parent, const std::string& motion)
{
    return "AddNullObject " + hex(id) + " " + name + "\nObjectMotion\n" + motion
           + (parent ? "ParentItem " + hex(parent) + "\n" : "") + "\n";
}

// A hip whose heading turns a quarter turn over two seconds, keyed on channel 3.
std::string turningHip()
{
    std::string text = "NumChannels 9\n";
    for (int c = 0; c < 9; ++c) {
        text += "Channel " + std::to_string(c) + "\n";
        if (c == 3)
            text += envelope(key("0", "0") + key("1.5707964", "2"), 2);
        else
            text += envelope(key(c == 1 ? "1" : c >= 6 ? "1" : "0", "0"), 1);
    }
    return text;
}

Ref<Mesh> threeRanges()
{
    Ref<Mesh> mesh = new Mesh();
    for (int k = 0; k < 3; ++k) {
        DrawRange range;
        range.firstIndex = 10 * k;
        range.indexCount = 3;
        mesh->bins.push_back(range);
    }
    return mesh;
}

std::vector<Node*> children(const Node& node)
{
    std::vector<Node*> list;
    for (Node* child = node.firstChild.get(); child; child = child->nextSibling.get())
        list.push_back(child);
    return list;
}

} // namespace

TEST(RobotRigTest, BuildsTheItemTreeWithItsPartsAndEmitters)
{
    // 0 camera-like decoy, 1 body (layer 1), under it: 2 hip (null, turning), 4 emitter on the
    // back, 6 a layer the mesh lacks with 7 an emitter under it; under the hip: 3 foot (layer
    // 2) with 5 an emitter at its toe. A second root's emitter (8) is not the robot's.
    const std::string text = scene(
        null("Decoy", 0x10000000, 0, stillMotion("0", "0", "0"))
        + layer(1, 0x10000001, 0, stillMotion("10", "0", "0"))
        + null("Hip", 0x10000002, 0x10000001, turningHip())
        + layer(2, 0x10000003, 0x10000002, stillMotion("0", "-1", "2"))
        + null("BackEmitter", 0x10000004, 0x10000001, stillMotion("0", "1", "0"))
        + null("ToeEmitter", 0x10000005, 0x10000003, stillMotion("0", "0", "1"))
        + layer(9, 0x10000006, 0x10000001, stillMotion("0", "0", "0"))
        + null("Emitter7", 0x10000007, 0x10000006, stillMotion("0", "0", "0"))
        + null("StrayEmitter", 0x10000008, 0, stillMotion("0", "0", "0")));
    Ref<LightwaveSceneLoader> loader = new LightwaveSceneLoader(100.0f);
    ASSERT_TRUE(loader->openFromText(text.data(), text.size()));
    ASSERT_EQ(loader->getItems().size(), 9u);
    const Ref<Mesh> mesh = threeRanges();

    std::vector<std::string> problems;
    RobotRig rig = buildRobotRig(*loader, loader->getItems()[1], *mesh, &problems);
    ASSERT_TRUE(rig.root);
    ASSERT_EQ(rig.parts.size(), 2u) << "the body and the foot; layer 9 is not the mesh's";
    EXPECT_EQ(rig.parts[0].get(), rig.root.get());
    EXPECT_EQ(static_cast<SubModel*>(rig.parts[1].get())->range.firstIndex, 10) << "layer 2";
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("layer 9"), std::string::npos) << problems[0];

    const std::vector<Node*> underBody = children(*rig.root);
    ASSERT_EQ(underBody.size(), 3u) << "hip, back emitter, the unknown layer, in file order";
    Node* hip = underBody[0];
    ASSERT_EQ(children(*hip).size(), 1u);
    Node* foot = children(*hip)[0];
    EXPECT_EQ(foot, rig.parts[1].get());
    ASSERT_EQ(rig.emitters.size(), 3u);
    EXPECT_EQ(rig.emitters[0].get(), children(*foot)[0]) << "depth first: the toe's comes first";
    EXPECT_EQ(rig.emitters[1].get(), underBody[1]);
    EXPECT_EQ(rig.emitters[2].get(), children(*underBody[2])[0]) << "kept under the plain node";

    // The hip's turn carries the foot round it: a quarter turn of heading at 2 s (beat 2 / 0.6
    // seconds a beat: the loader keys in beats) takes the foot from +z of the hip to +x or -x.
    for (float beat : {0.0f, 200.0f / 60.0f}) {
        Scene::updateSubtree(rig.root.get(), beat);
        const float* toe = rig.emitters[0]->transform.worldPosition;
        SCOPED_TRACE(beat);
        EXPECT_NEAR(toe[1], 0.0f, 1e-4f) << "hip at 1, foot 1 below it";
        if (beat == 0.0f) {
            EXPECT_NEAR(toe[0], 10.0f, 1e-4f);
            EXPECT_NEAR(toe[2], 3.0f, 1e-4f);
        } else {
            EXPECT_NEAR(std::fabs(toe[0] - 10.0f), 3.0f, 1e-4f);
            EXPECT_NEAR(toe[2], 0.0f, 1e-4f);
        }
    }
}

TEST(RobotRigTest, AChainDeeperThanAnyRobotIsCutWithALine)
{
    const int depth = 200;
    std::string body;
    for (int i = 0; i < depth; ++i)
        body += null(i == depth - 1 ? "TipEmitter" : "Link", 0x10000000u + unsigned(i),
                     i ? 0x10000000u + unsigned(i - 1) : 0, "");
    const std::string text = scene(body);
    Ref<LightwaveSceneLoader> loader = new LightwaveSceneLoader(100.0f);
    ASSERT_TRUE(loader->openFromText(text.data(), text.size()));
    std::vector<std::string> problems;
    RobotRig rig = buildRobotRig(*loader, loader->getItems()[0], *threeRanges(), &problems);
    ASSERT_TRUE(rig.root);
    int built = 1;
    for (Node* n = rig.root.get(); n->firstChild; n = n->firstChild.get())
        ++built;
    EXPECT_EQ(built, robotRigMaxDepth + 1);
    EXPECT_TRUE(rig.emitters.empty()) << "the tip is below the cut";
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("left out"), std::string::npos);
}
