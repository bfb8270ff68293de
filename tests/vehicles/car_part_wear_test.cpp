/*
 * Checks how a part's damageMode ties its wear to a car. car_part_wear_step moves wear from the
 * car to the part: it either adds up wear from one of the car's speeds or takes over the wear of a
 * wheel or the engine. car_part_wear_store goes the other way and writes the part's wear and rate
 * into that wheel or engine. Both tests fill cars through fill_car, whose distinct values reveal a
 * mix-up of wheel or quantity.
 */
#include "vehicles/car_part_wear.h"

#include "vehicles/CarInstance.h"

#include <gtest/gtest.h>

namespace {

// A car whose quantities all differ: engine 300 rad/s, smoothed 20 m/s,
// shaft -50 rad/s (driving backwards), wheel w's tyre, brake and damper wear
// 0.1 w + 0.01, 0.02, 0.03 with rates ten times those, engine wear 0.7.
void fill_car(CarInstance& car) {
    car.engineSpeed = 300.0f;
    car.speedSmoothed = 20.0f;
    car.driveShaftSpeed = -50.0f;
    car.engineWear = 0.7f;
    car.engineWearRate = 7.0f;
    for (int w = 0; w < CAR_WHEEL_COUNT; ++w) {
        WheelState& wheel = car.wheels[w];
        float base = 0.1f * static_cast<float>(w);
        wheel.tyreWear = base + 0.01f;
        wheel.brakeWear = base + 0.02f;
        wheel.damperWear = base + 0.03f;
        wheel.tyreWearRate = 10.0f * wheel.tyreWear;
        wheel.brakeWearRate = 10.0f * wheel.brakeWear;
        wheel.damperWearRate = 10.0f * wheel.damperWear;
    }
}

TEST(CarPartWear, AStepFollowsTheQuantityTheBindingNames) {
    // The low 16 bits of the mode are the kind, the high 16 the wheel: 131077 is 2 * 65536 + 5,
    // the tyre of wheel 2. Kinds 2 to 4 add seconds * speed * rate, so 300 rad/s gives 0.25 + 0.15
    // = 0.4, and a negative speed lowers the wear. Kinds 5 to 8 replace the wear with the car's
    // value. The wheel counts only for kinds 5 to 7, and one past 15 leaves the part alone.
    static const struct {
        const char* what;
        int32_t mode;
        float expected; // the part's wear after one step of 0.5 s from 0.25
    } cases[] = {
        {"engine speed", 2, 0.25f + 0.5f * 300.0f * 0.001f},
        {"smoothed speed", 3, 0.25f + 0.5f * 20.0f * 0.001f},
        {"shaft speed, backwards", 4, 0.25f - 0.5f * 50.0f * 0.001f},
        {"tyre of wheel 0", 5, 0.01f},
        {"tyre of wheel 2", 131077, 0.21f},
        {"brake of wheel 3", 6 + 3 * 65536, 0.32f},
        {"damper of wheel 15", 7 + 15 * 65536, 1.53f},
        {"engine", 8, 0.7f},
        {"engine, a wheel index beside it", 8 + 40 * 65536, 0.7f},
        {"tyre of wheel 16", 5 + 16 * 65536, 0.25f},
        {"brake of wheel 65535", static_cast<int32_t>(0xFFFF0006u), 0.25f},
        {"unmounted", 0, 0.25f},
        {"kind 1", 1, 0.25f},
        {"kind 9", 9, 0.25f},
        {"speed kind, high bits set", 2 + 99 * 65536, 0.25f + 0.5f * 300.0f * 0.001f},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        CarInstance car;
        fill_car(car);
        PartInstance part;
        part.damageMode = row.mode;
        part.wear = 0.25f;
        part.wearRate = 0.001f;
        car_part_wear_step(&part, nullptr, &car, 0.5f);
        EXPECT_FLOAT_EQ(part.wear, row.expected);
        // The rate stays the part's own even when the wear is taken from a wheel, whose rate
        // differs.
        EXPECT_EQ(part.wearRate, 0.001f);
        // The car's own quantities stay.
        EXPECT_EQ(car.engineWear, 0.7f);
        EXPECT_FLOAT_EQ(car.wheels[2].tyreWear, 0.21f);
    }
}

TEST(CarPartWear, ASpeedStepOfZeroAddsNothing) {
    CarInstance car;
    PartInstance part;
    part.damageMode = 2;
    part.wear = 0.5f;
    part.wearRate = INFINITY; // would make NaN of any product of 0
    // The new car's engine speed is 0, so the step has to leave out the addition altogether: 0
    // times infinity is NaN, and wear would stay NaN from then on.
    car_part_wear_step(&part, nullptr, &car, 0.02f);
    EXPECT_EQ(part.wear, 0.5f);
    car.engineSpeed = 100.0f;
    // Now the speed is 100 and the time is 0, the other way to a zero product.
    car_part_wear_step(&part, nullptr, &car, 0.0f);
    EXPECT_EQ(part.wear, 0.5f);
}

TEST(CarPartWear, AStoreHandsWearAndRateToTheWheelOrEngineOnly) {
    // The speed kinds have no wear in the car to write to, so they expect no change, like wheels
    // out of range. The mode 0xFFFF0007 is negative as an int32_t; its wheel has to be read as
    // 65535, not -1, or it would pass a check of the upper bound alone.
    static const struct {
        const char* what;
        int32_t mode;
        int wheel;    // whose quantity changes; -1 the engine, -2 none
        int quantity; // 0 tyre, 1 brake, 2 damper
    } cases[] = {
        {"tyre of wheel 2", 131077, 2, 0},
        {"brake of wheel 0", 6, 0, 1},
        {"damper of wheel 15", 7 + 15 * 65536, 15, 2},
        {"engine", 8, -1, 0},
        {"engine speed", 2, -2, 0},
        {"smoothed speed", 3, -2, 0},
        {"shaft speed", 4, -2, 0},
        {"tyre of wheel 16", 5 + 16 * 65536, -2, 0},
        {"damper of wheel 65535", static_cast<int32_t>(0xFFFF0007u), -2, 0},
        {"kind 9", 9, -2, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        CarInstance car;
        fill_car(car);
        // A second car with the same values becomes the expected state: the row's one change is
        // made to it by hand, then both are compared field by field.
        CarInstance before;
        fill_car(before);
        PartInstance part;
        part.damageMode = row.mode;
        // Neither 0.9 nor 0.004 occurs among the wear values and rates of fill_car, so a store to
        // the wrong place shows.
        part.wear = 0.9f;
        part.wearRate = 0.004f;
        car_part_wear_store(&part, nullptr, &car);
        if (row.wheel == -1) {
            before.engineWear = 0.9f;
            before.engineWearRate = 0.004f;
        } else if (row.wheel >= 0) {
            WheelState& wheel = before.wheels[row.wheel];
            // Rows follow the quantity numbers of the table above, tyre, brake, damper; each holds
            // the wear first and its rate second.
            float* pairs[3][2] = {{&wheel.tyreWear, &wheel.tyreWearRate},
                                  {&wheel.brakeWear, &wheel.brakeWearRate},
                                  {&wheel.damperWear, &wheel.damperWearRate}};
            *pairs[row.quantity][0] = 0.9f;
            *pairs[row.quantity][1] = 0.004f;
        }
        // Exact comparison works because both cars were filled by the same arithmetic and the
        // stored values are copied unchanged.
        EXPECT_EQ(car.engineWear, before.engineWear);
        EXPECT_EQ(car.engineWearRate, before.engineWearRate);
        for (int w = 0; w < CAR_WHEEL_COUNT; ++w) {
            const WheelState& got = car.wheels[w];
            const WheelState& want = before.wheels[w];
            EXPECT_EQ(got.tyreWear, want.tyreWear) << w;
            EXPECT_EQ(got.tyreWearRate, want.tyreWearRate) << w;
            EXPECT_EQ(got.brakeWear, want.brakeWear) << w;
            EXPECT_EQ(got.brakeWearRate, want.brakeWearRate) << w;
            EXPECT_EQ(got.damperWear, want.damperWear) << w;
            EXPECT_EQ(got.damperWearRate, want.damperWearRate) << w;
        }
        EXPECT_EQ(part.wear, 0.9f);
    }
}

} // namespace
