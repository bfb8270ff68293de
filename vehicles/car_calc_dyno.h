#pragma once

class CallInfo;
class Instance;

// The native DynoData.calcDyno "(F)F"(steps): runs the engine model of the
// receiver's parameters (car_dyno_calculate) and answers 0.0.
float car_calc_dyno(CallInfo* info);

// Reads the engine parameters from the float fields of a DynoData object,
// runs the model over the speeds up to its top speed in steps of
// trunc(top speed / steps) rpm, and writes back "maxRPM" (0.9 x the top
// speed), "table_stepsize", "torque", the 16-element tables "torquetable"
// and "HPtable" (N m and W; what is not a positive number is written as 0),
// "Displacement", "Compression" and the best figures. When "nitro_H" or
// "nitro_cooling" is over 1 it runs once more with nitro into "torquetable2",
// else that gets the first run's table. Fields are read and written by name:
// one that is missing or of another type is the machine's fatal error.
//
// Refused, writing no field: steps not above 0; "bore" or "stroke" not above
// 0; a step below 1 rpm or one, or a top speed, of 2^31 rpm or more. Answers
// 0.0 either way.
float car_dyno_calculate(Instance* dyno, float steps);
