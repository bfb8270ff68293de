/*
 * Runs an engine model on the parameters a script object holds and stores the resulting curves in
 * that object. car_calc_dyno unpacks the call and hands over to car_dyno_calculate, which reads
 * the inputs, checks them, runs the model and writes the results back by field name. One model
 * object serves both the normal and the nitro run, so the first run's results must be written out
 * before the second run starts.
 */
#include "vehicles/car_calc_dyno.h"

#include "script/runtime/CallInfo.h"
#include "script/runtime/vm_fields.h"
#include "vehicles/EngineCycleModel.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kTableSize = 16;
// The smallest float that no int32 holds.
constexpr float kIntLimit = 2147483648.0f;
// How far over 1 a nitro factor must be to run the nitro curve.
constexpr float kNitroMargin = 0.0001f;

// The model's inputs from the object's fields, bore and stroke as radii.
void read_inputs(Instance* dyno, EngineCycleModel& model) {
    struct Input {
        const char* field;
        float EngineCycleModel::*value;
    };
    static const Input inputs[] = {
        {"cylinders", &EngineCycleModel::cylinders},
        {"bore", &EngineCycleModel::boreRadius},
        {"stroke", &EngineCycleModel::crankRadius},
        {"Vmin", &EngineCycleModel::clearanceVolume},
        {"in_min", &EngineCycleModel::intakeClosed},
        {"in_max", &EngineCycleModel::intakeOpen},
        {"out_min", &EngineCycleModel::exhaustClosed},
        {"out_max", &EngineCycleModel::exhaustOpen},
        {"time_in_open", &EngineCycleModel::intakeOpenTime},
        {"time_in_close", &EngineCycleModel::intakeCloseTime},
        {"time_out_open", &EngineCycleModel::exhaustOpenTime},
        {"time_out_close", &EngineCycleModel::exhaustCloseTime},
        {"time_burn", &EngineCycleModel::burnTime},
        {"RPM_limit", nullptr},
        {"time_spark_min", &EngineCycleModel::sparkMin},
        {"time_spark_inc", &EngineCycleModel::sparkInc},
        {"time_spark_RPM0", &EngineCycleModel::sparkRpm0},
        {"time_spark_RPM1", &EngineCycleModel::sparkRpm1},
        {"rpm_turbo_mul", &EngineCycleModel::turboMul},
        {"rpm_turbo_opt", &EngineCycleModel::turboOpt},
        {"rpm_turbo_range", &EngineCycleModel::turboRange},
        {"P_turbo_max", &EngineCycleModel::turboMax},
        {"mixture_H", &EngineCycleModel::mixtureEnergy},
        {"mixture_ratio", &EngineCycleModel::mixtureRatio},
        {"max_air_consumption", &EngineCycleModel::maxAirFlow},
        {"max_fuel_consumption", &EngineCycleModel::maxFuelFlow},
    };
    for (const Input& input : inputs) {
        float value = vm_get_float_field(dyno, input.field);
        // The row with a null member is still read, so its field has to exist, but the value is
        // dropped.
        if (input.value != nullptr) {
            model.*input.value = value;
        }
    }
    // The fields hold full widths: a bore of 0.08 becomes a radius of 0.04, a stroke of 0.09 a
    // crank radius of 0.045.
    model.boreRadius *= 0.5f;
    model.crankRadius *= 0.5f;
}

// A table entry as the object keeps it: a positive number, else 0.
float table_value(const EngineCycleModel& model, const float* table, int index) {
    // Entries past the model's count read as 0, so a short run still fills the whole script array.
    if (index >= model.count || table == nullptr) {
        return 0.0f;
    }
    float value = table[index];
    // Infinity would pass the comparison with 0, so it needs its own test.
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

void write_table(Instance* dyno, const char* field, const EngineCycleModel& model,
                 const float* table) {
    Instance* array = vm_get_instance_field(dyno, field, "[F");
    for (int i = 0; i < kTableSize; ++i) {
        // The setter takes integers, so the float's bits are passed unchanged: 1.0f goes in as
        // 0x3F800000. A plain conversion would lose the fraction.
        vm_set_array_int(array, i, std::bit_cast<std::int32_t>(table_value(model, table, i)));
    }
}

// The model's step in rpm for steps entries, or 0 when the model cannot run
// with it.
std::int32_t step_of(const EngineCycleModel& model, float steps) {
    // Written as negated comparisons so that NaN is refused as well.
    if (!(steps > 0.0f) || !(model.maxRpm < kIntLimit)) {
        return 0;
    }
    float share = model.maxRpm / steps;
    // A top speed of 8000 with 16 steps gives 500; with 10000 steps it gives 0.8, which would
    // truncate to a step of 0. The upper bound keeps the cast to int32 defined.
    if (!(share >= 1.0f && share < kIntLimit)) {
        return 0;
    }
    return static_cast<std::int32_t>(share);
}

} // namespace

float car_dyno_calculate(Instance* dyno, float steps) {
    EngineCycleModel model;
    read_inputs(dyno, model);
    // Tested before the first field is written, so a refused engine leaves the object as it was.
    if (!(model.boreRadius > 0.0f) || !(model.crankRadius > 0.0f)) {
        return 0.0f;
    }
    model.deriveValues();
    std::int32_t step = step_of(model, steps);
    if (step == 0) {
        return 0.0f;
    }
    model.runDyno(step);

    vm_set_float_field(dyno, "maxRPM", 0.9f * model.maxRpm);
    vm_set_float_field(dyno, "table_stepsize", model.maxRpm / steps);
    vm_set_float_field(dyno, "torque", 1.0f);
    write_table(dyno, "torquetable", model, model.torqueTable.get());
    write_table(dyno, "HPtable", model, model.powerTable.get());
    vm_set_float_field(dyno, "Displacement", model.displacement);
    vm_set_float_field(dyno, "Compression", model.compressionRatio);
    vm_set_float_field(dyno, "maxTorque", model.maxTorque);
    vm_set_float_field(dyno, "RPM_maxTorque", model.rpmMaxTorque);
    vm_set_float_field(dyno, "maxHP", model.maxHP);
    vm_set_float_field(dyno, "RPM_maxHP", model.rpmMaxHP);

    float nitroEnergy = vm_get_float_field(dyno, "nitro_H");
    float nitroCooling = vm_get_float_field(dyno, "nitro_cooling");
    // Once either factor exceeds 1 by the margin, both are multiplied in, and the values are
    // derived again to follow the changed inputs.
    if (nitroEnergy > 1.0f + kNitroMargin || nitroCooling > 1.0f + kNitroMargin) {
        model.mixtureEnergy *= nitroEnergy;
        model.intakeTemperature *= nitroCooling;
        model.deriveValues();
        model.runDyno(step_of(model, steps));
    }
    vm_set_float_field(dyno, "torque2", 1.0f);
    write_table(dyno, "torquetable2", model, model.torqueTable.get());
    return 0.0f;
}

float car_calc_dyno(CallInfo* info) {
    Instance* dyno = nullptr;
    float steps = 0.0f;
    info->parseParameters(&dyno, &steps);
    return car_dyno_calculate(dyno, steps);
}
