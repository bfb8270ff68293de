// The overlay's statistics lines, formatted from set inputs, and what
// showing them resets.
#include "physics/PhysicsWorld.h"
#include "render/rnd_statistics.h"
#include "resources/RenderInstanceResource.h"
#include "tests/world/types/PlayerTest.h"
#include "world/FrameStatistics.h"
#include "world/TrafficStatistics.h"
#include "world/types/player_overlay.h"

#include <string>

namespace {

class PlayerOverlay : public PlayerTest {
public:
    void SetUp() override {
        PlayerTest::SetUp();
        me = makePlayer("0 0 1");
        theCar = car(&carType);
        command(me, "control", theCar);
        player_acceleration = PlayerAcceleration();
        PhysicsWorld::stepCounter = 0;
    }
    void TearDown() override {
        world_frame_statistics = FrameStatistics();
        rnd_statistics.reset();
        world_traffic_statistics = TrafficStatistics();
        PlayerTest::TearDown();
    }
    // The line of selector; "<keep>" or "<none>" when it gives no text.
    std::string line(int selector) {
        char text[PLAYER_LINE_SIZE] = "unchanged";
        int result = player_format_statistic(player(me), selector, text, PLAYER_LINE_SIZE);
        if (result == PLAYER_LINE_KEEP) {
            return "<keep>";
        }
        return result == PLAYER_LINE_NONE ? "<none>" : text;
    }

