// Scene files written through Choreography and read back by the engine's scene loader: items,
// kinds, names, parents, keys at beats (stored seconds × 100/60), light settings in the loader's
// units, gzip ".lwz" and plain text alike; and the names, shapes and parents the writer must
// refuse because the reader would not read them back as written.
#include "Choreography.h"
#include "scene/lwsc/LightwaveSceneLoader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tools;

namespace {

constexpr float degree = 0.017453292f;

// A small scene in the demo's manner: a crane camera, a lantern on a cart that moves and
// dissolves, a spot light that fades, a building placement.
Choreography testScene()
{
    Choreography s(0, 100);
    Choreography::Item camera = s.camera("Crane");
    camera.at(0).position(30, 20, 60).rotation(0, 0.4f, 0);
    camera.at(32).ease(Ease::Linear).position(30, 4, 110).rotation(0.5f, 0.1f, 0);
    camera.at(64).ease(Ease::Step).position(10, 2, 141);
    Choreography::Item cart = s.null("Cart");
    cart.at(8).position(25, 0, 130).at(40).position(35, 0, 150).after(Envelope::BehaviorRepeat);
    cart.at(70).dissolve(0).at(72).dissolve(1);
    LightSetup lantern;
    lantern.color[0] = 1.0f, lantern.color[1] = 0.6f, lantern.color[2] = 0.25f;
    lantern.intensity = 2.5f;
    lantern.range = 14;
    s.light("Lantern", lantern).parent(cart).at(0).position(0, 2.2f, 0);
    LightSetup spot;
    spot.type = 2;
    spot.coneDegrees = 35;
    spot.edgeDegrees = 8;
    Choreography::Item beam = s.light("Beam", spot);
    beam.at(0).position(30, 12, 141).rotation(0, 1.5f, 0).intensity(0).at(16).intensity(3);
    s.object("Objects/Building1.lwo").at(0).position(40, 0, 150).rotation(1.5707964f, 0, 0);
    return s;
}

float keyTime(const Envelope& e, int index)
{
    const EnvelopeKey* k = e.getFirstKey();
    while (index-- > 0)
        k = k->next;
    return k->time;
}

} // namespace

