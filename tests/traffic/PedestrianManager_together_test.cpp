// The pedestrians of a city in a stepped world: a ground with traffic makes
// the manager, two walk objects of tool-written rooms joined by a doorway
// build their networks, a registered ped type shows the pedestrians, and
// the ground animates them every frame and feeds them the obstacles
// registered with it.
#include "traffic/PedestrianManager.h"

#include "tests/world/types/CityTest.h"

#include "platform/sys_text.h"
#include "traffic/traffic_services.h"
#include "world/types/PedType.h"
#include "world/types/world_type_info.h"
#include "world/world_clock.h"

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 0.02f;

float clock_now = 0.0f;
float scripted_clock() {
    float now = clock_now;
    clock_now += kFrame;
    return now;
}

// A car that is only a position moving at a velocity: getInfo 2 and 3
// answer them.
class DrivenCar : public GameType {
public:
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override {
        (void)record;
        if (code == 2) {
            return world_info_write_vector(position, argument);
        }
        if (code == 3) {
            return world_info_write_vector(velocity, argument);
        }
        return 0;
    }
    Vector3 position = {};
    Vector3 velocity = {};
};

class PedestriansTogether : public CityTest {
public:
    void SetUp() override {
        CityTest::SetUp();
        clock_now = 0.0f;
        world_set_clock(scripted_clock);
        world_game.timeBase = 0.0f;
        phys_world->time = 0.0f;
        settings(0.0f, 1.0f);
        traffic_install_services();
        PedestrianManager::setDensity(0.1f, 0.11f);
        std::srand(11);
    }
    void TearDown() override {
        world_set_clock(nullptr);
        traffic_remove_services();
        PedestrianManager::setDensity(0.01f, 0.011f);
        CityTest::TearDown();
    }

    // The ground, its manager with the ped type registered, and the two rooms.
    PedestrianManager* city() {
        cityGround(true);
        // On the animate list, as the world puts a ground with traffic.
        ResourceRef handle;
        handle.bind(ground);
        world_game.registerObject(handle);
        EXPECT_EQ(world_game.animateCount, 1);
        auto* manager = static_cast<PedestrianManager*>(static_cast<WorldPedestrianManager*>(
            sys_token_get(ask(ground, 61), TOKEN_PEDESTRIANS)));
        EXPECT_NE(manager, nullptr);
        EXPECT_EQ(manager, PedestrianManager::current());
        typeOfEntry(CITY_PED);
        pedType.bind(entry(packageId(CITY_PED)));
        manager->addType(pedType);
        std::ifstream in(std::string(VARNOK_TRAFFIC_WALKS) + "/rooms.txt");
        std::string line;
        while (std::getline(in, line)) {
            walks.push_back(cityObject(CITY_WALK, line, ground));
        }
        EXPECT_EQ(walks.size(), 2u);
        return manager;
    }
    void frame() {
        world_game.simulationStep();
        world_game.runAnimate(kFrame);
        world_game.flushQueues();
    }
    // The world position of every ped object's body.
    std::vector<Vector3> pedPositions() {
        std::vector<Vector3> out;
        for (Resource* walk : walks) {
            for (Resource* c = walk->firstChild(); c != nullptr; c = c->nextSibling()) {
                if (c->alias == nullptr || std::string(c->alias) != "ped") {
                    continue;
                }
                RigidBody* body = bodyOf(recordOf<PedInstance>(c)->physics);
                if (body != nullptr) {
                    out.push_back(body->state().position);
                }
            }
        }
        return out;
    }

    ResourceRef pedType;
    std::vector<Resource*> walks;
};

TEST_F(PedestriansTogether, PedestriansWalkBothRoomsAndGiveWayToACar) {
    PedestrianManager* manager = city();
    ASSERT_EQ(manager->pedestrianCount(), 20);
    ASSERT_EQ(pedPositions().size(), 20u);
    EXPECT_FLOAT_EQ(manager->walkArea(), 200.0f);

    // 60 s: through the doorway both ways, none lost, none outside.
    std::map<const Pedestrian*, int> where;
    int eastward = 0;
    int westward = 0;
    for (int i = 0; i < 3000; ++i) {
        frame();
        ASSERT_EQ(manager->pedestrianCount(), 20) << "frame " << i;
        for (WalkNetwork* n = manager->firstNetwork(); n != nullptr; n = n->next) {
            for (const Pedestrian* p = n->pedestrians; p != nullptr; p = p->next) {
                auto known = where.find(p);
                if (known != where.end() && known->second != n->key) {
                    eastward += n->key == 2 ? 1 : 0;
                    westward += n->key == 1 ? 1 : 0;
                }
                where[p] = n->key;
            }
        }
        if (i % 50 == 49) {
            std::vector<Vector3> positions = pedPositions();
            ASSERT_EQ(positions.size(), 20u);
            for (const Vector3& p : positions) {
                EXPECT_GT(p.x, -5.0f);
                EXPECT_LT(p.x, 15.0f);
                EXPECT_GT(p.z, -5.0f);
                EXPECT_LT(p.z, 5.0f);
            }
        }
    }
    EXPECT_GT(eastward, 0);
    EXPECT_GT(westward, 0);

    // A car driven along z = 0 through both rooms at 5 m/s, an obstacle of
    // the ground.
    auto* car = new DrivenCar;
    Resource* carObject = object(typeWith(car));
    car->position = {-40.0f, 0.5f, 0.0f};
    car->velocity = {5.0f, 0.0f, 0.0f};
    char command[64];
    sys_snprintf(command, 64, "obs_add %d", static_cast<int>(carObject->id));
    sendText(ground, command);
    // Each pedestrian's distance from the car's line when the car's centre
    // is 4 m (its reach) short of it, against its distance 6 s before.
    std::map<const Pedestrian*, float> before;
    std::map<const Pedestrian*, float> arrived;
    for (int i = 0; i < 700; ++i) {
        car->position.x += car->velocity.x * kFrame;
        frame();
        for (WalkNetwork* n = manager->firstNetwork(); n != nullptr; n = n->next) {
            for (const Pedestrian* p = n->pedestrians; p != nullptr; p = p->next) {
                float x = n->originX + p->x;
                float ahead = x - car->position.x;
                if (ahead > 34.0f) {
                    before[p] = std::fabs(p->z);
                } else if (ahead <= 4.0f && arrived.count(p) == 0) {
                    arrived[p] = std::fabs(p->z);
                }
            }
        }
    }
    EXPECT_EQ(manager->pedestrianCount(), 20);
    int inTheWay = 0;
    for (const auto& [p, distance] : before) {
        if (distance < 1.5f && arrived.count(p) != 0) {
            ++inTheWay;
            EXPECT_GT(arrived[p], 2.0f) << "from " << distance;
        }
    }
    EXPECT_GT(inTheWay, 0);
}

} // namespace
