/*
 * Checks enforceBudgets, which first retires records that have not been touched for a while and
 * then unloads loaded ones when a type is over its budget. Unloading starts when the amount in use
 * reaches the maximum and goes on, least recently used first, until it is down to the minimum or
 * no candidate is left. Records at top level, in the load queue or recently used are passed over.
 * The budgets are global, so a case that changes them puts the defaults back at its end.
 */
#include "resources/ResourceBudgets.h"
#include "tests/resources/ResourceLoadTest.h"

#include <vector>

namespace {

using BudgetsTest = ResourceLoadTest;

TEST_F(BudgetsTest, DefaultsAreTheSystemsOwn) {
    const ResourceBudgets defaults;
    EXPECT_EQ(defaults.vertexMax, 131072u);
    EXPECT_EQ(defaults.vertexMin, 32768u);
    EXPECT_EQ(defaults.textureMax, 134217728u);
    EXPECT_EQ(defaults.textureMin, 8388608u);
    EXPECT_EQ(defaults.instanceMax, 2048u);
    EXPECT_EQ(defaults.instanceMin, 1024u);
}

TEST_F(BudgetsTest, IdleRecordsDropTheirDetailAndMoveToTheLoadedList) {
    Resource* fresh = packaged(UC_MESH, 1, 0, 10);
    Resource* idle = packaged(UC_MESH, 2, 0, 10);
    for (Resource* record : {fresh, idle}) {
        record->setLoaded(1);
        record->requestedDetail = 1.0f;
        record->requestFrame = 1;
    }
    // The idle record is touched at frame 100 and the other at 108. At 108 the gap is 8 frames and
    // nothing happens; at 109 it is 9, so only the idle one is retired.
    world_frame_counter = 100;
    res_engine.touch(idle);
    world_frame_counter = 108;
    res_engine.touch(fresh);
    res_engine.enforceBudgets(); // 8 frames: not yet idle
    EXPECT_EQ(res_engine.firstInList(UC_MESH, RES_LIST_IN_USE), idle);
    world_frame_counter = 109;
    res_engine.enforceBudgets();
    EXPECT_EQ(idle->requestedDetail, 0.0f);
    EXPECT_EQ(res_engine.firstInList(UC_MESH, RES_LIST_LOADED), idle);
    EXPECT_EQ(res_engine.firstInList(UC_MESH, RES_LIST_IN_USE), fresh);
    EXPECT_EQ(res_statistics.scannedInUse, 2);
}

// Vertices fall by 1000 with each mesh unloaded.
TEST_F(BudgetsTest, MeshesOverBudgetUnloadLeastRecentlyUsedFirstDownToTheMinimum) {
    Resource* top = packaged(UC_MESH, 1, 0, 10);
    top->setLoaded(1);
    std::vector<RecordingResource*> meshes;
    for (uint32_t n = 0; n < 6; ++n) {
        // The meshes need a parent, since a record at top level is not unloaded for the budget.
        auto* mesh = static_cast<RecordingResource*>(packaged(UC_MESH, 10 + n, 0, 10, top));
        mesh->setLoaded(1);
        mesh->lastUsed = 10 + n; // least recently used first in the list
        meshes.push_back(mesh);
    }
    meshes[1]->flags |= RIF_UNREPRODUCABLE;
    meshes[2]->flags |= RIF_IN_LOAD_QUEUE;
    meshes[5]->lastUsed = world_frame_counter - 32; // not long enough
    // The count starts at the maximum of 5000. Unloading mesh 0 leaves 4000, still above 3500;
    // meshes 1 and 2 are skipped for their flags; mesh 3 brings it to 3000, so the pass stops
    // before mesh 4.
    res_budgets.vertexMax = 5000;
    res_budgets.vertexMin = 3500;
    // Each unload takes 1000 vertices off.
    static std::vector<RecordingResource*>* watched;
    watched = &meshes;
    // The lambda captures nothing and reaches the meshes through the static pointer. It counts
    // afresh from the unloads made so far, so the engine sees the effect of each unload during its
    // pass.
    res_services.meshVertexCount = [] {
        uint32_t vertices = 5000;
        for (auto* mesh : *watched) {
            vertices -= static_cast<uint32_t>(mesh->unloads) * 1000;
        }
        return vertices;
    };
    res_engine.enforceBudgets();
    const int kExpected[] = {1, 0, 0, 1, 0, 0}; // 0 and 3 bring it to 3000
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(meshes[i]->unloads, kExpected[i]) << i;
    }
    EXPECT_EQ(res_statistics.unloaded, 2);
    EXPECT_TRUE(top->isLoaded()); // top level: never
    EXPECT_EQ(res_engine.firstInList(UC_MESH, RES_LIST_IN_USE), top);
    res_budgets = ResourceBudgets();
}

TEST_F(BudgetsTest, UnreproducibleGameInstancesAreStillUnloaded) {
    Resource* top = packaged(UC_IGAME, 1, 0, 0);
    auto* instance =
        static_cast<UpdatingInstance*>(packaged(UC_IGAME, 2, 0, 0, top, RIF_UNREPRODUCABLE));
    auto* texture = static_cast<RecordingResource*>(packaged(UC_TEXTURE, 3, 0, 10, nullptr, 0));
    auto* texture2 = static_cast<RecordingResource*>(
        packaged(UC_TEXTURE, 4, 0, 10, texture, RIF_UNREPRODUCABLE));
    for (Resource* record : std::vector<Resource*>{top, instance, texture, texture2}) {
        record->setLoaded(1);
    }
    // With both limits at 0 even an empty count is at the maximum, so only the flags and the place
    // in the tree decide what is unloaded.
    res_budgets.instanceMax = 0;
    res_budgets.instanceMin = 0;
    res_budgets.textureMax = 0;
    res_budgets.textureMin = 0;
    res_engine.enforceBudgets();
    EXPECT_EQ(instance->unloads, 1);
    // The same flag that did not save the game instance does keep this texture, although it also
    // has a parent.
    EXPECT_EQ(texture2->unloads, 0);
    EXPECT_EQ(texture->unloads, 0); // top level
    res_budgets = ResourceBudgets();
}

TEST_F(BudgetsTest, UnderBudgetNothingIsUnloaded) {
    Resource* top = packaged(UC_MESH, 1, 0, 10);
    auto* mesh = static_cast<RecordingResource*>(packaged(UC_MESH, 2, 0, 10, top));
    mesh->setLoaded(1);
    // One vertex below the default maximum is still within budget.
    stand_in_vertices = 131071;
    res_engine.enforceBudgets();
    EXPECT_EQ(mesh->unloads, 0);
    stand_in_vertices = 131072;
    res_engine.enforceBudgets(); // at the maximum: unloads, never below the minimum
    EXPECT_EQ(mesh->unloads, 1);
}

} // namespace
