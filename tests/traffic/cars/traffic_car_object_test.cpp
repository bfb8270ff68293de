/*
 * Checks the steering angle through the command text formatted from it, to two decimals.
 */
#include "traffic/traffic_car_object.h"

#include <gtest/gtest.h>

#include <string>

TEST(TrafficCarObject, TheSteeringAngleIsWrappedOnceIntoHalfATurnEachWay) {
    struct Row {
        float path;
        float yaw;
        const char* command;
    };
    // The expected angle is twice the wrapped difference: -3 - 3 = -6 wraps to 0.283, which gives
    // 0.57.
    const Row rows[] = {
        {-3.0f, 3.0f, "setsteer 0.57"},
        {3.0f, -3.0f, "setsteer -0.57"},
        {0.5f, 0.25f, "setsteer 0.50"},
        {0.0f, 0.0f, "setsteer 0.00"},
    };
    for (const Row& row : rows) {
        char text[64];
        traffic_format(text, int(sizeof(text)), "setsteer %.2f",
                       double(traffic_steer_angle(row.path, row.yaw)));
        EXPECT_EQ(std::string(text), row.command);
    }
}