    Resource* me = nullptr;
    Resource* theCar = nullptr;
    StandInType* carType = nullptr;
};

TEST_F(PlayerOverlay, SelectorsFormatTheirStatistics) {
    carType->hasVelocity = true;
    carType->velocity = {3.0f, 4.0f, 0.0f};
    carType->hasPosition = true;
    carType->position = {1.0f, 2.0f, 3.0f};
    phys_world->time = 12.3456f;
    PhysicsWorld& physics = *phys_world;
    physics.stepLength = 0.02f;
    physics.loadAverage = 0.5f;
    physics.stepTimeAverage = 0.01f;
    physics.broadPhaseAverage = 0.002f;
    physics.treeAverage = 0.001f;
    physics.driveAverage = 0.004f;
    physics.forcesAverage = 0.0005f;
    physics.jointsAverage = 0.003f;
    PhysicsWorld::passAverage = 2.5f;
    PhysicsWorld::stepCounter = 3;
    rnd_statistics.textures = 4;
    rnd_statistics.textureBytes = 4096;
    rnd_statistics.driver[1] = 7;
    world_traffic_statistics.traffic[1] = 9;
    world_traffic_statistics.walkerValue = 1.25f;
    world_traffic_statistics.walkerCount = 6;
    world_game.controlCount = 1;
    world_game.timerCount = 6;
    struct Row {
        int selector;
        const char* text;
    };
    static const Row rows[] = {
        {2, "pos 1.00 2.00 3.00"},
        {3, "18 km/h 11 mph 5.0 m/s"},
        // The width counts the integer part only.
        {5, "Phys.  50.0 ( 50.0 : ( 10.0   5.0)  20.0   2.5  15.0)   2.50 3"},
        {6, "time 12.345"},
        {7, "tex 4, 4096"},
        {11, "Traffic: 0, 9"},
        {17, ""},
        {18, "Lists: 1, 0, 0, 0, 0, 6"},
        {20, "Mem: 0K/0K, 0/0, 0K, 0"},
        {22, "Walker: 1.2, 6"},
        {32, "Render 0, 7, 0"},
        {24, "<none>"},
        {31, "<none>"},
        {33, "<none>"},
        {0, "<none>"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(line(row.selector), row.text) << row.selector;
    }
    world_game.controlCount = 0;
    world_game.timerCount = 0;
    // The position line also moves the view point.
    EXPECT_EQ(player(me)->viewPoint.z, 3.0f);
}

TEST_F(PlayerOverlay, PositionAndSpeedShowNothingWithoutAnswers) {
    EXPECT_EQ(line(2), "pos 0.00 0.00 0.00"); // the bound's centre
    EXPECT_EQ(line(3), "<keep>");
    command(me, "lost", theCar);
    EXPECT_EQ(line(2), "<keep>");
}

TEST_F(PlayerOverlay, ShownCountersGoBackToZero) {
    for (int i = 0; i < 4; ++i) {
        rnd_statistics.occlusion[i] = static_cast<uint32_t>(i + 1);
    }
    world_traffic_statistics.bots[0] = 5;
    for (int i = 0; i < 10; ++i) {
        phys_world->statistics[i] = 20 * (i + 1);
    }
    PhysicsWorld::stepCounter = 2;
    EXPECT_EQ(line(15), "OC: 1, 2, 3, 4");
    EXPECT_EQ(line(15), "OC: 0, 0, 0, 0");
    EXPECT_EQ(line(16), "BOT: 5, 0, 0");
    EXPECT_EQ(world_traffic_statistics.bots[0], 0);
    EXPECT_EQ(line(21), "Coll. = 10 20,30 40,50,60 70,80 90,100");
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(phys_world->statistics[i], 0) << i;
    }
    EXPECT_EQ(line(21), "Coll. = 0 0,0 0,0,0 0,0 0,0");
}

// The first frame divides by the whole physics time so far, later ones by
// the time since; a frame in which no physics time passed keeps the line
// and its sample (rather than dividing by zero).
TEST_F(PlayerOverlay, AccelerationIsTheVelocityChangeOverThePhysicsTimeSince) {
    carType->hasVelocity = true;
    carType->velocity = {2.0f, 0.0f, 0.0f};
    phys_world->time = 4.0f;
    EXPECT_EQ(line(4), "0.50 m/s2");
    carType->velocity = {2.0f, 3.0f, 0.0f};
    phys_world->time = 4.5f;
    EXPECT_EQ(line(4), "6.00 m/s2");
    carType->velocity = {9.0f, 9.0f, 0.0f};
    EXPECT_EQ(line(4), "<keep>");
    phys_world->time = 5.0f;
    EXPECT_EQ(line(4), "18.43 m/s2"); // |(7, 6, 0)| / 0.5, from the kept sample
}

TEST_F(PlayerOverlay, DrawingResetsTheStepCountAndWithoutADisplayNoTextIsKept) {
    vm_set_int_field(configObject, "player_display", 0);
    PlayerInstance* p = player(me);
    p->displaySelectors = 0x0201;
    PhysicsWorld::stepCounter = 4;
    playerType->control(p, 0.02f); // no display object: nothing drawn
    EXPECT_EQ(PhysicsWorld::stepCounter, 4);
    for (const ResourceRef& text : p->texts) {
        EXPECT_EQ(text.id(), 0u);
    }
    command(me, "osd", standIn());
    playerType->control(p, 0.02f);
    EXPECT_EQ(PhysicsWorld::stepCounter, 0);
}

// The texts below a record, first to last.
std::vector<RenderInstanceResource*> texts_under(Resource* parent) {
    std::vector<RenderInstanceResource*> texts;
    for (Resource* child = parent->firstChild(); child != nullptr; child = child->nextSibling()) {
        texts.push_back(static_cast<RenderInstanceResource*>(child));
    }
    return texts;
}

// "player_display" 0x00000201 with a display object and a car at (1, 2, 3):
// the FPS line and the position line, in green at the left edge, and
// nothing below; once the display object is gone the texts go too.
TEST_F(PlayerOverlay, TheSelectedLinesAreTextsUnderTheDisplayObject) {
    PlayerInstance* p = player(me);
    p->displaySelectors = 0x00000201;
    p->font.bind(objectType());
    carType->hasPosition = true;
    carType->position = {1.0f, 2.0f, 3.0f};
    Resource* display = standIn();
    command(me, "osd", display);
    // Times whose inverses floats hold exactly ("%.1f" truncates).
    world_frame_statistics.frame.average = 0.015625f;
    world_frame_statistics.render.average = 0.0078125f;
    world_frame_statistics.frame.maximum = 0.03125f;
    world_frame_statistics.render.maximum = 0.0625f;
    playerType->control(p, 0.02f);

    std::vector<RenderInstanceResource*> texts = texts_under(display);
    ASSERT_EQ(texts.size(), 2u);
    struct Row {
        float y;
        const char* text;
    };
    const Row rows[] = {{-0.9f, "64.0(128.0) FPS min: 32.0(16.0)"}, {-0.8f, "pos 1.00 2.00 3.00"}};
    for (int line = 0; line < 2; ++line) {
        SCOPED_TRACE(line);
        RenderInstanceResource* text = texts[line];
        EXPECT_EQ(p->texts[line + 1].target(), text);
        EXPECT_STREQ(text->alias, "r_text2");
        EXPECT_EQ(text->data.textSize, PLAYER_LINE_SIZE);
        EXPECT_EQ(text->data.textColour, 0xFF00FF00u);
        EXPECT_STREQ(text->data.text, rows[line].text);
        RenderBone* bone = text->data.findBoneByName("bone00");
        ASSERT_NE(bone, nullptr);
        EXPECT_NEAR(bone->local.m[3][0], -9.0f, 1e-5f); // render units
        EXPECT_NEAR(bone->local.m[3][1], rows[line].y * 10.0f, 1e-5f);
        EXPECT_EQ(bone->local.m[3][2], 0.0f);
    }
    EXPECT_EQ(p->texts[3].id(), 0u);

    // The car moves: the line follows, in the same text.
    carType->position = {4.0f, 5.0f, 6.0f};
    playerType->control(p, 0.02f);
    EXPECT_EQ(texts_under(display).size(), 2u);
    EXPECT_STREQ(texts[1]->data.text, "pos 4.00 5.00 6.00");

    command(me, "osd 0");
    playerType->control(p, 0.02f);
    world_game.flushQueues();
    EXPECT_TRUE(texts_under(display).empty());
    for (ResourceRef& text : p->texts) {
        EXPECT_EQ(text.getResource(), nullptr);
    }
}

// A selector with no statistic (24, 33) takes its line's text away.
TEST_F(PlayerOverlay, ALineWithoutAStatisticLosesItsText) {
    PlayerInstance* p = player(me);
    p->displaySelectors = 0x0606;
    p->font.bind(objectType());
    command(me, "osd", standIn());
    playerType->control(p, 0.02f);
    ASSERT_NE(p->texts[1].getResource(), nullptr);
    ASSERT_NE(p->texts[2].getResource(), nullptr);
    p->displaySelectors = 0x2118; // 24 on line 1, 33 on line 2
    playerType->control(p, 0.02f);
    world_game.flushQueues();
    EXPECT_EQ(p->texts[1].getResource(), nullptr);
    EXPECT_EQ(p->texts[2].getResource(), nullptr);
}

TEST_F(PlayerOverlay, WithoutADisplayObjectNoTextExists) {
    PlayerInstance* p = player(me);
    p->displaySelectors = 0x01010101;
    p->font.bind(objectType());
    playerType->control(p, 0.02f);
    for (const ResourceRef& text : p->texts) {
        EXPECT_EQ(text.id(), 0u);
    }
}

} // namespace
