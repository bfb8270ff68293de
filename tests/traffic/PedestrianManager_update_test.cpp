// The frame step: neighbours, obstacles, walls, doorways, hits and the ped
// objects' re-creation.
#include "traffic/PedestrianManager.h"

#include "tests/traffic/ped_standin.h"

#include "world/TrafficStatistics.h"

#include <cmath>

namespace {

class PedestrianSteps : public PedestrianWorld {
public:
    // n pedestrians in a room of 40 m round the origin (walls out of reach),
    // at rest with no wish.
    std::vector<Pedestrian*> crowd(int n, int key = 1, float x = 0.0f,
                                   std::vector<int32_t> neighbours = {}) {
        float total = manager->walkArea() + 1600.0f;
        PedestrianManager::setDensity((float(manager->pedestrianCount() + n) + 0.5f) / total, 1.0f);
        if (neighbours.empty()) {
            neighbours = {key};
        }
        WalkNetwork* network = room(key, x, 0, 40, {-1, -1, -1, -1}, neighbours);
        std::vector<Pedestrian*> all = walkers(network);
        EXPECT_EQ(int(all.size()), n);
        return all;
    }
    static void place(Pedestrian* p, float x, float z) {
        p->x = x;
        p->z = z;
        p->previousX = x;
        p->previousZ = z;
    }
    float step(float dt = 0.02f) {
        now += dt;
        manager->update(now);
        return now;
    }
    float now = 0.0f;
};

TEST_F(PedestrianSteps, PedestriansAndWallsAreRankedAndTheStrongestFourKept) {
    std::vector<Pedestrian*> all = crowd(6);
    // Squared gaps from all[0]: 1, 4, 0.25, 9 and 16 (gap = distance - 1).
    place(all[0], 0, 0);
    place(all[1], 2, 0);
    place(all[2], 0, 3);
    place(all[3], -1.5f, 0);
    place(all[4], 0, -4);
    place(all[5], 0, 5);
    step();
    ASSERT_EQ(all[0]->neighbourCount, 4);
    std::vector<const WalkElement*> kept;
    for (int i = 0; i < 4; ++i) {
        kept.push_back(all[0]->neighbours[i].other);
        EXPECT_NE(all[0]->neighbours[i].other, all[0]); // never itself
    }
    // The far walls rank 0 and the farthest pedestrian falls out.
    for (Pedestrian* p : {all[1], all[2], all[3], all[4]}) {
        EXPECT_NE(std::find(kept.begin(), kept.end(), p), kept.end());
    }
    for (const PedestrianNeighbour& entry : all[0]->neighbours) {
        if (entry.other == all[1]) {
            EXPECT_FLOAT_EQ(entry.gap2, 1.0f);
            EXPECT_FLOAT_EQ(entry.strength, 1.0f);
            EXPECT_FLOAT_EQ(entry.vector.x, 1.0f);
        }
    }
}

TEST_F(PedestrianSteps, OverlappingPedestriansPushApart) {
    std::vector<Pedestrian*> all = crowd(3);
    place(all[0], 0, 0);
    place(all[1], 0.3f, 0.4f); // 0.5 m off: inside each other's radius
    place(all[2], 0.3f, 0.4f); // on the same spot as all[1]
    step();
    for (int i = 0; i < all[0]->neighbourCount; ++i) {
        const PedestrianNeighbour& entry = all[0]->neighbours[i];
        if (entry.other == all[1]) {
            EXPECT_EQ(entry.gap2, 0.0f);
            EXPECT_FLOAT_EQ(entry.vector.x, 0.6f); // the unit vector towards it
            EXPECT_FLOAT_EQ(entry.vector.z, 0.8f);
            EXPECT_FLOAT_EQ(entry.strength, 3.0f);
        }
    }
    for (int i = 0; i < 100; ++i) {
        step();
    }
    float dx = all[1]->x - all[0]->x;
    float dz = all[1]->z - all[0]->z;
    EXPECT_GT(std::sqrt(dx * dx + dz * dz), 1.0f);
    EXPECT_GT(walk_length(all[0]->velocity), 0.0f);
}

TEST_F(PedestrianSteps, AWallAtASquaredGapOfOneRanksTwoAndDoorwaysNothing) {
    PedestrianManager::setDensity(0.01f, 1.0f);
    // One pedestrian in a room whose east side is a doorway into a network
    // that is not loaded.
    WalkNetwork* n = room(1, 0, 0, 10, {-1, 9, -1, -1}, {1});
    std::vector<Pedestrian*> all = walkers(n);
    ASSERT_EQ(all.size(), 1u);
    place(all[0], 0, -4); // 1 m from the south wall, 5 m from the doorway
    step(0.001f);
    int walls = 0;
    for (int i = 0; i < all[0]->neighbourCount; ++i) {
        const PedestrianNeighbour& entry = all[0]->neighbours[i];
        EXPECT_EQ(entry.other->kind(), WALK_WALL);
        if (entry.gap2 == 1.0f) {
            EXPECT_FLOAT_EQ(entry.strength, 2.0f);
            ++walls;
        }
    }
    EXPECT_EQ(all[0]->neighbourCount, 3);
    EXPECT_EQ(walls, 1);
}

TEST_F(PedestrianSteps, OnlyNetworksOfTheNeighbourListAreOffered) {
    std::vector<Pedestrian*> mine = crowd(1, 1);
    std::vector<Pedestrian*> theirs = crowd(1, 2, 0.0f);
    // The two rooms overlap; each network lists only itself.
    place(mine[0], 0, 0);
    place(theirs[0], 2, 0);
    step();
    for (int i = 0; i < mine[0]->neighbourCount; ++i) {
        EXPECT_NE(mine[0]->neighbours[i].other, theirs[0]);
    }
    // Listed, the other network's pedestrians count, in its coordinates.
    manager = std::make_unique<PedestrianManager>(0.0f);
    now = 0.0f;
    Pedestrian* asking = crowd(1, 1, 0.0f, {1, 2}).at(0);
    Pedestrian* listed = crowd(1, 2, 100.0f).at(0);
    WalkNetwork* a = asking->network;
    WalkNetwork* b = listed->network;
    ASSERT_EQ(manager->pedestrianCount(), 2);
    place(a->pedestrians, 0, 0);
    place(b->pedestrians, -98, 0); // world x 2
    step();
    bool seen = false;
    for (int i = 0; i < a->pedestrians->neighbourCount; ++i) {
        if (a->pedestrians->neighbours[i].other == b->pedestrians) {
            seen = true;
            EXPECT_FLOAT_EQ(a->pedestrians->neighbours[i].gap2, 1.0f);
        }
    }
    EXPECT_TRUE(seen);
}

TEST_F(PedestrianSteps, AnObstacleComingAtAPedestrianMakesItStepAside) {
    struct Row {
        const char* what;
        float obstacleZ;
        float velocityZ;
        bool aside;   // a sideways velocity
        float alongZ; // sign of the velocity along z
    };
    const Row rows[] = {
        // 1 m clear of the obstacle (radius 3, centres 5 m apart), coming
        // at 2 m/s: the pedestrian stands in its way within 5 s.
        {"in its way", -5.0f, 2.0f, true, 1.0f},
        // Behind it (ahead <= 0) nothing pushes.
        {"behind it", 5.0f, 2.0f, false, 0.0f},
        // 1 m from its centre: inside the reach, pushed straight ahead.
        {"inside", -1.0f, 2.0f, false, 1.0f},
        // Standing still, 5 m off: no push.
        {"at rest", -5.0f, 0.0f, false, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        manager = std::make_unique<PedestrianManager>(0.0f);
        now = 0.0f;
        std::vector<Pedestrian*> all = crowd(1);
        place(all[0], 0, 0);
        manager->clearObstacles();
        manager->addObstacle({0, 7, row.obstacleZ}, {0, 0.5f, row.velocityZ}, 3.0f);
        ASSERT_EQ(manager->obstacleCount(), 1);
        step();
        WalkVector v = all[0]->velocity;
        EXPECT_EQ(std::fabs(v.x) > 0.1f, row.aside) << v.x;
        EXPECT_EQ(row.alongZ > 0.0f ? v.z > 0.1f : std::fabs(v.z) < 1e-6f, true) << v.z;
    }
    // The obstacle's direction is its horizontal velocity, normalised.
    manager->clearObstacles();
    manager->addObstacle({1, 2, 3}, {3, 12, 4}, 3.0f);
    manager->addObstacle({1, 2, 3}, {0, -5, 0}, 3.0f);
    ASSERT_EQ(manager->obstacleCount(), 2);
    EXPECT_FLOAT_EQ(manager->obstacle(0).directionX, 0.6f);
    EXPECT_FLOAT_EQ(manager->obstacle(0).directionZ, 0.8f);
    EXPECT_FLOAT_EQ(manager->obstacle(0).speed, 13.0f);
    EXPECT_EQ(manager->obstacle(1).directionX, 0.0f);
    EXPECT_FLOAT_EQ(manager->obstacle(1).speed, 5.0f);
    manager->clearObstacles();
    EXPECT_EQ(manager->obstacleCount(), 0);
}

TEST_F(PedestrianSteps, AWallKeepsAPedestrianAtItsRadiusAndItSlidesAlong) {
    PedestrianManager::setDensity(0.01f, 1.0f);
    WalkNetwork* n = room(1, 0, 0, 10, {-1, -1, -1, -1}, {1});
    Pedestrian* p = walkers(n).at(0);
    place(p, 0, -4.001f); // 0.999 m from the south wall
    p->wish = {10.0f, -10.0f};
    step(0.1f);
    // Moved out to its radius, and along the wall (+x) by more than its own
    // sideways step.
    EXPECT_NEAR(p->z, -4.0f, 1e-4f);
    EXPECT_GT(p->x, 0.0f);
    float stepLength = std::sqrt(p->x * p->x + (p->z + 4.001f) * (p->z + 4.001f));
    EXPECT_GT(p->x, 0.9f * stepLength);
    // Right at the wall's pole (0.25 m off) the steering stays finite.
    place(p, 0, -4.75f);
    p->wish = {0.0f, -1.0f};
    p->velocity = {0.0f, -1.0f};
    step(0.02f);
    EXPECT_TRUE(std::isfinite(p->x) && std::isfinite(p->z));
    EXPECT_NEAR(p->z, -4.0f, 1e-3f);
}

TEST_F(PedestrianSteps, DoorwaysPassPedestriansOnOrOutOfTheManager) {
    manager->addType(pedType());
    PedestrianManager::setDensity(0.01f, 1.0f);
    // a (origin 0) opens east into b (origin 10, 0); b opens east into c,
    // which is not loaded.
    WalkNetwork* a = room(1, 0, 0, 10, {-1, 2, -1, -1}, {1, 2});
    PedestrianManager::setDensity(0.01f, 0.0f);
    WalkNetwork* b = room(2, 10, 0, 10, {-1, 3, -1, 1}, {2, 1});
    ASSERT_EQ(manager->pedestrianCount(), 2);
    Pedestrian* p = a->pedestrians;
    Pedestrian* other = b->pedestrians;
    place(p, 4.999f, 1.0f);
    p->wish = {1.0f, 0.0f};
    place(other, -3.0f, 3.0f);
    step(0.1f);
    EXPECT_EQ(p->network, b);
    EXPECT_EQ(b->pedestrians, p);
    EXPECT_EQ(a->pedestrians, nullptr);
    // Both positions in b's coordinates: just past its west side.
    EXPECT_NEAR(p->previousX, 4.999f - 10.0f, 1e-4f);
    EXPECT_NEAR(p->previousZ, 1.0f, 1e-4f);
    EXPECT_GT(p->x, -5.0f);
    EXPECT_LT(p->x, -4.8f);
    EXPECT_EQ(manager->pedestrianCount(), 2);
    // Out through b's doorway into the unloaded c: object and record go.
    place(other, 4.999f, -2.0f);
    other->wish = {1.0f, 0.0f};
    Resource* object = other->object.getResource();
    ASSERT_NE(object, nullptr);
    step(0.1f);
    EXPECT_EQ(manager->pedestrianCount(), 1);
    EXPECT_EQ(b->pedestrians, p);
    EXPECT_EQ(p->next, nullptr);
    flush();
    EXPECT_EQ(natives[0]->destroyed, 1);
}

TEST_F(PedestrianSteps, EachUpdateReCreatesThePedObjectsWithTheirMovement) {
    manager->addType(pedType());
    PedestrianManager::setDensity(0.01f, 1.0f);
    WalkTextBytes data;
    const int32_t walls[4] = {-1, -1, -1, -1};
    data.room(20.0f, 30.0f, 10.0f, walls, {1}, 0.0f, 0.5f, 1.0f);
    ASSERT_EQ(manager->addWalkNetwork(1, data.text().c_str(), walk), 1);
    Pedestrian* p = manager->network(1)->pedestrians;
    place(p, 0, 0);
    p->wish = {-0.1f, -1.0f};
    p->heading = 3.0f;
    // No time passed: nothing.
    manager->update(0.0f);
    manager->update(-1.0f);
    EXPECT_TRUE(natives[0]->packs.empty());
    step(0.5f);
    ASSERT_EQ(natives[0]->packs.size(), 1u);
    const PedPack& pack = natives[0]->packs[0];
    float length = 0.5f; // a unit velocity for half a second
    float dx = -0.1f / std::sqrt(1.01f) * length;
    float dz = -1.0f / std::sqrt(1.01f) * length;
    EXPECT_NEAR(pack[0], 20.0f + dx, 1e-4f);
    EXPECT_NEAR(pack[1], 1.0f + 0.5f * dz, 1e-4f);
    EXPECT_NEAR(pack[2], 30.0f + dz, 1e-4f);
    // atan2(dx, dz) is -3.0417; from 3.0 the way is +0.2415 after wrapping.
    float turn = std::atan2(dx, dz) + 6.2831855f - 3.0f;
    EXPECT_NEAR(pack[3], 3.0f + 0.3f * turn, 1e-4f);
    EXPECT_EQ(pack[4], 0.0f);
    EXPECT_EQ(pack[5], 0.0f);
    EXPECT_NEAR(pack[6], std::sqrt(dx * dx + dz * dz + 0.25f * dz * dz), 1e-4f);
    EXPECT_NEAR(p->velocity.x, dx / 0.5f, 1e-4f);
    EXPECT_NEAR(p->velocity.z, dz / 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(world_traffic_statistics.walkerValue, 100.0f);
    EXPECT_EQ(world_traffic_statistics.walkerCount, 1);
}

TEST_F(PedestrianSteps, AHitPedestrianGoesAtTheNextUpdateAndItsTokenWithIt) {
    manager->addType(pedType());
    PedestrianManager::setDensity(0.02f, 1.0f);
    WalkNetwork* n = room(1, 0, 0, 10, {-1, -1, -1, -1}, {1});
    ASSERT_EQ(manager->pedestrianCount(), 2);
    Pedestrian* hit = n->pedestrians;
    int token = hit->token();
    auto* link = static_cast<WorldPedestrian*>(sys_token_get(token, TOKEN_PEDESTRIAN));
    ASSERT_EQ(link, static_cast<WorldPedestrian*>(hit));
    link->markHit();
    EXPECT_EQ(hit->neighbourCount, -1);
    EXPECT_EQ(manager->pedestrianCount(), 2);
    step();
    EXPECT_EQ(manager->pedestrianCount(), 1);
    EXPECT_EQ(int(walkers(n).size()), 1);
    EXPECT_EQ(sys_token_get(token, TOKEN_PEDESTRIAN), nullptr);
    flush();
    EXPECT_EQ(natives[0]->destroyed, 1);
    EXPECT_EQ(world_traffic_statistics.walkerCount, 1);
}

} // namespace