TEST(SceneWriterTest, AChoreographyReadsBackToTheSameItemsKeysAndLights)
{
    ScopedWorkDir work;
    const Choreography written = testScene();
    for (const char* path : {"test.lwz", "test.lws"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(written.save(path));
        LightwaveSceneLoader loader(sceneTimeScale);
        ASSERT_TRUE(loader.open(path));
        const std::vector<SceneItem>& items = loader.getItems();
        ASSERT_EQ(items.size(), 5u);

        const struct {
            const char* name;
            int32_t kind;
            int32_t channels;
        } expected[] = {
            {"Camera", ItemCamera, 6}, // the loader names every camera "Camera"
            {"Cart", ItemNullObject, 9}, {"Lantern", ItemLight, 9},
            {"Beam", ItemLight, 9},      {"Building1.lwo", ItemObjectLayer, 9},
        };
        for (size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(expected[i].name);
            EXPECT_EQ(items[i].name, expected[i].name);
            EXPECT_EQ(items[i].itemKind, expected[i].kind);
            EXPECT_EQ(items[i].channelCount, expected[i].channels);
            for (int c = 0; c < expected[i].channels; ++c)
                ASSERT_TRUE(items[i].channels[c]) << "channel " << c;
        }

        // Keys land exactly on their beats: seconds in the file, b × 0.6 × 100/60 = b once read.
        const SceneItem& camera = items[0];
        ASSERT_EQ(camera.channels[1]->getKeyCount(), 3);
        EXPECT_EQ(keyTime(*camera.channels[1], 1), 32.0f);
        EXPECT_EQ(keyTime(*camera.channels[1], 2), 64.0f);
        EXPECT_EQ(camera.channels[1]->getLastKey()->shape, Envelope::ShapeStepped);
        EXPECT_EQ(camera.channels[1]->getFirstKey()->next->shape, Envelope::ShapeLinear);
        EXPECT_FLOAT_EQ(camera.channels[1]->evaluate(16.0f),
                        12.0f);                                     // halfway down the linear crane
        EXPECT_FLOAT_EQ(camera.channels[3]->evaluate(64.0f), 0.5f); // heading held from beat 32
        EXPECT_EQ(camera.animated[0], 1);

        // The cart: repeat after its last key, dissolve envelope, scale channels at rest.
        const SceneItem& cart = items[1];
        EXPECT_EQ(cart.channels[0]->postBehavior, Envelope::BehaviorRepeat);
        EXPECT_FLOAT_EQ(cart.channels[0]->evaluate(8.0f + 32.0f * 2), 25.0f);
        ASSERT_TRUE(cart.dissolve);
        EXPECT_FLOAT_EQ(cart.dissolve->evaluate(72.0f), 1.0f);
        EXPECT_FLOAT_EQ(cart.dissolve->evaluate(70.0f), 0.0f);
        EXPECT_FLOAT_EQ(cart.channels[7]->evaluate(50.0f), 1.0f);
        EXPECT_EQ(cart.animated[2], 0);

        // The lantern hangs on the cart; light units are the loader's.
        const SceneItem& lanternItem = items[2];
        ASSERT_EQ(lanternItem.parentItem, &items[1]);
        EXPECT_EQ(cart.firstChildItem, &items[2]);
        EXPECT_EQ(lanternItem.lightType, 1);
        EXPECT_FLOAT_EQ(lanternItem.lightColor[1], 0.6f);
        EXPECT_FLOAT_EQ(lanternItem.lightIntensity, 2.5f);
        EXPECT_FLOAT_EQ(lanternItem.lightRange, 14.0f);
        EXPECT_FALSE(lanternItem.intensityEnvelope);
        const SceneItem& beamItem = items[3];
        EXPECT_EQ(beamItem.lightType, 2);
        EXPECT_NEAR(beamItem.coneAngle, 35 * degree, 1e-6f);
        EXPECT_NEAR(beamItem.edgeAngle, 8 * degree, 1e-6f);
        ASSERT_TRUE(beamItem.intensityEnvelope);
        EXPECT_NEAR(beamItem.intensityEnvelope->evaluate(16.0f), 3.0f, 1e-5f);

        // The building placement: layer 1 and the file name the town's builder looks for.
        EXPECT_EQ(items[4].layer, 1);
        EXPECT_NE(items[4].source.find("Building1"), std::string::npos);
        EXPECT_NEAR(items[4].channels[3]->evaluate(0), 1.5707964f, 1e-7f);
    }
}

TEST(SceneWriterTest, WhatTheReaderWouldMisreadIsRefused)
{
    const struct {
        const char* name;
        void (*spoil)(Choreography&);
    } cases[] = {
        {"a name holding a keyword", [](Choreography& s) { s.null("LightTypeMarker"); }},
        {"a name with a blank", [](Choreography& s) { s.null("Town Hall"); }},
        {"a path holding a keyword", [](Choreography& s) { s.object("Objects/ShadowTypes.lwo"); }},
        {"a 2-D Bezier key",
         [](Choreography& s) {
             s.null("Bead").at(4).position(1, 2, 3).record().channels[0].keys[0].shape = 5;
         }},
        {"a parent that is not in the scene",
         [](Choreography& s) { s.null("Orphan").record().parent = 0x10000063; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Choreography s = testScene();
        std::string error;
        ASSERT_FALSE(s.scene.text(&error).empty());
        c.spoil(s);
        EXPECT_TRUE(s.scene.text(&error).empty());
        EXPECT_FALSE(error.empty());
    }
}

TEST(SceneWriterTest, ItemIdsCarryTheirTypeInTheTopDigit)
{
    Choreography s(0, 10);
    const struct {
        uint32_t id, expected;
    } cases[] = {
        {s.object("Objects/Building2.lwo").id(), 0x10000000},
        {s.null("Pivot").id(), 0x10000001},
        {s.light("Key", LightSetup()).id(), 0x20000000},
        {s.light("Fill", LightSetup()).id(), 0x20000001},
        {s.camera("Main").id(), 0x30000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.id, c.expected);
    EXPECT_NE(s.scene.text().find("AddCamera 30000000\n"), std::string::npos);
    EXPECT_NE(s.scene.text().find("LoadObjectLayer 1 10000000 Objects/Building2.lwo\n"),
              std::string::npos);
}
