// The dyno's engine parameters as a script or a restored save hands them to
// DynoData.calcDyno: the bytes are the float fields of a DynoData object of
// the demo's system classes, four bytes each in the order below (a field the
// bytes do not reach keeps the class's default), then one signed byte for the
// steps argument (a garage asks for a handful; the count of speeds run grows
// with it). The object's tables are made here, as its constructor makes them.

#include "fuzz/support/fuzz_machine.h"
#include "fuzz/support/fuzz_report.h"
#include "script/runtime/Class.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/Value.h"
#include "script/runtime/ValueOperators.h"
#include "script/runtime/Variable.h"
#include "script/runtime/vm_fields.h"
#include "vehicles/car_calc_dyno.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

const char* const kErrors[] = {"!", nullptr};

const char* const kFields[] = {
    "cylinders",
    "bore",
    "stroke",
    "Vmin",
    "in_min",
    "in_max",
    "out_min",
    "out_max",
    "time_in_open",
    "time_in_close",
    "time_out_open",
    "time_out_close",
    "time_burn",
    "time_spark_min",
    "time_spark_inc",
    "time_spark_RPM0",
    "time_spark_RPM1",
    "rpm_turbo_mul",
    "rpm_turbo_opt",
    "rpm_turbo_range",
    "P_turbo_max",
    "mixture_H",
    "mixture_ratio",
    "max_air_consumption",
    "max_fuel_consumption",
    "nitro_H",
    "nitro_cooling",
};
const char* const kTables[] = {"torquetable", "torquetable2", "HPtable"};

// The DynoData object with its defaults, or null.
Instance* new_dyno(JavaMachine* machine) {
    Class* dynoClass = machine->lookupClass(nullptr, "DynoData");
    Class* floats = machine->lookupClass(nullptr, "[F");
    if (dynoClass == nullptr || floats == nullptr) {
        return nullptr;
    }
    Instance* dyno = dynoClass->newInstance();
    for (const char* name : kTables) {
        auto* table = new Instance;
        table->initialize(floats, 16);
        Value value(machine, "[F");
        value.setInstance(table);
        machine->operators()->assign(dyno->getVariable(name), &value);
    }
    return dyno;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_begin_input();
    JavaMachine* machine = fuzz_machine_start();
    Instance* dyno = fuzz_fatal_count() == 0 ? new_dyno(machine) : nullptr;
    if (dyno != nullptr) {
        size_t at = 0;
        for (const char* name : kFields) {
            if (at + 4 > size) {
                break;
            }
            float value = 0.0f;
            std::memcpy(&value, data + at, 4);
            vm_set_float_field(dyno, name, value);
            at += 4;
        }
        float steps = at < size ? static_cast<float>(static_cast<int8_t>(data[at])) : 16.0f;
        car_dyno_calculate(dyno, steps);
    }
    fuzz_machine_stop(machine);
    fuzz_expect_fatal(kErrors);
    return 0;
}
