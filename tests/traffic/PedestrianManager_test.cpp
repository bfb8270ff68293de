// Building and removing walk networks, density, ped objects and their
// types, and the distance to the nearest pedestrian.
#include "traffic/PedestrianManager.h"

#include "tests/traffic/ped_standin.h"

#include "platform/sys_text.h"
#include "platform/sys_token.h"

#include <cmath>
#include <string>

namespace {

using PedestrianNetworks = PedestrianWorld;

TEST_F(PedestrianNetworks, ANetworkBuildsWithItsEdgesNormalsAndNeighbourLinks) {
    WalkTextBytes data;
    // The count of 6 includes the two edges too short to keep, and the corners are relative to the
    // origin (3, 4).
    data.header(3.0f, 4.0f, 0.1f, 0.2f, 5.0f, 6);
    data.edge(-5, -5, 5, -5, -1);
    data.edge(5, -5, 5, -5.00005f, -1); // shorter than 0.0001: dropped
    data.edge(5, -5, 5, 5, 8);
    data.edge(5, 5, -5, 5, -1);
    data.edge(-5, 5, -5, -5, -1);
    data.edge(-5, -5, -5, -5, -1); // a point
    data.neighbours({4, 8});
    ASSERT_EQ(manager->addWalkNetwork(4, data.text().c_str(), walk), 1);
    WalkNetwork* n = manager->network(4);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(manager->firstNetwork(), n);
    EXPECT_EQ(n->key, 4);
    EXPECT_EQ(n->object.id(), walk.id());
    EXPECT_EQ(n->originX, 3.0f);
    EXPECT_EQ(n->originZ, 4.0f);
    // Height is taken at coordinates relative to the origin: 0.1 * 1 + 0.2 * 2 + 5 = 5.5. Putting
    // the world position (4, 6) into the same plane would give 6.6.
    EXPECT_FLOAT_EQ(n->height(1.0f, 2.0f), 0.1f + 0.4f + 5.0f);
    struct Row {
        int kind;
        float normalX;
        float normalZ;
        int key;
    };
    // Kept edges stay in file order, and each normal is a unit vector pointing into the room: the
    // edge at z = -5 has (0, 1), the one at x = 5 has (-1, 0). Neighbour key -1 makes a wall, key
    // 8 a doorway.
    const Row rows[] = {{WALK_WALL, 0, 1, -1},
                        {WALK_DOORWAY, -1, 0, 8},
                        {WALK_WALL, 0, -1, -1},
                        {WALK_WALL, 1, 0, -1}};
    WalkEdge* edge = n->edges;
    for (const Row& row : rows) {
        ASSERT_NE(edge, nullptr);
        EXPECT_EQ(edge->kind(), row.kind);
        EXPECT_NEAR(edge->normalX, row.normalX, 1e-6f);
        EXPECT_NEAR(edge->normalZ, row.normalZ, 1e-6f);
        EXPECT_EQ(edge->neighbourKey, row.key);
        EXPECT_EQ(edge->network, n);
        edge = edge->next;
    }
    // After four rows the list must be at its end, so neither dropped edge left an entry.
    EXPECT_EQ(edge, nullptr);
    ASSERT_NE(n->neighbours, nullptr);
    EXPECT_EQ(n->neighbours->key, 4);
    ASSERT_NE(n->neighbours->next, nullptr);
    EXPECT_EQ(n->neighbours->next->key, 8);
    EXPECT_EQ(n->neighbours->next->next, nullptr);
    EXPECT_FLOAT_EQ(n->area(), 100.0f);
    EXPECT_FLOAT_EQ(manager->walkArea(), 100.0f);

    // The same key again keeps the network as it is.
    int before = manager->pedestrianCount();
    WalkTextBytes other;
    const int32_t walls[4] = {-1, -1, -1, -1};
    other.room(0, 0, 20, walls, {});
    EXPECT_EQ(manager->addWalkNetwork(4, other.text().c_str(), walk), 1);
    EXPECT_EQ(manager->network(4), n);
    // The other room has its origin at (0, 0) and sides of 20 m, so 3 here and 100 m2 below show
    // that none of its data was taken, although the call returns 1.
    EXPECT_EQ(n->originX, 3.0f);
    EXPECT_FLOAT_EQ(manager->walkArea(), 100.0f);
    EXPECT_EQ(manager->pedestrianCount(), before);
    // A second room raises the total by its area.
    room(5, 50, 0, 10, {-1, -1, -1, -1}, {5});
    EXPECT_FLOAT_EQ(manager->walkArea(), 200.0f);
}

TEST_F(PedestrianNetworks, RefusedWalkDataMakesNoNetworkAndNoPedestrians) {
    // At one pedestrian per m2 a network built from bad data would be populated, which gives the
    // zero count below its meaning.
    PedestrianManager::setDensity(1.0f, 1.0f);
    WalkTextBytes data;
    const int32_t walls[4] = {-1, -1, -1, -1};
    data.room(0, 0, 10, walls, {1});
    std::string good = data.text();
    // Eight leading characters are followed by two letters per byte, so cutting two letters
    // removes one byte, and 23 bytes fall one short of the 24 fixed ones.
    const std::string texts[] = {
        good.substr(0, good.size() - 2),                     // one byte short
        good.substr(0, 8 + 2 * 23),                          // short of the fixed fields
        good.substr(0, 8 + 2 * 24),                          // no neighbour count
        good.substr(0, 8) + "Z" + good.substr(9),            // not a letter of the code
        good + std::string(2 * TRAFFIC_WALK_DATA_SIZE, 'A'), // too long
    };
    for (const std::string& text : texts) {
        EXPECT_EQ(manager->addWalkNetwork(1, text.c_str(), walk), 0);
        EXPECT_EQ(manager->network(1), nullptr);
    }
    // Corners so far out that the area is not finite.
    WalkTextBytes huge;
    // 3e38 still fits a float, whose largest value is about 3.4e38, but its square overflows to
    // infinity.
    huge.room(0, 0, 3e38f, walls, {1});
    EXPECT_EQ(manager->addWalkNetwork(1, huge.text().c_str(), walk), 0);
    EXPECT_EQ(manager->firstNetwork(), nullptr);
    EXPECT_EQ(manager->pedestrianCount(), 0);
    EXPECT_EQ(manager->walkArea(), 0.0f);
    // The undamaged text is accepted under the same key, so the refusals left nothing behind that
    // blocks a later add.
    EXPECT_EQ(manager->addWalkNetwork(1, good.c_str(), walk), 1);
}

TEST_F(PedestrianNetworks, DensityLimitsTheCountPerNetworkAndOverall) {
    EXPECT_EQ(PedestrianManager::density(), 0.01f);
    EXPECT_EQ(PedestrianManager::networkDensity(), 0.011f);
    struct Row {
        float d;
        float e;
        float size;
        int count;
    };
    // The smaller of two limits decides: trunc(d * total area) for all networks together and
    // trunc(e * area) + 1 for one network. The third row gives min(1, 2) = 1; the last gives 0,
    // although its network alone would allow 101.
    const Row rows[] = {
        {0.1f, 0.11f, 10.0f, 10}, // alone the network would allow 12
        {0.2f, 0.11f, 10.0f, 12}, // up to trunc(11.0) inclusive
        {0.01f, 0.011f, 10.0f, 1},
        {0.01f, 0.011f, 30.0f, 9}, // trunc(9.0) overall, 10 for the network
        {0.0f, 1.0f, 10.0f, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.d);
        // Each row needs a new manager: with the old one, key 1 would keep its first room, and the
        // earlier area and count would enter the overall limit.
        manager = std::make_unique<PedestrianManager>(0.0f);
        PedestrianManager::setDensity(row.d, row.e);
        WalkNetwork* n = room(1, 0, 0, row.size, {-1, -1, -1, -1}, {1});
        EXPECT_EQ(manager->pedestrianCount(), row.count);
        EXPECT_EQ(int(walkers(n).size()), row.count);
        for (Pedestrian* p : walkers(n)) {
            // New pedestrians start within half a metre of the room's origin on both axes,
            // whatever the room's size, and with no movement since the previous position.
            EXPECT_GE(p->x, -0.5f);
            EXPECT_LE(p->x, 0.5f);
            EXPECT_GE(p->z, -0.5f);
            EXPECT_LE(p->z, 0.5f);
            EXPECT_EQ(p->previousX, p->x);
            EXPECT_EQ(p->previousZ, p->z);
            EXPECT_EQ(p->radius, 1.0f);
            EXPECT_EQ(p->heading, 0.0f);
            EXPECT_EQ(p->neighbourCount, 0);
            EXPECT_EQ(p->network, n);
            EXPECT_EQ(p->object.id(), 0u); // no type registered
        }
    }
    // A second network is limited by the overall count: 100 m2 more at
    // d = 0.1 allows 10 more, its own share would be 12.
    manager = std::make_unique<PedestrianManager>(0.0f);
    PedestrianManager::setDensity(0.1f, 0.11f);
    room(1, 0, 0, 10, {-1, -1, -1, -1}, {1});
    room(2, 50, 0, 10, {-1, -1, -1, -1}, {2});
    EXPECT_EQ(manager->pedestrianCount(), 20);
}

TEST_F(PedestrianNetworks, AForgedHugeAreaMakesNoMoreThanTheLimitAndStillSteps) {
    // An edge running 1.6e29 m out: finite, but an area that would ask for
    // billions of pedestrians.
    WalkTextBytes data;
    data.header(0, 0, 0, 0, 0, 4);
    data.edge(-5, -5, 5, -5, -1);
    data.edge(0, -5, 5, -1.6e29f, -1);
    data.edge(5, 5, -5, 5, -1);
    data.edge(-5, 5, -5, -5, -1);
    data.neighbours({1});
    ASSERT_EQ(manager->addWalkNetwork(1, data.text().c_str(), walk), 1);
    EXPECT_GT(manager->walkArea(), 1e29f);
    // Even at 0.01 per m2, 1e29 m2 ask for 1e27 pedestrians, far more than an int can hold, so the
    // fixed limit has to decide.
    EXPECT_EQ(manager->pedestrianCount(), PEDESTRIAN_LIMIT);
    WalkNetwork* second = room(2, 0, 0, 10, {-1, -1, -1, -1}, {2});
    // The limit counts all networks together: the first has used it up, so this ordinary room gets
    // nobody.
    EXPECT_EQ(second->pedestrians, nullptr);
    manager->update(0.02f);
    manager->update(0.04f);
    EXPECT_LE(manager->pedestrianCount(), PEDESTRIAN_LIMIT);
}

TEST_F(PedestrianNetworks, EveryPedestrianGetsAPedObjectOfARegisteredType) {
    PedestrianManager::setDensity(0.1f, 0.11f);
    ResourceRef& first = pedType();
    ResourceRef& second = pedType();
    // Types have to be registered before the network is added, because the ped objects are created
    // while it is built.
    manager->addType(first);
    manager->addType(second);
    WalkTextBytes sloped;
    const int32_t walls[4] = {-1, -1, -1, -1};
    // Origin (100, -20), a slope of 0.5 along x and a base height of 3, so a mix-up of local and
    // world coordinates shows in the positions.
    sloped.room(100.0f, -20.0f, 10.0f, walls, {1}, 0.5f, 0.0f, 3.0f);
    ASSERT_EQ(manager->addWalkNetwork(1, sloped.text().c_str(), walk), 1);
    WalkNetwork* n = manager->network(1);
    ASSERT_EQ(manager->pedestrianCount(), 10);
    EXPECT_EQ(pedObjects(), 10);
    // The type is drawn at random for each pedestrian, so only the sum over both types is fixed.
    EXPECT_EQ(natives[0]->created.size() + natives[1]->created.size(), 10u);
    for (Pedestrian* p : walkers(n)) {
        Resource* object = p->object.getResource();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->parentRecord(), walk.getResource());
        EXPECT_STREQ(object->alias, "ped");
        auto* game = static_cast<GameInstanceResource*>(object);
        EXPECT_EQ(game->data.gameType.id(), p->typeKey);
        EXPECT_TRUE(p->typeKey == first.id() || p->typeKey == second.id());
        // The ped record links back to the pedestrian by its token.
        auto* ped = static_cast<PedInstance*>(game->data.nativeInstance);
        EXPECT_EQ(sys_token_get(ped->pedestrian, TOKEN_PEDESTRIAN),
                  static_cast<WorldPedestrian*>(p));
        RecordingPedType* native = p->typeKey == first.id() ? natives[0] : natives[1];
        // The creation text holds the world position with the body 2 m above the walk plane. A
        // pedestrian at local (0.4, 0.2) gives x 100.400, height 0.2 + 3 + 2 = 5.200 and z
        // -19.800.
        char expected[128];
        sys_snprintf(expected, 128, "%.3f,%.3f,%.3f,%.3f,%.3f,%.3f", double(100.0f + p->x),
                     double(0.5f * p->x + 3.0f + 2.0f), double(-20.0f + p->z), 0.0, 0.0, 0.0);
        EXPECT_NE(std::find(native->created.begin(), native->created.end(), expected),
                  native->created.end())
            << expected;
    }
}

