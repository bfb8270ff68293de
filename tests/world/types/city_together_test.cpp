// The city's types together on real physics, stepped by the main loop's
// simulation step on a ground at the root of its world tree that carries a
// floor: an animal standing, walking and changing stance under a
// controller, and the obstacle notices of the collision pass reaching the
// traffic manager for bound roads only.
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "platform/Vector3.h"
#include "platform/sys_text.h"
#include "resources/GameInstanceResource.h"
#include "tests/physics/physics_scene_builder.h"
#include "tests/world/types/CityTest.h"
#include "tests/world/types/StandInController.h"
#include "world/types/AnimalType.h"
#include "world/types/ObjectType.h"
#include "world/types/RoadType.h"
#include "world/types/world_type_info.h"
#include "world/world_clock.h"

#include <cmath>
#include <string>

namespace {

// The scripted world clock: one frame of 1/50 s per reading.
float clock_now = 0.0f;
float scripted_clock() {
    float now = clock_now;
    clock_now += 0.02f;
    return now;
}

// A falling box that is an obstacle for traffic: getInfo 62 answers 1, 2 and
// 3 its body's position and velocity.
class ObstacleType : public ObjectType {
public:
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override {
        auto* object = static_cast<ObjectInstance*>(record);
        PhysicsInstanceData* data = PhysicsRef::acquireBody(object->physics);
        RigidBody* body = data != nullptr ? data->body.get<RigidBody>() : nullptr;
        switch (code) {
        case 62:
            return 1;
        case 2:
        case 3:
            return body != nullptr
                       ? world_info_write_vector(
                             code == 2 ? body->state().position : body->state().velocity, argument)
                       : 0;
        default:
            return ObjectType::getInfo(record, code, argument);
        }
    }
};

GameType* make_obstacle_type(const char* parameters, Resource* gameType) {
    auto* type = new ObstacleType;
    type->create(parameters, gameType);
    return type;
}

class CityTogether : public CityTest {
public:
    void SetUp() override {
        CityTest::SetUp();
        clock_now = 0.0f;
        world_set_clock(scripted_clock);
        world_game.timeBase = 0.0f;
        phys_world->time = 0.0f;
        settings(9.81f, 1.0f);
    }
    void TearDown() override {
        world_set_clock(nullptr);
        scene_forget_active_collisions();
        CityTest::TearDown();
    }
    // The ground with its floor, 100 m square at height 0.
    void floorGround(bool traffic) {
        cityGround(traffic);
        scene_set_triangles(static_cast<GameInstanceResource*>(ground),
                            {{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}},
                            {{{0, 3, 2}}, {{0, 2, 1}}});
    }
    void steps(int frames) {
        for (int i = 0; i < frames; ++i) {
            world_game.simulationStep();
        }
    }
    // An animal at params under the ground, on the control and drive lists,
    // steered by a controller answering axes.
    AnimalInstance* animalOn(const std::string& params, const std::map<int, int32_t>& axes) {
        Resource* animal = cityObject(CITY_ANIMAL, params, ground);
        auto* controls = new StandInController;
        controls->axes = axes;
        Resource* controller = object(typeWith(controls));
        char text[64];
        sys_snprintf(text, 64, "activate 0x%x", controller->id);
        sendText(animal, text);
        ResourceRef self;
        self.bind(animal);
        world_game.registerCallback(self, WORLD_PASS_CONTROL);
        world_game.registerCallback(self, WORLD_PASS_DRIVE);
        return recordOf<AnimalInstance>(animal);
    }
    static float tiltOf(RigidBody* body) {
        Vector3 up;
        body->rotation().getColumn(1, up);
        return std::acos(std::fmin(1.0f, up.y));
    }
};

// Standing on its one wheel the animal is an inverted pendulum: the upright
// torque turns it back from a tilt in every stance, and it stays standing
// without rocking up again (the stance's ride height holds it above the
// floor).
TEST_F(CityTogether, ATiltedAnimalTurnsBackUprightAndStaysStandingInEveryStance) {
    struct Row {
        int stance;
        int32_t axis;    // controller axis 5
        float low, high; // bounds of the body's height after 3 s
    };
    const Row rows[] = {{0, -127, 0.4f, 0.6f}, {1, 0, 0.8f, 1.0f}, {2, 127, 1.0f, 1.5f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stance);
        floorGround(false);
        AnimalInstance* animal = animalOn("0,1.2,0,0,0,0.3,0", {{5, row.axis}});
        RigidBody* body = bodyOf(animal->physics);
        ASSERT_NE(body, nullptr);
        EXPECT_NEAR(tiltOf(body), 0.3f, 1e-4f);
        steps(150); // 3 s
        EXPECT_EQ(animal->control.stance, row.stance);
        EXPECT_LT(tiltOf(body), 0.1f);
        // Some seconds more: no rocking builds up, and the wheel neither
        // lets it down nor throws it up.
        float worst = 0.0f;
        float low = body->state().position.y;
        float high = low;
        for (int i = 0; i < 200; ++i) {
            steps(1);
            worst = std::fmax(worst, tiltOf(body));
            low = std::fmin(low, body->state().position.y);
            high = std::fmax(high, body->state().position.y);
        }
        EXPECT_LT(worst, 0.1f);
        EXPECT_GT(low, row.low);
        EXPECT_LT(high, row.high);
        ground->unload(1);
    }
}

TEST_F(CityTogether, AFullForwardAxisWalksAlongTheBodysZ) {
    floorGround(false);
    // Turned a quarter about y: the body's +z is the world's +x.
    AnimalInstance* animal = animalOn("0,1.2,0,1.5707963,0,0,0", {{6, -127}});
    RigidBody* body = bodyOf(animal->physics);
    ASSERT_NE(body, nullptr);
    steps(100);
    EXPECT_GT(body->state().position.x, 1.0f);
    EXPECT_LT(std::fabs(body->state().position.z), 0.5f * body->state().position.x);
}

TEST_F(CityTogether, StanceTwoHoldsTheBodyHigherThanStanceOne) {
    floorGround(false);
    AnimalInstance* low = animalOn("-5,1.2,0,0,0,0,0", {{5, 0}});
    AnimalInstance* high = animalOn("5,1.2,0,0,0,0,0", {{5, 127}});
    steps(150);
    EXPECT_EQ(low->control.stance, 1);
    EXPECT_EQ(high->control.stance, 2);
    EXPECT_GT(bodyOf(high->physics)->state().position.y,
              bodyOf(low->physics)->state().position.y + 0.1f);
}

TEST_F(CityTogether, AnObstacleOverABoundRoadIsNotedThereOnly) {
    floorGround(true);
    Resource* bound = cityObject(CITY_ROAD, "1;7,0", ground);
    Resource* unbound = cityObject(CITY_ROAD, "1;8,0", ground);
    static_cast<GameInstanceResource*>(bound)->bound = scene_box({0, 0, 0}, {10, 5, 10});
    static_cast<GameInstanceResource*>(unbound)->bound = scene_box({0, 0, 0}, {10, 5, 10});
    auto* type = madeType<ObstacleType>(make_obstacle_type,
                                        textArguments("body 0 0 0 0 0 0 10 box 0.5 0.5 0.5\n"
                                                      "init 0\n"));
    Resource* obstacle = spawn(holderOf(type), "0,3,0,0,0,0", ground);
    traffic_log.calls.clear();
    steps(10);
    ASSERT_FALSE(traffic_log.notedElements.empty());
    for (size_t i = 0; i < traffic_log.notedElements.size(); ++i) {
        EXPECT_EQ(traffic_log.notedElements[i], recordOf<RoadInstance>(bound)->element.target());
        EXPECT_EQ(traffic_log.notedObstacles[i], obstacle->id);
        EXPECT_EQ(traffic_log.radii[i], 2.0f);
    }
    // Each pass clears the obstacle once before its notes.
    int clears = 0;
    int notes = 0;
    for (const std::string& call : traffic_log.calls) {
        clears += call.rfind("clearObstacle", 0) == 0 ? 1 : 0;
        notes += call == "noteObstacleContact" ? 1 : 0;
    }
    EXPECT_GE(clears, notes);

    // Without a manager nobody is asked.
    ground->unload(1);
    traffic_log.calls.clear();
    floorGround(false);
    Resource* lone = spawn(holderOf(type), "0,3,0,0,0,0", ground);
    (void)lone;
    steps(5);
    EXPECT_TRUE(traffic_log.calls.empty());
}

} // namespace
