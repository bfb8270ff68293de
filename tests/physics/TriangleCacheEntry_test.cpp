/*
 * Checks that a cache entry turns an instance triangle into a polyhedron and lets go of it again.
 * `build` links triangle and entry to each other and reads the shared point table in place;
 * `unbind` and the destructor undo both links and clear the pointers that track the entry.
 */
#include "physics/TriangleCacheEntry.h"

#include "physics/Polyhedron.h"
#include "resources/GameInstanceData.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(TriangleCacheEntry, ATrianglesPolyhedronHasItsEightFeaturesWhateverThePointCount) {
    // A large point table of which the triangle uses three scattered points.
    std::vector<Vector3> points(5000, Vector3{9, 9, 9});
    // The order 10, 4000, 20 fits the normal: (0, 0, 4) x (4, 0, 0) = (0, 16, 0), which points
    // along +y.
    points[10] = {0, 0, 0};
    points[4000] = {0, 0, 4};
    points[20] = {4, 0, 0};
    InstanceTriangle triangle = {0, {10, 4000, 20}, {0, 1, 0}, nullptr};
    TriangleCacheEntry entry;
    entry.build(&triangle, points.data());
    EXPECT_EQ(triangle.cacheEntry, &entry);
    EXPECT_EQ(entry.triangle, &triangle);
    EXPECT_EQ(entry.shape.type, SHAPE_NONE);
    EXPECT_EQ(entry.shape.sweptRadius, 0.0f);
    EXPECT_FLOAT_EQ(entry.shape.friction, 0.6f);
    EXPECT_FLOAT_EQ(entry.shape.restitution, 0.2f);

    const Polyhedron& core = entry.shape.core;
    ASSERT_EQ(core.featureCount, PHYS_TRIANGLE_FEATURES);
    EXPECT_EQ(core.featureCapacity, PHYS_TRIANGLE_FEATURES);
    EXPECT_EQ(core.vertices, points.data()); // used in place
    // Two faces, three vertices and three edges make the eight features.
    static const int types[PHYS_TRIANGLE_FEATURES] = {POLY_FACE, POLY_VERTEX, POLY_VERTEX,
                                                      POLY_EDGE, POLY_VERTEX, POLY_EDGE,
                                                      POLY_EDGE, POLY_FACE};
    for (int i = 0; i < PHYS_TRIANGLE_FEATURES; ++i) {
        EXPECT_EQ(core.features[i].type, types[i]) << i;
    }
    EXPECT_FLOAT_EQ(core.features[0].vector.y, 1.0f);  // the front face first
    EXPECT_FLOAT_EQ(core.features[7].vector.y, -1.0f); // then the back
}

TEST(TriangleCacheEntry, UnbindingLetsGoOfTheTriangleAndEveryHolder) {
    Vector3 points[3] = {{0, 0, 0}, {0, 0, 4}, {4, 0, 0}};
    InstanceTriangle triangle = {0, {0, 1, 2}, {0, 1, 0}, nullptr};
    // Declared outside the block so that it outlives the entry and can show that destruction
    // cleared it.
    TrackedPtr holder;
    {
        TriangleCacheEntry entry;
        entry.build(&triangle, points);
        holder.moveTo(&entry);
        entry.unbind();
        EXPECT_EQ(triangle.cacheEntry, nullptr);
        EXPECT_EQ(entry.triangle, nullptr);
        EXPECT_EQ(entry.shape.core.featureCount, 0);
        EXPECT_EQ(holder.target(), nullptr);

        // Built again after the unbind, so the destructor has a live link to undo.
        entry.build(&triangle, points);
        holder.moveTo(&entry);
    }
    // Destruction does the same.
    EXPECT_EQ(triangle.cacheEntry, nullptr);
    EXPECT_EQ(holder.target(), nullptr);
}

} // namespace