TEST_F(PedestrianNetworks, TypesAreDrawnInRangeAndTheirSlotsAreKeptCompact) {
    std::vector<ResourceRef*> made;
    for (int i = 0; i < 34; ++i) {
        made.push_back(&pedType());
        manager->addType(*made.back());
    }
    EXPECT_EQ(manager->typeCount(), PEDESTRIAN_TYPE_SLOTS); // the last two ignored
    manager->addType(*made[3]);
    EXPECT_EQ(manager->typeCount(), PEDESTRIAN_TYPE_SLOTS);
    // The last type moves into the gap: made[31] goes from slot 31 to slot 3, made[30] stays where
    // it is, and the freed slot reads as id 0.
    manager->removeType(*made[3]);
    EXPECT_EQ(manager->typeCount(), 31);
    EXPECT_EQ(manager->type(3).id(), made[31]->id());
    EXPECT_EQ(manager->type(30).id(), made[30]->id());
    EXPECT_EQ(manager->type(31).id(), 0u);
    manager->removeType(*made[33]); // never registered
    EXPECT_EQ(manager->typeCount(), 31);
    // Taking the last type each time moves no other, so the first three slots keep their types.
    while (manager->typeCount() > 3) {
        manager->removeType(manager->type(manager->typeCount() - 1));
    }
    // Over many draws every one of the three types is taken, none other.
    PedestrianManager::setDensity(1.0f, 1.0f);
    WalkNetwork* n = room(1, 0, 0, 20, {-1, -1, -1, -1}, {1});
    std::map<uint32_t, int> drawn;
    for (Pedestrian* p : walkers(n)) {
        ++drawn[p->typeKey];
    }
    // Checked before the loop, because operator[] there inserts a zero entry for a missing key and
    // would change the size.
    EXPECT_EQ(drawn.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(drawn[manager->type(i).id()], 0);
    }
}

