/*
 * Interpolates linearly in a curve of rpm and factor pairs; the two wrappers only choose the
 * curve.
 */
#include "vehicles/car_torque_table.h"

#include "vehicles/EngineData.h"

float car_torque_lookup(const TorqueTable& table, float x) {
    int count = table.count < CAR_TORQUE_PAIR_COUNT ? table.count : CAR_TORQUE_PAIR_COUNT;
    if (count < 1 || !(x >= table.pairs[0].rpm)) {
        return 0.0f;
    }
    for (int i = 1; i < count; ++i) {
        const TorquePair& high = table.pairs[i];
        if (high.rpm > x) {
            const TorquePair& low = table.pairs[i - 1];
            // Here low.rpm <= x < high.rpm, so the divisor is positive. Between (1000, 0.5) and
            // (2000, 0.9), 1500 gives 0.5 + 0.4 * 500 / 1000 = 0.7.
            return low.factor + (high.factor - low.factor) * (x - low.rpm) / (high.rpm - low.rpm);
        }
    }
    return 0.0f;
}

float car_torque_table1(float rpm, const EngineData& data) {
    return car_torque_lookup(data.torqueTable1, rpm);
}

float car_torque_table2(float rpm, const EngineData& data) {
    return car_torque_lookup(data.torqueTable2, rpm);
}
