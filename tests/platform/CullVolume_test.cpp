/*
 * Checks that setting planes or a sphere also switches the volume's mode, and that setPlanes
 * copies six planes at most and takes a negative count or a null source as none.
 */
#include "platform/CullVolume.h"

#include <gtest/gtest.h>

TEST(CullVolume, SetPlanesKeepsAtMostSix) {
    float source[9][4];
    for (int i = 0; i < 9; ++i) {
        for (int j = 0; j < 4; ++j) {
            source[i][j] = static_cast<float>(10 * i + j);
        }
    }
    CullVolume v;
    v.setPlanes(9, source);
    EXPECT_EQ(v.mode, CULL_PLANES);
    ASSERT_EQ(v.planeCount, 6);
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(v.planes[i][j], source[i][j]);
        }
    }
    v.setPlanes(2, source + 3);
    EXPECT_EQ(v.planeCount, 2);
    // The source starts at row 3, so plane 1 is row 4 and its element 2 is 42.
    EXPECT_EQ(v.planes[1][2], 42.0f);
    v.setPlanes(-3, source);
    EXPECT_EQ(v.planeCount, 0);
    v.setPlanes(4, nullptr);
    EXPECT_EQ(v.planeCount, 0);
}

TEST(CullVolume, SetSphere) {
    CullVolume v;
    v.setSphere(Vector3{1, 2, 3}, 4);
    EXPECT_EQ(v.mode, CULL_SPHERE);
    EXPECT_EQ(v.sphereCenter.y, 2.0f);
    EXPECT_EQ(v.sphereRadius, 4.0f);
}