TEST_F(PedestrianNetworks, RemovingANetworkDestroysItsPedsAndAReAddBuildsAfresh) {
    PedestrianManager::setDensity(0.1f, 0.11f);
    manager->addType(pedType());
    WalkNetwork* n = room(1, 0, 0, 10, {-1, -1, -1, -1}, {1});
    // A new network goes to the front of the list, so this one becomes firstNetwork() and n the
    // one after it.
    room(2, 50, 0, 10, {-1, -1, -1, -1}, {2});
    ASSERT_EQ(manager->pedestrianCount(), 20);
    // Tokens are collected first, since the pedestrians can no longer be reached through n once it
    // is removed.
    std::vector<int> tokens;
    for (Pedestrian* p : walkers(n)) {
        tokens.push_back(p->token());
    }
    // Removal has two stages. Pedestrians, edges, area and the key lookup go at once; the emptied
    // network stays linked until the next update, which is why n may still be read below.
    manager->removeWalkNetwork(1);
    manager->removeWalkNetwork(77); // unknown: nothing
    EXPECT_EQ(manager->pedestrianCount(), 10);
    EXPECT_FLOAT_EQ(manager->walkArea(), 100.0f);
    EXPECT_EQ(manager->network(1), nullptr);
    EXPECT_EQ(n->pedestrians, nullptr);
    EXPECT_EQ(n->edges, nullptr);
    for (int token : tokens) {
        EXPECT_EQ(sys_token_get(token, TOKEN_PEDESTRIAN), nullptr);
    }
    // Destroying the ped objects is queued and takes effect here; the 10 objects left belong to
    // room 2.
    flush();
    EXPECT_EQ(natives[0]->destroyed, 10);
    EXPECT_EQ(pedObjects(), 10);
    // Still in the list until the next update, then gone with its handle.
    EXPECT_EQ(manager->firstNetwork()->next, n);
    EXPECT_EQ(n->object.id(), walk.id());
    // From this update on n is no longer in the list and must not be used.
    manager->update(0.02f);
    EXPECT_EQ(manager->firstNetwork()->next, nullptr);
    // The key builds afresh.
    WalkNetwork* again = room(1, 0, 0, 10, {-1, -1, -1, -1}, {1});
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->edges, nullptr);
    EXPECT_EQ(manager->pedestrianCount(), 20);
}

