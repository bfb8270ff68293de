#pragma once

class EngineData;
struct TorqueTable;

// The torque factor of a curve at x rpm: the straight line between the two
// pairs around x; 0 below the first pair's speed, at or past the last one's,
// for a curve of fewer than two pairs, and for NaN. The caller multiplies it
// by the curve's torque scale.
float car_torque_lookup(const TorqueTable& table, float x);
// The lookup on the first (normal) and the second (nitro) curve of data.
float car_torque_table1(float rpm, const EngineData& data);
float car_torque_table2(float rpm, const EngineData& data);
