/*
 * Tests an index over a resource's children that answers box queries with child positions, in
 * child order. ChildIndex::of gives null for a parent with too few children, and otherwise an
 * index that stands only until the child list or the bounds change. Callers therefore check holds
 * with the generation they saved, or call of again, before they trust the positions.
 */
#include "physics/phys_child_index.h"

#include "tests/physics/physics_scene.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using ChildIndexTest = PhysicsScene;

// Twenty boxes of half extent 0.5 along x, 2 m apart, under the world root.
std::vector<GameInstanceResource*> row_of_boxes(Resource* root) {
    std::vector<GameInstanceResource*> row;
    for (int i = 0; i < 20; ++i) {
        row.push_back(
            scene_game_node(root, 0, scene_box({2.0f * float(i), 0, 0}, {0.5f, 0.5f, 0.5f})));
    }
    return row;
}

std::vector<int> named(ChildIndex& index, Vector3 c, Vector3 h) {
    std::vector<int> out;
    index.query(c, h, out);
    return out;
}

TEST_F(ChildIndexTest, NamesTheChildrenWhoseBoxesMayOverlapInChildOrder) {
    std::vector<GameInstanceResource*> row = row_of_boxes(root);
    ChildIndex* index = ChildIndex::of(root);
    ASSERT_NE(index, nullptr);
    struct Row {
        const char* what;
        Vector3 centre;
        Vector3 half;
        std::vector<int> positions;
    };
    // Box i covers x from 2i - 0.5 to 2i + 0.5. The first query spans 2.4 to 3.6 and cuts 0.1 into
    // boxes 1 and 2. The second spans 4.5 to 5.5 and just meets boxes 2 and 3, so touching counts
    // as overlap.
    const Row rows[] = {
        {"between two boxes", {3, 0, 0}, {0.6f, 0.1f, 0.1f}, {1, 2}},
        {"touching one face", {5, 0, 0}, {0.5f, 0.1f, 0.1f}, {2, 3}},
        {"above them all", {10, 5, 0}, {30, 1, 1}, {}},
        {"over the whole row", {19, 0, 0}, {20, 1, 1}, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                        10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(named(*index, r.centre, r.half), r.positions);
    }
    // A child that has not loaded, or whose bound has no box, is always named
    // (an index lives for one step at most).
    row[15]->setLoaded(0);
    row[4]->bound = scene_everything();
    phys_world->step(0.02f);
    index = ChildIndex::of(root);
    // Boxes 4 and 15 lie far outside the query, yet they appear at their places in child order.
    EXPECT_EQ(named(*index, {3, 0, 0}, {0.6f, 0.1f, 0.1f}), (std::vector<int>{1, 2, 4, 15}));
}

TEST_F(ChildIndexTest, HoldsOnlyWhileTheChildListAndTheBoundsStand) {
    EXPECT_EQ(ChildIndex::of(root), nullptr); // too few children
    row_of_boxes(root);
    ChildIndex* index = ChildIndex::of(root);
    ASSERT_NE(index, nullptr);
    uint32_t generation = index->generation();
    EXPECT_TRUE(index->holds(root, generation));
    GameInstanceResource* extra =
        scene_game_node(root, 0, scene_box({3, 0, 0}, {0.5f, 0.5f, 0.5f}));
    EXPECT_FALSE(index->holds(root, generation));
    index = ChildIndex::of(root); // rebuilt with the new child
    // Box 1 ends at 2.5 and box 2 starts at 3.5, so the query from 2.9 to 3.1 meets only the new
    // child, at position 20.
    EXPECT_EQ(named(*index, {3, 0, 0}, {0.1f, 0.1f, 0.1f}), (std::vector<int>{20}));
    generation = index->generation();
    phys_bounds_changed();
    EXPECT_FALSE(index->holds(root, generation));
    extra->bound.center.x = 50.0f;
    index = ChildIndex::of(root);
    EXPECT_TRUE(named(*index, {3, 0, 0}, {0.1f, 0.1f, 0.1f}).empty());
}

} // namespace
