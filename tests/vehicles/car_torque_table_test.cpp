/*
 * Checks the torque factor looked up from engine speed: linear between neighbouring pairs, zero
 * outside the curve and for a speed that is no number, and zero for a table too short to
 * interpolate.
 */
#include "vehicles/car_torque_table.h"

#include "vehicles/EngineData.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The default curve (200, 0), (1500, 0.8), (4000, 1.0), (5000, 0.8),
// (7000, 0) on both tables.
TEST(CarTorqueTable, TheDefaultCurveInterpolatesBetweenItsPairsAndIsZeroOutside) {
    static const struct {
        float rpm;
        float factor;
    } cases[] = {
        {2750.0f, 0.9f}, {4500.0f, 0.9f}, {6000.0f, 0.4f}, {1500.0f, 0.8f},
        {4000.0f, 1.0f}, {200.0f, 0.0f},  {199.0f, 0.0f},  {7000.0f, 0.0f},
        {9000.0f, 0.0f}, {-50.0f, 0.0f},  {NAN, 0.0f},
    };
    EngineData data;
    data.torqueTable2.pairs[2].factor = 2.0f; // the second table is its own
    for (const auto& row : cases) {
        SCOPED_TRACE(row.rpm);
        EXPECT_NEAR(car_torque_table1(row.rpm, data), row.factor, 1e-6f);
    }
    EXPECT_NEAR(car_torque_table1(4000.0f, data), 1.0f, 1e-6f);
    EXPECT_NEAR(car_torque_table2(4000.0f, data), 2.0f, 1e-6f);
    // Halfway from 1500 to 4000, so halfway from 0.8 to the changed 2.0: 1.4, where the first
    // table gives 0.9.
    EXPECT_NEAR(car_torque_table2(2750.0f, data), 1.4f, 1e-6f);
}

TEST(CarTorqueTable, ATableOfFewerThanTwoPairsGivesZeroEverywhere) {
    static const float speeds[] = {0.0f, 199.0f, 200.0f, 201.0f, 5000.0f};
    TorqueTable one = {1, {{200.0f, 0.7f}}};
    // The pairs are filled in, but the count of 0 decides: 201 lies between them and still gives
    // zero.
    TorqueTable none = {0, {{200.0f, 0.7f}, {300.0f, 0.7f}}};
    for (float rpm : speeds) {
        EXPECT_EQ(car_torque_lookup(one, rpm), 0.0f) << rpm;
        EXPECT_EQ(car_torque_lookup(none, rpm), 0.0f) << rpm;
    }
}

} // namespace