TEST_F(PedestrianNetworks, ANetworkWithoutUsableEdgesGoesAtTheNextUpdate) {
    WalkTextBytes data;
    data.header(0, 0, 0, 0, 0, 1);
    // The only edge is a point and is dropped, so the data is accepted but leaves a network
    // without edges.
    data.edge(1, 1, 1, 1, -1);
    data.neighbours({});
    ASSERT_EQ(manager->addWalkNetwork(3, data.text().c_str(), walk), 1);
    ASSERT_NE(manager->network(3), nullptr);
    manager->update(0.02f);
    EXPECT_EQ(manager->network(3), nullptr);
    EXPECT_EQ(manager->firstNetwork(), nullptr);
}

TEST_F(PedestrianNetworks, DistanceToTheNearestPedestrianOfAType) {
    // -1 means that no pedestrian matches, which a real distance can never be.
    EXPECT_EQ(manager->distanceTo(0, {0, 0, 0}), -1.0f);
    ResourceRef& first = pedType();
    ResourceRef& second = pedType();
    // Only the first type is registered, so both pedestrians start with it; one is given the
    // second key by hand below.
    manager->addType(first);
    // 0.02 * 100 m2 allows exactly two pedestrians; the network's own limit of 101 doesn't matter.
    PedestrianManager::setDensity(0.02f, 1.0f);
    WalkTextBytes raised;
    const int32_t walls[4] = {-1, -1, -1, -1};
    raised.room(10, 20, 10, walls, {1}, 0.0f, 0.0f, 2.0f);
    ASSERT_EQ(manager->addWalkNetwork(1, raised.text().c_str(), walk), 1);
    std::vector<Pedestrian*> all = walkers(manager->network(1));
    ASSERT_EQ(all.size(), 2u);
    all[0]->x = 3.0f;
    all[0]->z = 0.0f;
    all[1]->x = -4.0f;
    all[1]->z = 0.0f;
    all[1]->typeKey = second.id();
    // Key 0 matches every type. The point is the room's origin at walk height, so the pedestrians
    // at local x 3 and -4 are 3 m and 4 m away.
    EXPECT_FLOAT_EQ(manager->distanceTo(0, {10, 2, 20}), 3.0f);
    EXPECT_FLOAT_EQ(manager->distanceTo(second.id(), {10, 2, 20}), 4.0f);
    // The point is straight above the pedestrian at world (13, 2, 20), so the 4 m are height
    // alone: the distance is measured in three dimensions, from the walk plane.
    EXPECT_FLOAT_EQ(manager->distanceTo(first.id(), {13, 6, 20}), 4.0f);
    EXPECT_EQ(manager->distanceTo(12345, {10, 2, 20}), -1.0f);
}

} // namespace
